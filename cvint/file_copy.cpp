#include "cvint/file_copy.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace cvstore {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Reads fd to its end, handing each piece to sink; the errno of a failed
// read, else 0. sink returns false to stop (its own failure).
template <class Sink>
int readAll(int fd, Sink&& sink)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno ? errno : EIO;
        if (n == 0 || !sink(buffer, n))
            return 0;
    }
}

// Copies without the bytes passing through this process: 0 when done, an
// errno when it failed, -1 when the file systems cannot (before any byte).
int copyInKernel(int in, int out)
{
    bool started = false;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
        if (n == 0)
            return 0;
        if (n > 0) {
            started = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!started && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return -1;
        return errno;
    }
}

}  // namespace

std::string CopyResult::why(const std::string& source) const
{
    if (sourceError)
        return "cannot read " + source + ": " + std::strerror(sourceError);
    if (targetError)
        return "cannot write into the store: " + std::string(std::strerror(targetError));
    return {};
}

CopyResult copyFile(const std::string& source, const std::string& target, bool hash)
{
    CopyResult result;
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        result.sourceError = errno;
        return result;
    }
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0) {
        result.targetError = errno;
        return result;
    }
    std::optional<QCryptographicHash> digest;
    if (hash)
        digest.emplace(QCryptographicHash::Sha256);
    else if (const int error = copyInKernel(in.get(), out.get()); error >= 0) {
        (error == ENOSPC || error == EDQUOT || error == EFBIG ? result.targetError : result.sourceError) = error;
        if (!out.close() && !result.targetError)
            result.targetError = errno;
        if (!result.ok())
            ::unlink(target.c_str());
        return result;
    }
    result.sourceError = readAll(in.get(), [&](const char* data, ssize_t n) {
        if (digest)
            digest->addData(QByteArrayView(data, n));
        if (writeAll(out.get(), data, n))
            return true;
        result.targetError = errno;
        return false;
    });
    if (!out.close() && !result.targetError)
        result.targetError = errno;
    if (!result.ok())
        ::unlink(target.c_str());
    else if (digest)
        result.sha256 = digest->result().toHex().toStdString();
    return result;
}

std::string sha256OfFile(const std::string& path)
{
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const int error = readAll(in.get(), [&](const char* data, ssize_t n) {
        digest.addData(QByteArrayView(data, n));
        return true;
    });
    return error ? std::string() : digest.result().toHex().toStdString();
}

}  // namespace cvstore
