// A new user's directories, the workstation's INI file, and the local
// copies of the programs and icons.
#include "core/cvdiskio.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "platform/win/dosruntime.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "platform/win/user.h"

#include <string>

namespace {

using namespace cvDeskText;

// String ids of the message captions and texts used below.
constexpr int deskDirCaption = 3021;
constexpr int echoDirCaption = 3006;
constexpr int dirFailedText = 3045;
constexpr int iniBackupCaption = 3065;
constexpr int iniBackupText = 3066;
// Longest target path read from the INI file; the buffer has one char more for the terminating
// zero.
constexpr int programsPathLength = 128;

bool IsDirectory(const std::string& path)
{
    // _dos_getfileattr returns 0 on success, and only then is attrib meaningful. The trailing
    // backslash is taken off before the call, and an empty path is no directory.
    unsigned attrib = 0;
    return !path.empty() && _dos_getfileattr(WithoutBackslash(path).c_str(), &attrib) == 0 && (attrib & _A_SUBDIR);
}

// True for a file as well as a directory; where the difference matters, IsDirectory is used.
bool Exists(const std::string& path) { return _access(path.c_str(), _A_EXIST) == 0; }

std::string WindowsFile(const char* name)
{
    char windows[_MAX_PATH] = {};
    GetWindowsDirectory(windows, sizeof windows);
    return WithBackslash(windows) + name;
}

// Creates base's user directory; on failure the message with captionId.
int CreateUserDir(cvDiskIO& io, const std::string& base, int captionId)
{
    // Empty when no user directory could be formed from base; the message then names base instead.
    const std::string dir = Str(cvDiskIO::cvGetUserDir(base.c_str()));
    if (!dir.empty() && io.cvCreateDir(dir.c_str()) == 0)
        return 0;
    const std::string caption = cvStrings().cvGetStringCopy(captionId);
    const std::string text = cvStrings().cvGetStringCopy(dirFailedText) + " " + WithoutBackslash(dir.empty() ? base : dir);
    cvMessage().cvShowMessage(caption.c_str(), text.c_str(), MB_TASKMODAL | MB_ICONEXCLAMATION);
    return -1;
}

}  // namespace

int cvDiskIO::cvCreateUserDirs()
{
    // A desktop directory that cannot be made ends the call with -1, while a failure for EchoDir
    // below only shows its message. A path of at most one character counts as not set for both.
    if (cvGlobal::DeskDir.GtTextStrLen() > 1 && CreateUserDir(*this, Str(cvGlobal::DeskDir), deskDirCaption) != 0)
        return -1;
    if (cvGlobal::EchoDir.GtTextStrLen() > 1)
        CreateUserDir(*this, Str(cvGlobal::EchoDir), echoDirCaption);
    return 0;
}

int cvDiskIO::cvCreateDir(const char* path)
{
    const std::string dir = WithoutBackslash(path != nullptr ? path : "");
    if (dir.empty())
        return -1;
    // Each prefix up to a backslash, past the drive's root, then the whole.
    const std::size_t first = dir.size() > 2 && dir[1] == ':' ? 3 : 1;
    // For "C:\A\B" the search starts at index 3, so "C:\A" is made first and then the whole path;
    // the root "C:\" is never tried.
    for (std::size_t at = dir.find('\\', first); ; at = dir.find('\\', at + 1)) {
        const std::string prefix = at == std::string::npos ? dir : dir.substr(0, at);
        // The result is not looked at, because a prefix such as the server part of a network path
        // cannot be created. The test after the loop decides, and it also fails when a file bears
        // the name.
        if (!Exists(prefix))
            _mkdir(prefix.c_str());
        if (at == std::string::npos)
            break;
    }
    return IsDirectory(dir) ? 0 : -1;
}

void cvDiskIO::cvCopyPrograms()
{
    cvText ini;
    cvGlobal::cvGetProgFile(ini, "INI", "DESKDATA");
    char programs[programsPathLength + 1] = {};
    // A missing file, section or key gives the empty default, which means that no local copy is
    // wanted.
    GetPrivateProfileString("settings", "echo programs", "", programs, sizeof programs, Str(ini).c_str());
    const std::string target = programs;
    // An existing target directory counts as copied already, so its files are not refreshed here.
    if (target.empty() || IsDirectory(target))
        return;
    cvText progDir;
    cvGlobal::cvGetProgFile(progDir, "", "");
    if (cvCreateDir(target.c_str()) == 0)
        cvCopyFiles(target.c_str(), Str(progDir).c_str(), "*", ".*", nullptr, nullptr);
}

void cvDiskIO::cvCopyIcons()
{
    // Both ends of the copy must be set, by the same length test as in cvCreateUserDirs.
    if (cvGlobal::EchoDir.GtTextStrLen() <= 1 || cvGlobal::DeskDir.GtTextStrLen() <= 1)
        return;
    const std::string source = WithBackslash(Str(cvGlobal::DeskDir)) + "CVICONS\\";
    const std::string target = WithBackslash(Str(cvGlobal::EchoDir)) + "CVICONS\\";
    // As with the programs, the copy is made only while the target directory does not exist.
    if (IsDirectory(target))
        return;
    if (cvCreateDir(target.c_str()) == 0)
        cvCopyFiles(target.c_str(), source.c_str(), "*", ".*", nullptr, nullptr);
}

void cvDiskIO::cvCreateIniFile()
{
    cvText deskIni;
    cvGlobal::cvGetProgFile(deskIni, "INI", "DESKDATA");
    // Without the file to copy from, the workstation's INI file is left untouched and no backup is
    // made.
    if (!Exists(Str(deskIni)))
        return;
    const std::string ini = WindowsFile("CVDSKTOP.INI");
    if (Exists(ini)) {
        const std::string backup = WindowsFile("CVDSKTOP.BAK");
        const int copied = cvCopy(ini.c_str(), backup.c_str());
        const std::string caption = cvStrings().cvGetStringCopy(iniBackupCaption);
        const std::string text = cvStrings().cvGetStringCopy(iniBackupText) + "  " + backup;
        cvMessage().cvShowMessage(caption.c_str(), text.c_str(), MB_TASKMODAL | MB_ICONEXCLAMATION);
        // The old file is overwritten only once its backup exists; otherwise it stays as it is.
        if (copied != 0)
            return;
    }
    // A null key makes WritePrivateProfileString delete the whole section, so the copy has no
    // "settings". The source keeps it, and cvCopyPrograms reads "echo programs" from there.
    if (cvCopy(Str(deskIni).c_str(), ini.c_str()) == 0)
        WritePrivateProfileString("settings", nullptr, nullptr, ini.c_str());
}
