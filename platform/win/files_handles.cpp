/*
 * Keeps a table of open descriptors, each with one 64 KB buffer that serves either as read-ahead
 * or as pending writes. position_ follows the descriptor's own offset, and the logical position is
 * derived from it: minus the unread bytes when reading, plus the held bytes when writing. A change
 * of direction goes through writeOut or dropReadAhead, which bring the two together first. One
 * mutex covers the table and the buffers; RegisterFileHandle, IsFileHandle and CloseFileHandle
 * take it themselves, a HandleLock for as long as it lives.
 */
#include "platform/win/files_handles.h"

#include "platform/win/files_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pdwin {

namespace {

// Large enough that a desktop file is read in a few calls, small enough to
// hold for every open handle.
constexpr std::size_t bufferSize = 64 * 1024;

// Not recursive: a thread that holds a HandleLock must not call the registry functions or create a
// second HandleLock, or it blocks itself.
std::mutex handlesMutex;

// Indexed by descriptor.
std::vector<std::unique_ptr<BufferedFile>> openHandles;

// The caller must hold handlesMutex, and the pointer is good only while it does. Out-of-range and
// negative descriptors give null.
BufferedFile* find(int fd)
{
    const auto& all = openHandles;
    if (fd < 0 || static_cast<std::size_t>(fd) >= all.size())
        return nullptr;
    return all[static_cast<std::size_t>(fd)].get();
}

ssize_t readSome(int fd, char* out, std::size_t count)
{
    ssize_t n;
    do
        n = ::read(fd, out, count);
    while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

BufferedFile::BufferedFile(int fd, std::string path)
    : fd_(fd)
    , path_(std::move(path))
    , writable_((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY)
{
    const off_t here = lseek(fd, 0, SEEK_CUR);
    position_ = here < 0 ? 0 : here;
}

char* BufferedFile::buffer()
{
    // Allocated on first need, so a handle that moves only large blocks never pays for a buffer.
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(bufferSize);
    return buffer_.get();
}

BufferedFile::~BufferedFile()
{
    // Handles still open when the program ends keep what was written to them.
    writeOut();
}

long long BufferedFile::read(void* out, std::size_t count)
{
    if (count == 0)
        return 0;
    if (mode_ == Mode::Reading && count <= end_ - begin_) {
        std::memcpy(out, buffer_.get() + begin_, count);
        begin_ += count;
        return static_cast<long long>(count);
    }
    // Held writes go out first, which puts the descriptor at the logical position, where the read
    // has to start.
    if (mode_ == Mode::Writing && !writeOut())
        return -1;
    auto* to = static_cast<char*>(out);
    std::size_t total = 0;
    while (total < count) {
        // The read-ahead stays after it is used up, for seeks back into it.
        if (mode_ == Mode::Reading && begin_ < end_) {
            const std::size_t n = std::min(count - total, end_ - begin_);
            std::memcpy(to + total, buffer() + begin_, n);
            begin_ += n;
            total += n;
            continue;
        }
        // Large reads go straight to the caller; small ones refill with one read.
        const std::size_t want = count - total;
        // With 100 unread bytes and 70000 wanted, 100 are copied from the buffer and the remaining
        // 69900 are read directly, being at least 65536.
        const bool direct = want >= bufferSize;
        const ssize_t n = readSome(fd_, direct ? to + total : buffer(), direct ? want : bufferSize);
        // Bytes already delivered are not lost to a later error; the short count is returned
        // instead.
        if (n < 0)
            return total ? static_cast<long long>(total) : -1;
        if (n == 0)
            break;
        position_ += n;
        if (direct) {
            total += static_cast<std::size_t>(n);
            // After a direct read the buffer no longer ends at position_, so its contents must not
            // be used for seeks.
            mode_ = Mode::Idle;
            begin_ = end_ = 0;
        } else {
            mode_ = Mode::Reading;
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
    }
    return static_cast<long long>(total);
}

bool BufferedFile::write(const void* in, std::size_t count)
{
    if (mode_ == Mode::Writing && end_ + count <= bufferSize) {
        std::memcpy(buffer_.get() + end_, in, count);
        end_ += count;
        return true;
    }
    // A handle opened for reading refuses at once, as its descriptor would.
    if (!writable_ || !dropReadAhead())
        return false;
    // With 65000 bytes held, 1000 more would make 66000, over the 65536 limit: the held bytes go
    // out and the 1000 start an empty buffer.
    if (mode_ == Mode::Writing && end_ + count > bufferSize && !writeOut())
        return false;
    // Anything held has been written out by now, so a large block can bypass the buffer without
    // overtaking earlier bytes.
    if (count >= bufferSize)
        return writeAll(static_cast<const char*>(in), count);
    std::memcpy(buffer() + end_, in, count);
    end_ += count;
    mode_ = Mode::Writing;
    return true;
}

off_t BufferedFile::seek(off_t offset, int whence, off_t limit)
{
    off_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        // The relative seek counts from the logical position: with position_ 65536, end_ 65536 and
        // begin_ 100, it starts at 100.
        target = offset + (mode_ == Mode::Reading   ? position_ - static_cast<off_t>(end_ - begin_)
                               : mode_ == Mode::Writing ? position_ + static_cast<off_t>(end_)
                                                        : position_);
        break;
    case SEEK_END: {
        struct stat st {};
        // Settling first lets the file size include writes that were still held.
        if (!settle() || fstat(fd_, &st) != 0)
            return -1;
        target = st.st_size + offset;
        break;
    }
    default:
        return -1;
    }
    if (target < 0 || target > limit)
        return -1;
    // Within the read-ahead the position moves without a system call.
    if (mode_ == Mode::Reading) {
        // The file offset of the buffer's first byte: position_ 70000 with end_ 4464 gives 65536,
        // and a seek to 65546 only sets begin_ to 10.
        const off_t start = position_ - static_cast<off_t>(end_);
        if (target >= start && target <= position_) {
            begin_ = static_cast<std::size_t>(target - start);
            return target;
        }
    }
    // Held writes belong to the old position and must go out before the descriptor moves.
    if (!settle())
        return -1;
    if (target != position_) {
        if (lseek(fd_, target, SEEK_SET) < 0)
            return -1;
        position_ = target;
    }
    return target;
}

bool BufferedFile::truncate()
{
    // Settling makes position_ the logical position, which is where the cut belongs.
    if (!settle() || ftruncate(fd_, position_) != 0)
        return false;
    if (PdFileChangesObserved())
        PdNoteFileChange({PdFileChange::Kind::truncate, path_, {}, position_, {}});
    return true;
}

bool BufferedFile::settle()
{
    // The result is kept aside so that dropReadAhead runs even after a failed write-out.
    const bool written = writeOut();
    return dropReadAhead() && written;
}

void BufferedFile::settleQuietly()
{
    if (!settle())
        unreported_ = true;
}

bool BufferedFile::flush()
{
    // The pending report is cleared because failed_, which is never reset, already makes this
    // result false.
    unreported_ = false;
    const bool settled = settle();
    if (fsync(fd_) != 0)
        return false;
    if (PdFileChangesObserved())
        PdNoteFileChange({PdFileChange::Kind::syncFile, path_, {}, 0, {}});
    return settled && !failed_;
}

bool BufferedFile::finish()
{
    unreported_ = false;
    return settle() && !failed_;
}

bool BufferedFile::takeUnreportedFailure()
{
    const bool pending = unreported_;
    unreported_ = false;
    return pending;
}

bool BufferedFile::writeOut()
{
    if (mode_ != Mode::Writing)
        return true;
    // The buffer is marked empty before writing, so a failure is not followed by a second attempt
    // at the same bytes.
    const std::size_t held = end_;
    mode_ = Mode::Idle;
    end_ = 0;
    // Bytes that cannot be written are dropped; the failure stays on the handle.
    return writeAll(buffer(), held);
}

bool BufferedFile::writeAll(const char* in, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        // The report needs position_ before it advances: that is where these n bytes landed. They
        // are copied only when someone observes.
        if (PdFileChangesObserved())
            PdNoteFileChange({PdFileChange::Kind::write, path_, {}, position_,
                              std::string(in + done, static_cast<std::size_t>(n))});
        done += static_cast<std::size_t>(n);
        position_ += n;
    }
    return true;
}

bool BufferedFile::dropReadAhead()
{
    if (mode_ != Mode::Reading)
        return true;
    // Unread bytes are given back by moving the descriptor: position_ 4000 with begin_ 1000 and
    // end_ 4000 returns to 1000.
    const off_t logical = position_ - static_cast<off_t>(end_ - begin_);
    mode_ = Mode::Idle;
    begin_ = end_ = 0;
    if (logical == position_)
        return true;
    if (lseek(fd_, logical, SEEK_SET) < 0)
        return false;
    position_ = logical;
    return true;
}

void RegisterFileHandle(int fd, const std::string& path)
{
    if (fd < 0)
        return;
    std::lock_guard lock(handlesMutex);
    auto& all = openHandles;
    if (static_cast<std::size_t>(fd) >= all.size())
        all.resize(static_cast<std::size_t>(fd) + 1);
    all[static_cast<std::size_t>(fd)] = std::make_unique<BufferedFile>(fd, path);
}

bool IsFileHandle(int fd)
{
    std::lock_guard lock(handlesMutex);
    BufferedFile* file = find(fd);
    if (file)
        file->settleQuietly();
    return file != nullptr;
}

bool CloseFileHandle(int fd)
{
    std::lock_guard lock(handlesMutex);
    BufferedFile* file = find(fd);
    if (!file)
        return false;
    const bool finished = file->finish();
    // The object goes before the descriptor is closed, since its destructor may still write to it.
    openHandles[static_cast<std::size_t>(fd)].reset();
    return close(fd) == 0 && finished;
}

// lock_ is declared before file_ and so initialized first; the lookup depends on that order to run
// under the lock.
HandleLock::HandleLock(int fd)
    : lock_(handlesMutex)
    , file_(find(fd))
{
}

} // namespace pdwin
