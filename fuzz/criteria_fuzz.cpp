// Search criteria reach the DMS from the desktop's saved-search files and
// from what users type. Every block must decode within bounds, a decoded
// query must survive encoding, and every full-text query built from any
// input must be one that FTS5 accepts: a syntax error would mean the input
// reached the match expression unquoted.
#include "cvint/criteria.h"
#include "cvint/fts_rank.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

sqlite3* Index()
{
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK || !cvstore::registerRank(d))
            std::abort();
        const char* setup =
            "CREATE VIRTUAL TABLE fulltext USING fts5(name, body, tokenize = 'unicode61 remove_diacritics 2');"
            "INSERT INTO fulltext(rowid, name, body) VALUES (1, 'Annual report', 'the budget for next year'),"
            " (2, 'Letter', 'dear sir, thank you'), (3, 'Notes', 'caf\xc3\xa9 menu or budget');";
        if (sqlite3_exec(d, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        return d;
    }();
    return db;
}

// Runs the match the way the store's search does; any error is a fault.
void RunMatch(const std::string& match)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Index(),
                           "SELECT rowid, cvrank(fulltext) AS score FROM fulltext WHERE fulltext MATCH ? "
                           "ORDER BY score LIMIT 10",
                           -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_bind_text(st, 1, match.data(), static_cast<int>(match.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "FTS5 refused <%s>: %s\n", match.c_str(), sqlite3_errmsg(Index()));
        std::abort();
    }
    sqlite3_finalize(st);
}

void CheckFullText(const std::string& query)
{
    if (auto match = cvcrit::toFts5(query))
        RunMatch(*match);
}

void CheckBlocks(const unsigned char* data, std::size_t size)
{
    cvcrit::QbeBlock qbe{};
    cvcrit::CommentBlock comment{};
    std::memcpy(qbe.data(), data, std::min(size, qbe.size()));
    if (size > qbe.size())
        std::memcpy(comment.data(), data + qbe.size(), std::min(size - qbe.size(), comment.size()));

    const auto query = cvcrit::decodeQbe(qbe, comment);
    if (query) {
        // What the search form writes back must read as the same criteria.
        cvcrit::QbeBlock qbe2{}, qbe3{};
        cvcrit::CommentBlock comment2{}, comment3{};
        cvcrit::encodeQbe(*query, qbe2, comment2);
        const auto again = cvcrit::decodeQbe(qbe2, comment2);
        if (!again)
            std::abort();
        cvcrit::encodeQbe(*again, qbe3, comment3);
        if (qbe2 != qbe3 || comment2 != comment3)
            std::abort();
        if (auto text = cvcrit::qbeToFullText(*query)) {
            // Every criteria word is a term the query must find.
            const auto match = cvcrit::toFts5(*text);
            if (text->size() >= CV_FULLTEXT_SIZE || !match)
                std::abort();
            RunMatch(*match);
        }
    }

    cvscope_t scope{};
    std::memcpy(&scope, data, std::min(size, sizeof scope));
    if (auto names = cvcrit::scopeDatasets(scope, "MAIN"))
        for (const auto& name : *names)
            if (name.empty() || name.size() > CV_DATASET_MAXLEN)
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    // Both callers hand over a zero-ended text.
    const auto* end = static_cast<const unsigned char*>(std::memchr(data, 0, size));
    CheckFullText(std::string(reinterpret_cast<const char*>(data), end ? end - data : size));
    CheckBlocks(data, size);
    return 0;
}
