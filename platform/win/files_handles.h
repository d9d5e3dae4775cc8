// The handles that the file functions opened, each with its user-space
// buffer, so that a stray handle cannot reach a descriptor the program does
// not own and record-by-record work costs no system call per field
// (platform only).
//
// A handle buffers either writes not yet written out or read-ahead not yet
// consumed, never both; its logical position is always exact. Buffered
// writes are not seen through another handle on the same file until they are
// written out: by a full buffer, a seek, a truncation, a flush or a close;
// read-ahead already taken is kept until a seek leaves it or it is used up.
// Handles still open when the program ends are written out, not closed.
// A write-out that fails is never forgotten: the handle reports it from the
// next call that would have written it, and from every flush and close after.
// Calls on handles are serialized by one lock.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace pdwin {

// One open handle: its descriptor and buffer.
class BufferedFile {
public:
    // path: the host path the descriptor was opened by, for reports of
    // changes (platform/win/files_journal.h).
    BufferedFile(int fd, std::string path);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Reads up to count bytes at the logical position; the number read
    // (short only at the end of the file) or -1.
    long long read(void* out, std::size_t count);

    // Takes count bytes at the logical position; false when they cannot be
    // written (nothing of them is taken then).
    bool write(const void* in, std::size_t count);

    // Moves the logical position (SEEK_SET, SEEK_CUR, SEEK_END) within
    // 0..limit; the new position or -1, the position unchanged then.
    off_t seek(off_t offset, int whence, off_t limit);

    // Cuts the file at the logical position.
    bool truncate();

    // Writes out the buffered writes and drops the read-ahead, so that the
    // descriptor and its position may be used directly.
    bool settle();

    // Settles; a failing write-out is left for the next call to report.
    void settleQuietly();

    // Settles and syncs data and size to the disk; false also when any
    // earlier write-out of this handle failed.
    bool flush();

    // Settles; false also when any earlier write-out failed. The descriptor
    // stays open (the registry closes it).
    bool finish();

    // Whether a write-out failed that no call has reported yet; reporting it
    // here counts as reported.
    bool takeUnreportedFailure();

private:
    enum class Mode { Idle, Reading, Writing };

    bool writeOut();
    bool writeAll(const char* in, std::size_t count);
    bool dropReadAhead();
    char* buffer();

    int fd_;
    std::string path_;
    bool writable_;
    Mode mode_ = Mode::Idle;
    off_t position_ = 0; // the descriptor's own offset
    std::size_t begin_ = 0; // reading: first unread byte
    std::size_t end_ = 0; // reading: end of read-ahead; writing: bytes held
    bool failed_ = false;
    bool unreported_ = false;
    std::unique_ptr<char[]> buffer_;
};

// Records a descriptor opened by the file functions by host path.
void RegisterFileHandle(int fd, const std::string& path);

// Whether a handle is one the file functions opened and have not closed. An
// open handle is settled, so that the caller may use the descriptor directly;
// a failing write-out stays pending on the handle.
bool IsFileHandle(int fd);

// Writes out, closes and forgets a handle; false when it was not one, or
// when writing out or closing failed (it is closed and forgotten then too).
bool CloseFileHandle(int fd);

// Holds the handles locked and gives one open handle, or none.
class HandleLock {
public:
    explicit HandleLock(int fd);
    explicit operator bool() const { return file_ != nullptr; }
    BufferedFile* operator->() const { return file_; }

private:
    std::unique_lock<std::mutex> lock_;
    BufferedFile* file_;
};

} // namespace pdwin
