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

// Removes the document files that no row names (repair), or only lists them.
CheckReport checkStore(Store& store, bool repair);

}  // namespace cvstore
