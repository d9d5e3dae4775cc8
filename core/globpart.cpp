// The global part of the desktop file: the five formats, the settings and
// the main folder; and the desktop of a user who has none.
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"

#include <memory>
#include <string>

namespace {

// Ids of the formats and of the main folder; the objects after them are
// numbered from firstObjectId, the folders after the main folder from 2.
constexpr std::int32_t mainFolderId = 6;
constexpr std::int32_t firstObjectId = 7;
constexpr std::int32_t firstSubFolderNumber = 2;

// Desktop strings: the default image of each kind, in slot order, and the
// caption of the formats.
constexpr int firstImageNameId = 1540;
constexpr int formatCaptionId = 1548;
constexpr POINT defaultFolderSpace{77, 69};

// Drops a main folder and formats built by an earlier read that failed, so
// that nothing of it is left behind when they are built anew.
void DeleteDesktopObjects()
{
    delete cvGlobal::MainFolder;
    cvGlobal::MainFolder = nullptr;
    if (cvGlobal::globvariable == nullptr) {
        cvGlobal::globvariable = new cvGlobalVars;
        return;
    }
    for (int k = 0; k < cvGlobalVars::formatCount; ++k)
        delete cvGlobal::globvariable->GetFormats(k);
    cvGlobal::globvariable->ClearFormats();
}

// The main folder is valid: the numbering of what follows it starts.
void StartNumbering()
{
    cvFolderIcon::StNextFolderNum(firstSubFolderNumber);
    cvFolderIcon::StNextDtlId(firstObjectId);
}

}  // namespace

int cvGlobal::cvSave(HFILE file)
{
    if (globvariable == nullptr || MainFolder == nullptr)
        return -1;
    for (int k = 0; k < cvGlobalVars::formatCount; ++k) {
        cvCommonIcon* format = globvariable->GetFormats(k);
        if (format == nullptr)
            return -1;
        if (const int r = format->cvSave(file, 0); r != 0)
            return r;
    }
    if (const int r = cvDesktopSettingFlags().cvSave(file); r != 0)
        return r;
    if (const int r = MainFolder->cvSave(file, 0); r != 0)
        return r;
    return MainFolder->cvSaveDetails(0, 0);
}

int cvGlobal::cvRead(HFILE file, AliasStartArray* aliasStart)
{
    DeleteDesktopObjects();
    for (int k = 0; k < cvGlobalVars::formatCount; ++k) {
        auto* format = new cvCommonIcon(k + 1, file);
        if (!format->AmIValid()) {
            delete format;
            return -1;
        }
        globvariable->SetFormats(k, format);
    }
    if (!cvDesktopSettingFlags(file).AmIValid())
        return -1;
    MainFolder = new cvFolderIcon(mainFolderId, file, aliasStart);
    if (!MainFolder->AmIValid()) {
        delete MainFolder;
        MainFolder = nullptr;
        return -1;
    }
    StartNumbering();
    return 0;
}

int cvGlobal::cvSetToDefault()
{
    std::string imageNames[cvGlobalVars::formatCount];
    for (int k = 0; k < cvGlobalVars::formatCount; ++k)
        imageNames[k] = cvStrings().cvGetStringCopy(firstImageNameId + k);
    const std::string caption = cvStrings().cvGetStringCopy(formatCaptionId);

    DeleteDesktopObjects();
    for (int k = 0; k < cvGlobalVars::formatCount; ++k) {
        auto* format = new cvCommonIcon(nullptr, k + 1, imageNames[k].c_str(), caption.c_str());
        if (!format->AmIValid()) {
            delete format;
            return -1;
        }
        format->StIconLookStatus(cvOwnLook, new cvIconInfo);
        globvariable->SetFormats(k, format);
    }
    MainFolder = new cvFolderIcon(nullptr, mainFolderId, imageNames[cvFolderType].c_str(), "",
                                  cvMainFolderNumber, defaultFolderSpace, cvDefaultFolderColor);
    if (!MainFolder->AmIValid()) {
        delete MainFolder;
        MainFolder = nullptr;
        return -1;
    }
    StartNumbering();
    return 0;
}
