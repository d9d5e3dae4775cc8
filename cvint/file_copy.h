// Copies a file to a new name (never over an existing file). Plain
// read/write: the store copies one file per imported document, and the
// temporary-file dance of a generic copy costs more than the copy itself.
#pragma once

#include <string>

namespace cvstore {

struct CopyResult {
    int sourceError = 0;  // errno of reading the source, 0 when it was read
    int targetError = 0;  // errno of writing the target (EEXIST: it exists)
    std::string sha256;   // of the bytes copied, in hex, when asked for
    bool ok() const { return !sourceError && !targetError; }
    // Why the copy failed, as "cannot read SOURCE: reason" or the like.
    std::string why(const std::string& source) const;
};

// A partial target is removed. Paths are bytes as the file system has them.
// Without hash the bytes are copied by the kernel where it can.
CopyResult copyFile(const std::string& source, const std::string& target, bool hash = false);

// The content hash of a file (hex), empty when it cannot be read.
std::string sha256OfFile(const std::string& path);

}  // namespace cvstore
