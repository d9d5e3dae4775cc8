/*
 * Keeps an application object's texts and flags, starts its program when opened and passes dropped
 * documents on to the DMS. The reading constructor and cvSave follow one record order: the base
 * part, the six texts, then the int16 words. OpenIcon notes the process's drive and directory,
 * lets StartProgram change them for WinExec and then puts them back. ReceiveDrops separates
 * matching documents from other items and looks up the application's class; a mark-list
 * application is launched from here, while for another class the window the drop came from opens
 * the documents.
 */
#include "objects/cvapplic.h"

#include "core/dtmsgs.h"
#include "dialogs/propdlgs.h"
#include "core/cvdiskio.h"
#include "core/dtstring.h"
#include "dms/cvserv.h"
#include "objects/cvdocum.h"
#include "objects/objmsgs.h"
#include "core/recordio.h"
#include "platform/win/dosruntime.h"
#include "platform/win/exec.h"
#include "platform/win/user.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Files before this version have no documents-per-launch field.
constexpr int kDocsPerLaunchVersion = 110;
// Must equal the number of entries in TextsInRecordOrder, because the reading constructor and
// cvSave both loop up to it.
constexpr int kTextCount = 6;

// The DMS's application records.
constexpr int kApplicationRecord = 3;
constexpr int kReadByKey = 3;
constexpr int kApplicationRecordSize = 505;
constexpr int kApplicationClassOffset = 372;
constexpr int kApplicationCodeSize = 9;
constexpr int kMarkListClassString = 3693;

constexpr int kDropCaption = 729;

bool IsEmpty(const char* s) { return s == nullptr || *s == '\0'; }

// Null counts as empty text, so two unset texts are equal. The comparison is case-sensitive.
bool SameText(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

// A working directory names a drive: a letter followed by ':'.
bool NamesADrive(const char* dir)
{
    return dir != nullptr && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':';
}

// Drive 0 is the current drive, 1 is A, 2 is B and so on. An empty result means the directory
// could not be found out, and the callers then skip the _chdir that would restore it.
std::string CurrentDirectoryOf(int drive)
{
    char buffer[_MAX_PATH];
    return _getdcwd(drive, buffer, sizeof buffer) != nullptr ? buffer : "";
}

enum class AppClass { unreadable, markList, other };

// The class of a DMS application, from its record.
AppClass ClassOfApplication(const char* code)
{
    // The one buffer carries the key in and the record out. It starts zeroed and takes at most 8
    // characters of the code, so the key keeps its terminator within its 9 bytes even when the
    // code is longer.
    char record[kApplicationRecordSize] = {};
    if (code != nullptr)
        std::strncpy(record, code, kApplicationCodeSize - 1);
    if (cvServices().cvGetRecord(kApplicationRecord, 1, kReadByKey, record, sizeof record) != 0)
        return AppClass::unreadable;
    cvStrings strings;
    const char* markList = strings.cvGetCorvaneString(kMarkListClassString);
    // Only the first two bytes of the class count. The length test keeps memcmp inside the string;
    // a string that is null or shorter than two characters gives the class other.
    const bool isMarkList = markList != nullptr && std::strlen(markList) >= 2 &&
                            std::memcmp(record + kApplicationClassOffset, markList, 2) == 0;
    return isMarkList ? AppClass::markList : AppClass::other;
}

} // namespace

cvUserAppIcon::cvUserAppIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* name,
                             cvIconInfo* look, int lookStatus)
    : cvServOrApp(parent, id, imageName, name, 0)
{
    SetKindAndLook(cvApplicationType, look, lookStatus);
}

cvUserAppIcon::cvUserAppIcon(std::int32_t id, HFILE file) : cvUserAppIcon(id, file, cvDiskIO::cvGetFileVersion()) {}

cvUserAppIcon::cvUserAppIcon(std::int32_t id, HFILE file, int fileVersion) : cvServOrApp(id, file, fileVersion)
{
    if (!AmIValid())
        return;
    // Each text is read into a temporary and then copied into its field. If either step fails,
    // reading stops, because the fields that follow could no longer be found at their proper
    // place.
    for (int i = 0; i < kTextCount; ++i) {
        cvText stored(file);
        if (!stored.AmIValid() || TextsInRecordOrder(i)->StTextStr(stored) != 0) {
            InvalidateObject();
            return;
        }
    }
    if (!cvReadInt16(file, runminimized) || !cvReadInt16(file, iscvapp)) {
        InvalidateObject();
        return;
    }
    // A version 109 record ends after iscvapp, so nothing more may be read from it; from version
    // 110 on the word is in the file.
    if (fileVersion < kDocsPerLaunchVersion)
        docsperlaunch = static_cast<std::int16_t>(GtMaxItemsProc());
    else if (!cvReadInt16(file, docsperlaunch))
        InvalidateObject();
}

cvUserAppIcon::cvUserAppIcon(std::int32_t id, const cvUserAppIcon& source)
    : cvServOrApp(id, source), execdataset(source.execdataset), execapp(source.execapp),
      execcommand(source.execcommand), dropcommand(source.dropcommand), workingdir(source.workingdir),
      acceptapps(source.acceptapps), runminimized(source.runminimized), iscvapp(source.iscvapp),
      docsperlaunch(source.docsperlaunch)
{
}

cvUserAppIcon::cvUserAppIcon(std::int32_t id, const cvUserAppIcon& source, const cvCommonIcon& common,
                             const char* aliasListName, int aliasId)
    : cvServOrApp(id, source, common, aliasListName, aliasId), execdataset(source.execdataset),
      execapp(source.execapp), execcommand(source.execcommand), dropcommand(source.dropcommand),
      workingdir(source.workingdir), acceptapps(source.acceptapps), runminimized(source.runminimized),
      iscvapp(source.iscvapp), docsperlaunch(source.docsperlaunch)
{
}

cvUserAppIcon::~cvUserAppIcon() = default;

// This order is the file format: moving an entry would make existing records load their texts into
// the wrong fields.
cvText* cvUserAppIcon::TextsInRecordOrder(int index)
{
    cvText* const texts[kTextCount] = {&execdataset, &execapp, &execcommand, &dropcommand, &workingdir, &acceptapps};
    return texts[index];
}

int cvUserAppIcon::Set(cvText& field, const char* text)
{
    if (IsEmpty(text)) {
        field = cvText();
        return 0;
    }
    return field.StTextStr(text);
}

int cvUserAppIcon::cvSave(HFILE file, int mode)
{
    // An alias ends its record after the base part, without the six texts and the three words.
    if (const int result = cvServOrApp::cvSave(file, mode); result != 0 || GtIsIconAlias())
        return result;
    for (int i = 0; i < kTextCount; ++i)
        if (TextsInRecordOrder(i)->cvSave(file) != 0)
            return -1;
    return cvWriteInt16(file, runminimized) && cvWriteInt16(file, iscvapp) && cvWriteInt16(file, docsperlaunch)
               ? 0
               : -1;
}

int cvUserAppIcon::IconProperties()
{
    return GtParentPtr() != nullptr ? cvApplicationProperties(GtParentPtr(), *this) : -1;
}

// ---------------------------------------------------------------- opening

void cvUserAppIcon::OpenIcon()
{
    // Drive and directory belong to the whole process, so both are noted before StartProgram can
    // change them.
    const int startDrive = _getdrive();
    const std::string startDir = CurrentDirectoryOf(0);

    const unsigned result = StartProgram();

    _chdrive(startDrive);
    if (!startDir.empty())
        _chdir(startDir.c_str());
    // WinExec reports failure with a value below 32, and the 0 that StartProgram returns for an
    // unusable working directory ends here too.
    if (result < 32)
        cvMessage().cvShowMessage(3004, 3005, MB_TASKMODAL | MB_ICONEXCLAMATION);
}

unsigned cvUserAppIcon::StartProgram()
{
    const char* dir = workingdir.GtTextPtr();
    const UINT show = runminimized == 1 ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    if (!NamesADrive(dir))
        return WinExec(execcommand.GtTextPtr(), show);

    // The runtime counts drives from 1, so "c:\work" gives 'C' - 'A' + 1 = 3.
    const int drive = std::toupper(static_cast<unsigned char>(dir[0])) - 'A' + 1;
    // Each drive has a current directory of its own. This drive's is noted before _chdir replaces
    // it, since OpenIcon restores only the directory of the drive it started on.
    const std::string driveDir = CurrentDirectoryOf(drive);
    if (_chdrive(drive) != 0 || _chdir(dir) != 0) {
        cvStrings strings;
        const char* text = strings.cvGetString(1905);
        // The text is copied because the string is released before the message is shown.
        const std::string message = text != nullptr ? text : "";
        strings.cvReleaseString();
        cvMessage().cvShowMessage(dir, message.c_str(), MB_TASKMODAL | MB_ICONSTOP);
        return 0;
    }
    const unsigned result = WinExec(execcommand.GtTextPtr(), show);
    if (!driveDir.empty())
        _chdir(driveDir.c_str());
    return result;
}

// ---------------------------------------------------------------- drops

int cvUserAppIcon::ReceiveDrops(HWND dragWindow, const cvDropList& items)
{
    if (!ValidDropReceived(static_cast<int>(items.size())))
        return -1;

    cvDropList matching, others;
    for (const cvDroppedItem& item : items) {
        const auto* doc = dynamic_cast<const cvDocumentIcon*>(item.object);
        // A match is a document with an application of its own. An empty acceptapps accepts every
        // such application, and the dataset is compared only when iscvapp is not 0.
        const bool matches = doc != nullptr && doc->GtIconType() == cvDocumentType && !IsEmpty(doc->GtDocApp()) &&
                             (IsEmpty(acceptapps.GtTextPtr()) || SameText(acceptapps.GtTextPtr(), doc->GtDocApp())) &&
                             (iscvapp == 0 || SameText(doc->GtDocDataset(), execdataset.GtTextPtr()));
        (matches ? matching : others).push_back(item);
    }

    cvMessage message;
    if (matching.empty()) {
        // With no match the message depends on what was dropped: three wrong items give 725, a
        // single one 726, and an empty drop 728.
        const int text = others.size() >= 2 ? 725 : others.size() == 1 ? 726 : 728;
        message.cvShowMessage(kDropCaption, text, MB_TASKMODAL | MB_ICONEXCLAMATION);
        return -1;
    }
    if (!others.empty()) {
        if (message.cvShowMessage(kDropCaption, 727, MB_TASKMODAL | MB_ICONEXCLAMATION | MB_YESNO) != IDYES)
            return -1;
    } else if (docsperlaunch == 0) {
        message.cvShowMessage(kDropCaption, 730, MB_TASKMODAL | MB_ICONSTOP);
        return -1;
    }

    if (iscvapp == 0)
        return -1;
    // The record is fetched before anything is launched or deselected, so an unreadable one leaves
    // the window's selection as it was.
    switch (ClassOfApplication(execapp.GtTextPtr())) {
    case AppClass::unreadable:
        return -1;
    case AppClass::markList:
        LaunchWithMarkList(matching);
        return 0;
    case AppClass::other:
        break;
    }
    // The window opens what stays selected: the matching documents.
    for (const cvDroppedItem& item : others)
        SendRemoteDeselect(dragWindow, item.icon);
    SendMessage(dragWindow, CM_OPEN, 0, 0);
    return 0;
}

// The DMS opens what is on the mark list, so documents are marked one by one and launched whenever
// a group is full. The first failing service call ends the work; groups launched before it stay
// launched.
void cvUserAppIcon::LaunchWithMarkList(const cvDropList& matching)
{
    cvServices services;
    const char* dataset = execdataset.GtTextPtr();
    const char* application = execapp.GtTextPtr();
    // Marks left from earlier work would otherwise be launched together with the first group.
    if (services.cvClearMarkList(dataset) != 0)
        return;
    const cvDocumentIcon* last = nullptr;
    int marked = 0;
    for (const cvDroppedItem& item : matching) {
        // The cast needs no check here, because ReceiveDrops puts an item into matching only after
        // its dynamic_cast succeeded.
        const auto* doc = static_cast<const cvDocumentIcon*>(item.object);
        if (services.cvAddToMarkList(doc->GtDocDataset(), doc->GtDocNum(), 0) != 0)
            return;
        last = doc;
        // With docsperlaunch 2 and five documents, launches follow the second and the fourth, and
        // the fifth is left for the launch after the loop. Each launch passes the number of the
        // last document marked, and the list is cleared before the next group starts.
        if (++marked == docsperlaunch) {
            if (services.cvLaunchApp(dataset, doc->GtDocNum(), application) != 0 ||
                services.cvClearMarkList(dataset) != 0)
                return;
            marked = 0;
        }
    }
    if (marked > 0 && last != nullptr)
        services.cvLaunchApp(dataset, last->GtDocNum(), application);
}
