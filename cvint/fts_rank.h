// The ranking of full-text hits: BM25 (k1 1.2, b 0.75) over all columns of
// the index, as an FTS5 function "cvrank" registered on a connection. Used
// with ORDER BY ... LIMIT it lets SQLite keep only the best rows in a small
// heap, which costs far less than FTS5's own ranked order over every match.
// Document lengths are kept between queries while the database is unchanged.
#pragma once

struct sqlite3;

namespace cvstore {

// Registers cvrank(table) on db; false when FTS5 is not available.
bool registerRank(sqlite3* db);

}  // namespace cvstore
