// Search criteria reach the DMS from the desktop's saved-search files and
// from what users type. Every block must decode within bounds, a decoded
// query must survive encoding, and every full-text query built from any
// input must run on the index without an error.
#include "cvint/criteria.h"
#include "cvint/fulltext_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr cvft::DocId LastDoc = 60;

cvft::Index& Index()
{
    static sqlite3* db = nullptr;
    static std::unique_ptr<cvft::Index> index = [] {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            std::abort();
        cvft::execute(db, cvft::schema);
        auto made = std::make_unique<cvft::Index>(db);
        made->add(1, "Annual report", "the budget for next year");
        made->add(2, "Letter", "dear sir, thank you");
        made->add(3, "Notes", "caf\xc3\xa9 menu or budget");
        // Enough documents for a word's block to keep its lengths apart.
        for (cvft::DocId d = 4; d <= LastDoc; ++d)
            made->add(d, "Minutes " + std::to_string(d), "the budget of the year, item " + std::to_string(d % 7));
        return made;
    }();
    return *index;
}

// Runs the query the way the store's search does; any error is a fault.
void RunMatch(const cvft::Query& query)
{
    try {
        for (const auto& r : Index().search(query, 10, nullptr))
            if (r.doc < 1 || r.doc > LastDoc)
                std::abort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the search failed: %s\n", e.what());
        std::abort();
    }
}

void CheckFullText(const std::string& query)
{
    if (auto match = cvcrit::parseFullText(query))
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
            const auto match = cvcrit::parseFullText(*text);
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
