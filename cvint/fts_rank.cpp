#include "cvint/fts_rank.h"

#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace cvstore {

namespace {

constexpr double k1 = 1.2, b = 0.75;

// Document lengths seen by earlier queries of this connection, valid while
// the database is unchanged (by this connection or any other). Looking a
// length up in the index costs a B-tree search per matching document.
struct LengthCache {
    static constexpr sqlite3_int64 MaxRows = 1 << 24;
    std::vector<int> lengths;  // by rowid; -1 unknown
    unsigned int dataVersion = 0;
    bool known = false;

    void startQuery(sqlite3* db)
    {
        unsigned int version = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) {
            lengths.clear();
            known = false;
            return;
        }
        if (!known || version != dataVersion)
            lengths.clear();
        dataVersion = version;
        known = true;
    }

    int length(const Fts5ExtensionApi* api, Fts5Context* fts)
    {
        const sqlite3_int64 row = api->xRowid(fts);
        if (known && row >= 0 && row < static_cast<sqlite3_int64>(lengths.size()) &&
            lengths[static_cast<std::size_t>(row)] >= 0)
            return lengths[static_cast<std::size_t>(row)];
        int n = 0;
        api->xColumnSize(fts, -1, &n);
        if (known && row >= 0 && row < MaxRows) {
            if (row >= static_cast<sqlite3_int64>(lengths.size()))
                lengths.resize(static_cast<std::size_t>(row) + 1024, -1);
            lengths[static_cast<std::size_t>(row)] = n;
        }
        return n;
    }
};

// What one query needs once: the phrases' inverse document frequencies and
// the average document length.
struct QueryFigures {
    std::vector<double> idf;
    double averageLength = 1;
};

int countRow(const Fts5ExtensionApi*, Fts5Context*, void* count)
{
    ++*static_cast<sqlite3_int64*>(count);
    return SQLITE_OK;
}

QueryFigures* figures(const Fts5ExtensionApi* api, Fts5Context* fts, LengthCache& cache, sqlite3* db)
{
    if (auto* known = static_cast<QueryFigures*>(api->xGetAuxdata(fts, 0)))
        return known;
    cache.startQuery(db);
    auto* f = new QueryFigures;
    sqlite3_int64 rows = 0, tokens = 0;
    api->xRowCount(fts, &rows);
    api->xColumnTotalSize(fts, -1, &tokens);
    f->averageLength = rows > 0 && tokens > 0 ? static_cast<double>(tokens) / static_cast<double>(rows) : 1.0;
    for (int i = 0; i < api->xPhraseCount(fts); ++i) {
        sqlite3_int64 containing = 0;
        api->xQueryPhrase(fts, i, &containing, countRow);
        // As FTS5's own BM25: a phrase in most documents still counts a little.
        const double idf = std::log((static_cast<double>(rows - containing) + 0.5) /
                                    (static_cast<double>(containing) + 0.5));
        f->idf.push_back(idf > 0 ? idf : 1e-6);
    }
    if (api->xSetAuxdata(fts, f, [](void* p) { delete static_cast<QueryFigures*>(p); }) != SQLITE_OK)
        return nullptr;  // xSetAuxdata has freed it
    return f;
}

void rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int, sqlite3_value**)
{
    auto& cache = *static_cast<LengthCache*>(api->xUserData(fts));
    const QueryFigures* f = figures(api, fts, cache, sqlite3_context_db_handle(result));
    if (!f) {
        sqlite3_result_error_nomem(result);
        return;
    }
    const int length = cache.length(api, fts);
    const double norm = k1 * (1 - b + b * length / f->averageLength);
    double score = 0;
    for (int i = 0; i < api->xPhraseCount(fts) && i < static_cast<int>(f->idf.size()); ++i) {
        Fts5PhraseIter it;
        int column = 0, offset = 0, frequency = 0;
        for (api->xPhraseFirst(fts, i, &it, &column, &offset); column >= 0; api->xPhraseNext(fts, &it, &column, &offset))
            ++frequency;
        score += f->idf[static_cast<std::size_t>(i)] * frequency * (k1 + 1) / (frequency + norm);
    }
    // Lower sorts first, as with FTS5's own rank.
    sqlite3_result_double(result, -score);
}

}  // namespace

bool registerRank(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_pointer(st, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    if (!api || api->iVersion < 2)
        return false;
    // The cache belongs to the function, which SQLite destroys with the connection.
    return api->xCreateFunction(api, "cvrank", new LengthCache, rank,
                                [](void* p) { delete static_cast<LengthCache*>(p); }) == SQLITE_OK;
}

}  // namespace cvstore
