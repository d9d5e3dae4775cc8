// The check of a store's document directory against its rows: a process
// killed while importing leaves files that no row names. Every document
// file is written inside a write transaction, so while the check holds the
// store's write lock no import in progress owns a file without a row.
#pragma once

#include "cvint/store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cvstore {

struct CheckReport {
    std::vector<std::string> removed;  // document files without a row (store-relative)
    std::uintmax_t removedBytes = 0;
    std::vector<std::string> missing;  // "document N version V: FILE" whose file is gone
    std::vector<std::string> foreign;  // files of other names, left alone
    std::vector<std::string> failed;   // "FILE: reason" of files that could not be removed
};

// Removes the document files that no row names (repair), or only lists them.
CheckReport checkStore(Store& store, bool repair);

}  // namespace cvstore
