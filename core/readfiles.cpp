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

// The time of the set that would be read from base; 0 when none.
long SetTime(const std::string& base)
{
    const cvSetReading set(base);
    return set.Name() != nullptr ? cvDiskIO::cvGetFileTime(base.c_str(), set.Name()) : 0;
}

}  // namespace

// Picks the directory, then points MainLocation at it for the length of cvReadGlobals, which takes
// its base from there.
int cvDiskIO::cvReadAll(int newUser)
{
    const std::string desk = Str(cvGlobal::DeskDir);
    const std::string echo = Str(cvGlobal::EchoDir);
    std::string from = desk.empty() ? echo : desk;
    // The echo wins only when strictly newer: times 500 and 500 keep the desk copy, while 0 (no
    // set) against 500 takes the echo. An empty desk directory has already chosen the echo without
    // a comparison.
    if (!desk.empty() && !echo.empty() && !SameDirectory(desk, echo) &&
        SetTime(desk) < SetTime(echo))
        from = echo;
    const cvText saved = MainLocation;
    MainLocation.StTextStr(from.c_str());
    const int r = cvReadGlobals(newUser);
    // Put back whatever the result, since saving also works from MainLocation and would otherwise
    // write to the copy that was read.
    MainLocation = saved;
    return r;
}

// The final DESKTOP file is written last in a save, so its presence means a whole set and it is
// preferred. Without a user directory or a sealed set the name stays unset, which callers test
// through Name().
cvSetReading::cvSetReading(const std::string& base)
{
    const std::string dir = Str(cvDiskIO::cvGetUserDir(base.c_str()));
    if (dir.empty())
        return;
    if (_access((dir + cvDeskNames::finalName + cvDeskNames::desktopExt).c_str(), _A_EXIST) == 0)
        name_ = cvDeskNames::finalName;
    else if (cvDeskNames::HasSealedTemporarySet(dir))
        name_ = cvDeskNames::tempName;
    else
        return;
    desktop_ = dir + name_ + cvDeskNames::desktopExt;
    // This flag is shared by the whole program and cleared by the destructor, so two of these
    // objects must not overlap: the first to go would clear it for the other.
    cvDiskIO::readingtemp = name_ == cvDeskNames::tempName;
}

cvSetReading::~cvSetReading() { cvDiskIO::readingtemp = false; }

const char* cvSetReading::FolderExt() const
{
    return name_ == cvDeskNames::tempName ? cvDeskNames::folderTempExt : cvDeskNames::folderExt;
}

namespace {

// The defaults are in place before the message box opens, and their result, not the message's, is
// returned.
int DefaultsAfter(int captionId, int textId, unsigned style, bool show)
{
    const int r = cvGlobal::cvSetToDefault();
    if (show)
        cvMessage().cvShowMessage(captionId, textId, style);
    return r;
}

}  // namespace

bool cvDiskIO::cvReadMenu()
{
    const char* name = readingtemp ? cvDeskNames::tempName : cvDeskNames::finalName;
    const std::string path = Str(cvGetGlobalFile(Str(MainLocation).c_str(), name, cvDeskNames::menuExt));
    // A menu file that cannot be opened is still passed on, as HFILE_ERROR, so cvGlobalMenu
    // decides what a missing menu means; only a real handle is closed.
    const HFILE menu = path.empty() ? HFILE_ERROR : _lopen(path.c_str(), READ);
    const bool read = cvGlobalMenu::cvReadMenu(menu);
    if (menu != HFILE_ERROR)
        _lclose(menu);
    return read;
}

int cvDiskIO::cvReadGlobals(int newUser)
{
    ReadUserInformation(0);
    // Must live to the end of the function: its flag tells cvReadMenu which set's file to open.
    const cvSetReading set(Str(MainLocation));

    // The result is ignored, so a missing or bad menu does not make the desktop count as damaged.
    cvReadMenu();

    const HFILE file = set.Name() == nullptr ? HFILE_ERROR : _lopen(set.DesktopFile().c_str(), READ);
    // A new user has no desktop yet, so the message is shown only when newUser is 0.
    if (file == HFILE_ERROR)
        return DefaultsAfter(missingCaption, missingText, MB_TASKMODAL | MB_ICONINFORMATION, !newUser);

    bool read = cvReadTimeStamp(file) == 0;
    if (read) {
        AliasStartArray aliasStart(3, 1);
        // Order matters: the time stamp heads the file, the global data follows, and the main
        // folder's details use the alias list handed to cvRead. Attached folders are updated only
        // when every step succeeded.
        read = cvGlobal::cvRead(file, &aliasStart) == 0 &&
               cvGlobal::cvGetMainFolder()->cvReadDetails(&aliasStart, 0) == 0;
        if (read)
            aliasStart.UpdateAttachedFolders();
    }
    _lclose(file);
    // Parts of a damaged desktop may already be loaded, so the defaults replace them. This message
    // appears for new users too.
    if (!read)
        return DefaultsAfter(damagedCaption, damagedText, MB_TASKMODAL | MB_ICONEXCLAMATION, true);
    return 0;
}
