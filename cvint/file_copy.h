// Copies a file to a new name (never over an existing file). Plain
// read/write: the store copies one file per imported document, and the
// temporary-file dance of a generic copy costs more than the copy itself.
// The store keeps a file deflated (gzip) where that saves room; the plain
// bytes of a stored file are read through copyStoredFile or readStoredFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cvstore {

struct CopyResult {
    int sourceError = 0;  // errno of reading the source, 0 when it was read
    int targetError = 0;  // errno of writing the target (EEXIST: it exists)
    std::string sha256;   // of the bytes copied, in hex, when asked for
    bool deflated = false;       // copyDeflated: the target holds them deflated
    std::int64_t plainSize = 0;  // copyDeflated: how many bytes were copied
    bool ok() const { return !sourceError && !targetError; }
    // Why the copy failed, as "cannot read SOURCE: reason" or the like.
    std::string why(const std::string& source) const;
};

// A partial target is removed. Paths are bytes as the file system has them.
// Without hash the bytes are copied by the kernel where it can.
CopyResult copyFile(const std::string& source, const std::string& target, bool hash = false);

// As copyFile, but the target deflated when that shrinks the source's first
// 64 KiB by a tenth at least (text does; PDF and pictures mostly do not).
CopyResult copyDeflated(const std::string& source, const std::string& target, bool hash = false);
// A stored file's plain bytes to target (never over an existing file);
// deflated: it was stored deflated. Malformed bytes are a source error.
CopyResult copyStoredFile(const std::string& stored, bool deflated, const std::string& target);
// A stored file's plain bytes; nullopt when it cannot be read whole.
std::optional<std::string> readStoredFile(const std::string& stored, bool deflated);

// A copy's target, written piece by piece: made new, never over a file that
// exists; unless finished with every piece written, it is removed again.
// Failures go into result.
class CopyTarget {
public:
    CopyTarget(const std::string& path, CopyResult& result);
    ~CopyTarget();
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;
    // False once a piece could not be written (or the file not made).
    bool write(const char* data, std::size_t size);
    // Closes the file; it is removed when the copy failed.
    void finish();
    // The open file, for a copy the kernel makes itself (-1 when not made).
    int descriptor() const { return fd_; }

private:
    std::string path_;
    CopyResult& result_;
    int fd_;
};

// The content hash of a file (hex), empty when it cannot be read.
std::string sha256OfFile(const std::string& path);

}  // namespace cvstore
