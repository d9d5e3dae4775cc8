/*
 * Turns DOS-style file calls into host system calls. A path is resolved to a host name, openHost
 * opens it and registers the descriptor, and from then on reads, writes and seeks reach it through
 * a HandleLock, which keeps the buffered handle locked for the length of the call. _lopen, _lcreat
 * and PdCreateNewFile reduce an error to HFILE_ERROR, while OpenFile also stores its code in the
 * caller's record. Creations and removals made here are announced to the change observer.
 */
#include "platform/win/files.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/files_handles.h"
#include "platform/win/files_journal.h"
#include "platform/win/filesync.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The record takes 136 bytes (1 + 1 + 2 + 4 + 128), which fits the single byte of cBytes.
constexpr BYTE recordLength = sizeof(OFSTRUCT);
constexpr int readOnlyAttribute = 1;

// Mode 3 would fall through to read-only, so callers reject it before they get here.
int accessFlags(UINT mode)
{
    switch (mode & 0x3) {
    case OF_WRITE:
        return O_WRONLY;
    case OF_READWRITE:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

// Opens a resolved host path; the registered handle, or HFILE_ERROR with the
// DOS error in error. Only regular files are files here: a FIFO, a device or
// a directory (a link followed to one included) is refused, and opening
// never waits for a FIFO's other end.
HFILE openHost(const std::string& host, int flags, mode_t mode, WORD& error)
{
    const bool creating = (flags & O_CREAT) != 0;
    std::optional<pdwin::NameChange> change;
    if (creating)
        change.emplace(host);
    // This must be asked before open, which creates the name; afterwards a new file and an emptied
    // one look the same. The lookup is skipped when nobody observes.
    const bool existed = creating && PdFileChangesObserved() && pdwin::Exists(host);
    const int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd >= 0 && creating) {
        change->added();
        if (PdFileChangesObserved())
            PdNoteFileChange(existed ? PdFileChange{PdFileChange::Kind::truncate, host, {}, 0, {}}
                                     : PdFileChange{PdFileChange::Kind::create, host, {}, 0, {}});
    }
    if (fd < 0) {
        // With O_NONBLOCK, opening a FIFO for writing fails with ENXIO when it has no reader; that
        // counts as refused access like other non-regular files.
        error = errno == ENXIO ? ERROR_ACCESS_DENIED : PdDosErrorFromErrno(errno);
        return HFILE_ERROR;
    }
    struct stat st {};
    // The check uses the descriptor, not the path, so it judges the very file that was opened.
    // O_NONBLOCK served only the open and is cleared again for normal reads and writes.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        error = ERROR_ACCESS_DENIED;
        return HFILE_ERROR;
    }
    pdwin::RegisterFileHandle(fd, host);
    return fd;
}

HFILE openDos(LPCSTR path, int flags, mode_t mode, WORD& error)
{
    std::string host;
    if (const int e = PdResolvePath(path, host)) {
        error = static_cast<WORD>(e);
        return HFILE_ERROR;
    }
    return openHost(host, flags, mode, error);
}

} // namespace

HFILE _lopen(LPCSTR path, int mode)
{
    if ((mode & 0x3) == 0x3)
        return HFILE_ERROR;
    WORD error = 0;
    return openDos(path, accessFlags(static_cast<UINT>(mode)), 0, error);
}

HFILE _lcreat(LPCSTR path, int attribute)
{
    WORD error = 0;
    // The read-only mode governs later opens; the handle returned here can still write. A file
    // that already exists keeps its permissions.
    const mode_t mode = (attribute & readOnlyAttribute) ? 0444 : 0666;
    return openDos(path, O_RDWR | O_CREAT | O_TRUNC, mode, error);
}

UINT _lread(HFILE file, void* buffer, UINT count)
{
    pdwin::HandleLock handle(file);
    // A write-out that failed while the handle was being settled for someone else is reported here
    // once, and this call then does no reading.
    if (!handle || (!buffer && count) || handle->takeUnreportedFailure())
        return static_cast<UINT>(HFILE_ERROR);
    const long long n = handle->read(buffer, count);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count)
{
    pdwin::HandleLock handle(file);
    if (!handle || (!buffer && count) || handle->takeUnreportedFailure())
        return static_cast<UINT>(HFILE_ERROR);
    if (count == 0)
        return handle->truncate() ? 0 : static_cast<UINT>(HFILE_ERROR);
    // The buffered write reports only success or failure, so a partial count is not returned.
    return handle->write(buffer, count) ? count : static_cast<UINT>(HFILE_ERROR);
}

LONG _llseek(HFILE file, LONG offset, int origin)
{
    int whence;
    switch (origin) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        return HFILE_ERROR;
    }
    pdwin::HandleLock handle(file);
    if (!handle || handle->takeUnreportedFailure())
        return HFILE_ERROR;
    // The limit keeps the position within a 32-bit LONG; a seek beyond 2147483647 fails instead of
    // wrapping.
    const off_t pos = handle->seek(offset, whence, INT32_MAX);
    return pos < 0 ? HFILE_ERROR : static_cast<LONG>(pos);
}

HFILE _lclose(HFILE file)
{
    return pdwin::CloseFileHandle(file) ? 0 : HFILE_ERROR;
}

HFILE OpenFile(LPCSTR path, OFSTRUCT* record, UINT style)
{
    if (!record)
        return HFILE_ERROR;
    std::string reopenPath;
    if (style & OF_REOPEN) {
        // The caller's record may lack a terminator, so the scan stops after 128 bytes and a path
        // that fills them all is refused.
        const std::size_t length = strnlen(record->szPathName, OFS_MAXPATHNAME);
        if (length == static_cast<std::size_t>(OFS_MAXPATHNAME)) {
            record->nErrCode = ERROR_FILENAME_EXCED_RANGE;
            return HFILE_ERROR;
        }
        reopenPath.assign(record->szPathName, length);
        path = reopenPath.c_str();
    }
    const auto fail = [record](WORD error) {
        record->nErrCode = error;
        return HFILE_ERROR;
    };
    if (!path)
        return fail(ERROR_FILE_NOT_FOUND);

    std::string full;
    if (const int e = PdQualifyPath(path, full))
        return fail(static_cast<WORD>(e));
    // The terminator needs a place too: 127 characters fit, 128 do not.
    if (full.size() >= static_cast<std::size_t>(OFS_MAXPATHNAME))
        return fail(ERROR_FILENAME_EXCED_RANGE);
    const auto succeed = [record, &full](HFILE result) {
        record->cBytes = recordLength;
        record->fFixedDisk = 1;
        record->nErrCode = 0;
        std::memcpy(record->szPathName, full.c_str(), full.size() + 1);
        return result;
    };
    // Parsing ends before the host is consulted, so the file need not exist.
    if (style & OF_PARSE)
        return succeed(0);

    std::string host;
    if (const int e = PdResolvePath(full.c_str(), host))
        return fail(static_cast<WORD>(e));

    if (style & OF_DELETE) {
        struct stat st {};
        // lstat looks at a link itself, so deleting a link removes the link and leaves its target.
        // The write-permission test below applies to regular files only.
        if (lstat(host.c_str(), &st) != 0)
            return fail(PdDosErrorFromErrno(errno));
        // Directories and read-only files are not deleted, as on DOS.
        if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && access(host.c_str(), W_OK) != 0))
            return fail(ERROR_ACCESS_DENIED);
        // This is set up while the name still exists and told of the removal only once unlink has
        // succeeded.
        pdwin::NameChange change(host);
        if (unlink(host.c_str()) != 0)
            return fail(PdDosErrorFromErrno(errno));
        change.removed();
        PdNoteFileChange({PdFileChange::Kind::remove, host, {}, 0, {}});
        return succeed(1);
    }

    WORD error = 0;
    HFILE file;
    if (style & OF_CREATE) {
        // A created file is opened for reading and writing unless the style asks for write access
        // alone.
        const int access = (style & 0x3) == OF_WRITE ? O_WRONLY : O_RDWR;
        file = openHost(host, access | O_CREAT | O_TRUNC, 0666, error);
    } else {
        if ((style & 0x3) == 0x3)
            return fail(ERROR_ACCESS_DENIED);
        file = openHost(host, accessFlags(style), 0, error);
    }
    if (file == HFILE_ERROR)
        return fail(error);
    // The existence test is a real open, so a file that may not be opened fails it. The number
    // returned is already closed and must not be used as a handle.
    if (style & OF_EXIST)
        _lclose(file);
    return succeed(file);
}

HFILE PdCreateNewFile(LPCSTR path)
{
    WORD error = 0;
    // O_EXCL refuses every existing name, a link included.
    return openDos(path, O_RDWR | O_CREAT | O_EXCL, 0666, error);
}
