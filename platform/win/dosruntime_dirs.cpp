/*
 * Carries out the DOS directory calls, and the access, delete and rename calls, on host files.
 * Each path is first resolved to a host path, and to a full DOS path where the drive or the name
 * as typed matters. Calls that alter a directory build a NameChange before the host call, then
 * report to it and to PdNoteFileChange only after success. Failures found here go through
 * FailWithDosError, while a failed host call returns -1 with the errno it set.
 */
#include "platform/win/dosruntime.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/files_journal.h"
#include "platform/win/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Resolves a path that must name an existing entry; 0 or a DOS error.
int resolveExisting(const char* path, std::string& host, std::string* full = nullptr)
{
    if (const int e = PdResolvePath(path, host, full))
        return e;
    return pdwin::Exists(host) ? 0 : ERROR_FILE_NOT_FOUND;
}

// Compares the part after "C:" with the current directory of that same drive. Drives count from 1,
// so 'C' gives 3. The path must be a full one with its drive letter.
bool isCurrentDirOfADrive(const std::string& full)
{
    const int drive = full[0] - 'A' + 1;
    return pdwin::EqualNoCase(full.substr(2), pdwin::CurrentDir(drive));
}

} // namespace

int _access(const char* path, int mode)
{
    std::string host;
    if (const int e = resolveExisting(path, host))
        return pdwin::FailWithDosError(static_cast<WORD>(e));
    // F_OK alone tests for existence, which is what a mode without read or write bits asks for.
    int how = F_OK;
    if (mode & _A_WRITE)
        how |= W_OK;
    if (mode & _A_READ)
        how |= R_OK;
    return access(host.c_str(), how) == 0 ? 0 : -1;
}

int _mkdir(const char* path)
{
    std::string host;
    // The last part may be missing here, so this resolves without resolveExisting and tests for an
    // existing entry itself.
    if (const int e = PdResolvePath(path, host))
        return pdwin::FailWithDosError(static_cast<WORD>(e));
    if (pdwin::Exists(host))
        return pdwin::FailWithDosError(ERROR_FILE_EXISTS);
    // Must exist before the host call and hear of it only after success; on the failure path
    // neither added() nor the note is reached.
    pdwin::NameChange change(host);
    if (mkdir(host.c_str(), 0777) != 0)
        return -1;
    change.added();
    PdNoteFileChange({PdFileChange::Kind::makeDirectory, host, {}, 0, {}});
    return 0;
}

int _rmdir(const char* path)
{
    std::string host, full;
    if (const int e = resolveExisting(path, host, &full))
        return pdwin::FailWithDosError(static_cast<WORD>(e));
    // A full path of three characters is a root such as "C:\". A root and the current directory of
    // the path's own drive cannot be removed.
    if (full.size() <= 3 || isCurrentDirOfADrive(full))
        return pdwin::FailWithDosError(ERROR_CURRENT_DIRECTORY);
    if (!pdwin::IsDirectory(host))
        return pdwin::FailWithDosError(ERROR_PATH_NOT_FOUND);
    pdwin::NameChange change(host);
    if (rmdir(host.c_str()) != 0)
        return -1;
    change.removed();
    PdNoteFileChange({PdFileChange::Kind::remove, host, {}, 0, {}});
    return 0;
}

int _chdir(const char* path)
{
    std::string host, full;
    if (const int e = resolveExisting(path, host, &full))
        return pdwin::FailWithDosError(static_cast<WORD>(e));
    if (!pdwin::IsDirectory(host))
        return pdwin::FailWithDosError(ERROR_PATH_NOT_FOUND);
    // The drive comes from the path, so "D:\WORK" sets "\WORK" for drive 4 and this function does
    // not switch the current drive.
    pdwin::SetCurrentDir(full[0] - 'A' + 1, full.substr(2));
    return 0;
}

int _getdrive()
{
    return pdwin::CurrentDrive();
}

int _chdrive(int drive)
{
    return pdwin::SetCurrentDrive(drive) ? 0 : pdwin::FailWithDosError(ERROR_INVALID_DRIVE);
}

char* _getdcwd(int drive, char* buf, int maxlen)
{
    // Drive 0 stands for the current drive, 1 for A.
    if (drive == 0)
        drive = pdwin::CurrentDrive();
    if (!buf || PdDriveRoot(drive).empty()) {
        pdwin::FailWithDosError(ERROR_INVALID_DRIVE);
        return nullptr;
    }
    std::string out;
    out += static_cast<char>('A' + drive - 1);
    out += ':';
    out += pdwin::CurrentDir(drive);
    // The terminator needs room too: "C:\WORK" has 7 characters and takes a maxlen of at least 8.
    if (maxlen <= 0 || out.size() >= static_cast<std::size_t>(maxlen)) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

char* _getcwd(char* buf, int maxlen)
{
    return _getdcwd(0, buf, maxlen);
}

int _unlink(const char* path)
{
    std::string host;
    if (const int e = resolveExisting(path, host))
        return pdwin::FailWithDosError(static_cast<WORD>(e));
    struct stat st {};
    // Looks at a symbolic link itself rather than its target, just as unlink removes the link.
    if (lstat(host.c_str(), &st) != 0)
        return -1;
    // On the host, deleting depends on the directory's permissions and not on the file's. The
    // explicit write test is what makes a read-only file refuse deletion, as DOS expects.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && access(host.c_str(), W_OK) != 0))
        return pdwin::FailWithDosError(ERROR_ACCESS_DENIED);
    pdwin::NameChange change(host);
    if (unlink(host.c_str()) != 0)
        return -1;
    change.removed();
    PdNoteFileChange({PdFileChange::Kind::remove, host, {}, 0, {}});
    return 0;
}

int _rename(const char* oldPath, const char* newPath)
{
    std::string oldHost, oldFull;
    if (const int e = resolveExisting(oldPath, oldHost, &oldFull))
        return pdwin::FailWithDosError(static_cast<WORD>(e));
    std::string newHost, newFull;
    if (const int e = PdResolvePath(newPath, newHost, &newFull))
        return pdwin::FailWithDosError(static_cast<WORD>(e));
    // Moves between drive letters are refused even where both lie on one host file system.
    if (oldFull[0] != newFull[0])
        return pdwin::FailWithDosError(ERROR_NOT_SAME_DEVICE);
    // The new name as given, which may differ in case from an entry it matched.
    const std::string given = newFull.substr(newFull.rfind('\\') + 1);
    const std::size_t slash = newHost.rfind('/');
    // Joins the resolved parent directory with the name as typed. If newHost is "/d/README" and
    // the caller typed "Readme", target is "/d/Readme". With the slash at 0 the parent would be an
    // empty string, hence the explicit "/".
    const std::string target = pdwin::JoinPath(slash == 0 ? "/" : newHost.substr(0, slash), given);
    pdwin::NameChange gone(oldHost), taken(target);
    // Shared by all successful renames, so that both names and the note are reported the same way.
    const auto renamed = [&] {
        gone.removed();
        taken.added();
        PdNoteFileChange({PdFileChange::Kind::rename, oldHost, target, 0, {}});
        return 0;
    };
    // An existing destination is accepted only when device and inode show it to be the source
    // itself, which is how a change of case alone arrives here. Anything else would be overwritten
    // by rename.
    if (pdwin::Exists(newHost)) {
        struct stat a {}, b {};
        const bool sameEntry = lstat(oldHost.c_str(), &a) == 0 && lstat(newHost.c_str(), &b) == 0 &&
                               a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!sameEntry)
            return pdwin::FailWithDosError(ERROR_ACCESS_DENIED);
        // Same spelling as well: nothing changes, so nothing is reported.
        if (target == oldHost)
            return 0;
        return rename(oldHost.c_str(), target.c_str()) == 0 ? renamed() : -1;
    }
    // The flag makes the kernel refuse if the target appeared after the Exists test, instead of
    // replacing it.
    if (renameat2(AT_FDCWD, oldHost.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return renamed();
    // These two errors mean that the flag or the call is not supported; any other error is a real
    // failure and ends here.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without no-replace renames: the check above must do.
    return rename(oldHost.c_str(), target.c_str()) == 0 ? renamed() : -1;
}
