#include "cvint/file_copy.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A file opened for reading; the reason in result when it cannot be.
int openSource(const std::string& path, CopyResult& result)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        result.sourceError = errno;
    return fd;
}

// Closes a copy's target; a copy that failed, in its writing or its closing,
// leaves no file behind.
void closeTarget(Fd& out, const std::string& target, CopyResult& result)
{
    if (!out.close() && !result.targetError)
        result.targetError = errno;
    if (!result.ok())
        ::unlink(target.c_str());
}

// A new file opened for writing, never one that exists; the reason in
// result when it cannot be.
int openTarget(const std::string& path, CopyResult& result)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        result.targetError = errno;
    return fd;
}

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
    Fd in(openSource(source, result));
    if (in.get() < 0)
        return result;
    CopyTarget out(target, result);
    if (!result.ok())
        return result;
    std::optional<QCryptographicHash> digest;
    if (hash)
        digest.emplace(QCryptographicHash::Sha256);
    else if (const int error = copyInKernel(in.get(), out.descriptor()); error >= 0) {
        (error == ENOSPC || error == EDQUOT || error == EFBIG ? result.targetError : result.sourceError) = error;
        out.finish();
        return result;
    }
    result.sourceError = readAll(in.get(), [&](const char* data, ssize_t n) {
        if (digest)
            digest->addData(QByteArrayView(data, n));
        return out.write(data, static_cast<std::size_t>(n));
    });
    out.finish();
    if (result.ok() && digest)
        result.sha256 = digest->result().toHex().toStdString();
    return result;
}

namespace {

constexpr std::size_t Piece = 64 * 1024;
// zlib's window bits for the gzip form, so that stored files open with
// everyday tools too.
constexpr int GzipWindow = 15 + 16;

// Reads up to size bytes (fewer only at the end); the count, or -1 with errno.
ssize_t readUpTo(int fd, char* data, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// A zlib stream kept for the files one after another: setting one up
// costs more than deflating a small file.
class Deflater {
public:
    Deflater()
    {
        // A smaller hash than zlib's default: it is cleared for every file.
        ok_ = deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, GzipWindow, 6, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool start() { return ok_ && deflateReset(&z_) == Z_OK; }

    // Hands the deflated bytes to sink (false: it failed, and so does this).
    // flush: Z_NO_FLUSH, Z_SYNC_FLUSH (all so far out) or Z_FINISH.
    template <class Sink>
    bool add(const char* data, std::size_t size, int flush, Sink&& sink)
    {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z_.avail_in = static_cast<uInt>(size);
        int rc = Z_OK;
        do {
            z_.next_out = out_;
            z_.avail_out = sizeof out_;
            rc = deflate(&z_, flush);
            if (rc == Z_STREAM_ERROR)
                return false;
            if (!sink(reinterpret_cast<const char*>(out_), sizeof out_ - z_.avail_out))
                return false;
        } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        return true;
    }

private:
    z_stream z_{};
    bool ok_ = false;
    Bytef out_[Piece];
};

// Calls sink with the plain bytes of a stored file; the errno of reading
// it (EIO for malformed bytes), else 0. sink returns false to stop.
template <class Sink>
int readPlain(int fd, bool deflated, Sink&& sink)
{
    if (!deflated)
        return readAll(fd, sink);
    z_stream z{};
    if (inflateInit2(&z, GzipWindow) != Z_OK)
        return ENOMEM;
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    std::vector<Bytef> out(Piece);
    int rc = Z_OK;
    bool stopped = false;
    const int error = readAll(fd, [&](const char* data, ssize_t n) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = static_cast<uInt>(n);
        // Until the piece is used up and zlib holds nothing more back.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_in == 0))
                return false;
            if (!sink(reinterpret_cast<const char*>(out.data()), static_cast<ssize_t>(out.size() - z.avail_out))) {
                stopped = true;
                return false;
            }
        } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
        return rc != Z_STREAM_END;
    });
    if (error || stopped)
        return error;
    // Whatever follows the end, or an end that never came, is damage.
    if (rc != Z_STREAM_END || z.avail_in > 0)
        return EIO;
    char extra = 0;
    return ::read(fd, &extra, 1) == 0 ? 0 : EIO;
}

}  // namespace

CopyResult copyDeflated(const std::string& source, const std::string& target, bool hash)
{
    CopyResult result;
    Fd in(openSource(source, result));
    if (in.get() < 0)
        return result;
    std::vector<char> first(Piece);
    const ssize_t got = readUpTo(in.get(), first.data(), first.size());
    if (got < 0) {
        result.sourceError = errno;
        return result;
    }
    const auto size = static_cast<std::size_t>(got);
    const bool whole = size < first.size();  // a short first piece is the whole file
    // The first piece deflated decides; it is written as it came out.
    thread_local Deflater deflater;
    std::string packed;
    auto keep = [&](const char* data, std::size_t n) {
        packed.append(data, n);
        return true;
    };
    result.deflated = size > 0 && deflater.start() &&
                      deflater.add(first.data(), size, whole ? Z_FINISH : Z_SYNC_FLUSH, keep) &&
                      packed.size() * 10 <= size * 9;
    CopyTarget out(target, result);
    if (!result.ok())
        return result;
    std::optional<QCryptographicHash> digest;
    if (hash)
        digest.emplace(QCryptographicHash::Sha256);
    auto write = [&](const char* data, std::size_t n) { return out.write(data, n); };
    auto put = [&](const char* data, std::size_t n, int flush) {
        if (digest)
            digest->addData(QByteArrayView(data, static_cast<qsizetype>(n)));
        result.plainSize += static_cast<std::int64_t>(n);
        if (result.deflated ? deflater.add(data, n, flush, write) : write(data, n))
            return true;
        if (!result.targetError)
            result.targetError = EIO;
        return false;
    };
    if (digest)
        digest->addData(QByteArrayView(first.data(), static_cast<qsizetype>(size)));
    result.plainSize = static_cast<std::int64_t>(size);
    if (result.deflated ? write(packed.data(), packed.size()) : write(first.data(), size))
        if (!whole) {
            result.sourceError = readAll(in.get(), [&](const char* data, ssize_t n) {
                return put(data, static_cast<std::size_t>(n), Z_NO_FLUSH);
            });
            if (result.ok() && result.deflated)
                put(nullptr, 0, Z_FINISH);
        }
    out.finish();
    if (result.ok() && digest)
        result.sha256 = digest->result().toHex().toStdString();
    return result;
}

CopyResult copyStoredFile(const std::string& stored, bool deflated, const std::string& target)
{
    if (!deflated)
        return copyFile(stored, target);
    CopyResult result;
    Fd in(openSource(stored, result));
    if (in.get() < 0)
        return result;
    CopyTarget out(target, result);
    if (!result.ok())
        return result;
    result.sourceError = readPlain(in.get(), true, [&](const char* data, ssize_t n) {
        return out.write(data, static_cast<std::size_t>(n));
    });
    out.finish();
    return result;
}

std::optional<std::string> readStoredFile(const std::string& stored, bool deflated)
{
    Fd in(::open(stored.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return std::nullopt;
    std::string out;
    const int error = readPlain(in.get(), deflated, [&](const char* data, ssize_t n) {
        out.append(data, static_cast<std::size_t>(n));
        return true;
    });
    return error ? std::nullopt : std::optional<std::string>(std::move(out));
}

CopyTarget::CopyTarget(const std::string& path, CopyResult& result)
    : path_(path), result_(result), fd_(openTarget(path, result))
{
}

CopyTarget::~CopyTarget()
{
    if (fd_ < 0)
        return;
    if (result_.ok())
        result_.targetError = ECANCELED;  // not finished: what it holds is no copy
    finish();
}

bool CopyTarget::write(const char* data, std::size_t size)
{
    if (fd_ < 0 || !result_.ok())
        return false;
    if (!writeAll(fd_, data, static_cast<ssize_t>(size)))
        result_.targetError = errno;
    return result_.ok();
}

void CopyTarget::finish()
{
    if (fd_ < 0)
        return;
    Fd out(std::exchange(fd_, -1));
    closeTarget(out, path_, result_);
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
