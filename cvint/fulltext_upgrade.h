// The step that brings stores of schema version 2 to the index of their own:
// the texts of the old FTS5 table are indexed anew, then the table dropped.
#pragma once

#include "cvint/sqlite_db.h"

namespace cvft {

// Inside the upgrade's transaction; the index's tables exist already.
void indexFromFts5Table(cvstore::Database& db);

}  // namespace cvft
