// The steps that bring older stores to today's full-text index.
#pragma once

#include "cvint/sqlite_db.h"

namespace cvft {

// Version 2 to 3: the texts of the old FTS5 table are indexed anew, then the
// table dropped. Inside the upgrade's transaction; the index's tables exist
// already.
void indexFromFts5Table(cvstore::Database& db);

// Version 4 to 5: each block's largest count and shortest length become its
// bounds, and its documents take the shorter form. A store whose blocks
// have the new form already passes unchanged.
void boundBlocks(cvstore::Database& db);

// Version 6 to 7: the documents' lengths move out of the blocks that do
// not keep them (see keepsLengths) into ft_doc_lengths. A store that has its
// lengths there already passes unchanged.
void lengthsApart(cvstore::Database& db);

// Version 7 to 8: each word's blocks take ids of its own range (see
// firstBlockOf), and ft_doc_lengths its rows of LengthChunk documents.
void clusterBlocks(cvstore::Database& db);

}  // namespace cvft
