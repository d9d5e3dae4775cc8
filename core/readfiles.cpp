// Reading the whole desktop: the newer of the two copies, its sealed set
// (the final one, else the temporary set of a save that was cut off).
#include "core/cvdiskio.h"

#include "access/dtaccess.h"
#include "alias/aliastmp.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "core/menuitem.h"
#include "objects/cvfolder.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/user.h"

#include <string>

namespace {

using namespace cvDeskText;

constexpr int missingCaption = 3030;
constexpr int missingText = 3031;
constexpr int damagedCaption = 3040;
constexpr int damagedText = 3041;

enum class Set { none, final, temporary };

// Which set of base's user directory is to be read.
Set SealedSet(const std::string& base)
{
    const std::string dir = Str(cvDiskIO::cvGetUserDir(base.c_str()));
    if (dir.empty())
        return Set::none;
    if (_access((dir + cvDeskNames::finalName + cvDeskNames::desktopExt).c_str(), _A_EXIST) == 0)
        return Set::final;
    return cvDeskNames::HasSealedTemporarySet(dir) ? Set::temporary : Set::none;
}

// The time of the set that would be read from base; 0 when none.
long SetTime(const std::string& base)
{
    switch (SealedSet(base)) {
    case Set::final:
        return cvDiskIO::cvGetFileTime(base.c_str(), cvDeskNames::finalName);
    case Set::temporary:
        return cvDiskIO::cvGetFileTime(base.c_str(), cvDeskNames::tempName);
    case Set::none:
        break;
    }
    return 0;
}

}  // namespace

int cvDiskIO::cvReadAll(int newUser)
{
    const std::string desk = Str(cvGlobal::DeskDir);
    const std::string echo = Str(cvGlobal::EchoDir);
    std::string from = desk.empty() ? echo : desk;
    if (!desk.empty() && !echo.empty() && !SameDirectory(desk, echo) &&
        SetTime(desk) < SetTime(echo))
        from = echo;
    const cvText saved = MainLocation;
    MainLocation.StTextStr(from.c_str());
    const int r = cvReadGlobals(newUser);
    MainLocation = saved;
    return r;
}

namespace {

// Clears the temporary-set flag however the read ends.
struct ReadingSet {
    explicit ReadingSet(bool& flag, bool temporary) : flag_(flag) { flag_ = temporary; }
    ~ReadingSet() { flag_ = false; }
    ReadingSet(const ReadingSet&) = delete;
    ReadingSet& operator=(const ReadingSet&) = delete;
    bool& flag_;
};

int DefaultsAfter(int captionId, int textId, unsigned style, bool show)
{
    const int r = cvGlobal::cvSetToDefault();
    if (show)
        cvMessage().cvShowMessage(captionId, textId, style);
    return r;
}

}  // namespace

void cvDiskIO::cvReadMenu()
{
    const char* name = readingtemp ? cvDeskNames::tempName : cvDeskNames::finalName;
    const std::string path = Str(cvGetGlobalFile(Str(MainLocation).c_str(), name, cvDeskNames::menuExt));
    const HFILE menu = path.empty() ? HFILE_ERROR : _lopen(path.c_str(), READ);
    cvGlobalMenu::cvReadMenu(menu);
    if (menu != HFILE_ERROR)
        _lclose(menu);
}

int cvDiskIO::cvReadGlobals(int newUser)
{
    ReadUserInformation(0);
    const std::string base = Str(MainLocation);
    const Set set = SealedSet(base);
    ReadingSet reading(readingtemp, set == Set::temporary);
    const char* name = set == Set::temporary ? cvDeskNames::tempName : cvDeskNames::finalName;

    cvReadMenu();

    const std::string desktop = Str(cvGetGlobalFile(base.c_str(), name, cvDeskNames::desktopExt));
    const HFILE file = desktop.empty() ? HFILE_ERROR : _lopen(desktop.c_str(), READ);
    if (file == HFILE_ERROR)
        return DefaultsAfter(missingCaption, missingText, MB_TASKMODAL | MB_ICONINFORMATION, !newUser);

    bool read = cvReadTimeStamp(file) == 0;
    if (read) {
        AliasStartArray aliasStart(3, 1);
        read = cvGlobal::cvRead(file, &aliasStart) == 0 &&
               cvGlobal::cvGetMainFolder()->cvReadDetails(&aliasStart, 0) == 0;
        if (read)
            aliasStart.UpdateAttachedFolders();
    }
    _lclose(file);
    if (!read)
        return DefaultsAfter(damagedCaption, damagedText, MB_TASKMODAL | MB_ICONEXCLAMATION, true);
    return 0;
}
