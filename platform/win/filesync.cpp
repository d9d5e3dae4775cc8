/*
 * Makes saves durable: flushes files and directories to the disk, renames one file over another
 * and copies permission bits. DOS paths go through PdResolvePath first, and a non-zero result
 * there ends the call with FALSE. A directory flush or rename that succeeded is then passed to
 * PdNoteFileChange, so the observer hears of no failed step.
 */
#include "platform/win/filesync.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/files_handles.h"
#include "platform/win/files_journal.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

BOOL PdFlushFile(HFILE file)
{
    pdwin::HandleLock handle(file);
    return handle && handle->flush() ? TRUE : FALSE;
}

BOOL PdCopyFileMode(HFILE source, HFILE target)
{
    if (!pdwin::IsFileHandle(source) || !pdwin::IsFileHandle(target))
        return FALSE;
    struct stat st {};
    // The mask lets the nine read, write and execute bits through: a source mode of 04755 gives
    // the target 0755.
    return fstat(source, &st) == 0 && fchmod(target, st.st_mode & 0777) == 0 ? TRUE : FALSE;
}

BOOL PdFlushDirectory(LPCSTR dosDirectory)
{
    if (dosDirectory == nullptr)
        return FALSE;
    std::string dir = dosDirectory;
    // "C:\" must keep its backslash; any other directory may lose it.
    if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':')
        dir.pop_back();
    std::string host;
    if (PdResolvePath(dir.c_str(), host) != 0)
        return FALSE;
    const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    if (flushed)
        PdNoteFileChange({PdFileChange::Kind::syncDirectory, host, {}, 0, {}});
    return flushed ? TRUE : FALSE;
}

BOOL PdReplaceFile(LPCSTR from, LPCSTR to)
{
    std::string fromHost, fromFull, toHost, toFull;
    if (from == nullptr || to == nullptr || PdResolvePath(from, fromHost, &fromFull) != 0 ||
        PdResolvePath(to, toHost, &toFull) != 0 || fromFull[0] != toFull[0] || !pdwin::Exists(fromHost))
        return FALSE;
    // Both objects exist before the rename, but are told of it only once it has succeeded.
    pdwin::NameChange gone(fromHost), taken(toHost);
    if (std::rename(fromHost.c_str(), toHost.c_str()) != 0)
        return FALSE;
    gone.removed();
    taken.added();
    PdNoteFileChange({PdFileChange::Kind::rename, fromHost, toHost, 0, {}});
    return TRUE;
}

BOOL PdNameExists(LPCSTR path)
{
    std::string host;
    return path != nullptr && PdResolvePath(path, host) == 0 && pdwin::Exists(host) ? TRUE : FALSE;
}
