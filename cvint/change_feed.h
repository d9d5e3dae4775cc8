// The store's change feed: every change of a document's check-out, version or
// profile moves the document's row in document_changes to a new, higher
// sequence number (triggers keep it, so every writer of the store feeds it,
// dmsadmin included). A reader asks for the rows above the last sequence it
// has seen; it reads the table only when the database moved since its last
// complete answer, so a desktop polling an unchanged store runs one pragma a
// tick and nothing else.
#pragma once

#include "cvint/sqlite_db.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cvfeed {

using cvstore::Database;

// The schema step that adds the feed to a store, with the rows of documents
// that were checked out or had several versions before it.
extern const char* const schema;

struct Change {
    std::int64_t sequence = 0;
    std::int32_t number = 0;
    int version = 0;  // current version; 0 when the document was deleted
    std::string checkedOutBy, checkedOutSince;
    std::int64_t editSequence = 0;  // of the last profile or content change
    std::string editedBy;
};

class Reader {
public:
    // At most limit changes above since, in sequence order.
    std::vector<Change> read(Database& db, std::int64_t since, int limit);
    // How many times read() has run its query (for the tests and benchmarks
    // that show what a tick costs).
    std::int64_t queries() const { return queries_; }

private:
    // Whether another connection or this one wrote the database since the
    // last look.
    bool moved(Database& db);

    std::int64_t dataVersion_ = -1;
    std::int64_t ownChanges_ = -1;
    std::int64_t answeredUpTo_ = -1;  // since of the last complete answer
    std::int64_t queries_ = 0;
};

}  // namespace cvfeed
