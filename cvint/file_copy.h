// Copies a file to a new name (never over an existing file). Plain
// read/write: the store copies one file per imported document, and the
// temporary-file dance of a generic copy costs more than the copy itself.
#pragma once

#include <string>

namespace cvstore {

// False when source cannot be read, target exists or cannot be written; a
// partial target is removed.
bool copyFile(const std::string& source, const std::string& target);

}  // namespace cvstore
