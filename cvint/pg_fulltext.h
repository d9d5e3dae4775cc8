// The full-text index's tables in the PostgreSQL store's database, written
// in the store's own transactions. A search costs round trips, not pages:
// the first exchange brings the numbers, the query's words' block headers
// and the documents of small words; further blocks come in batches of what
// a pass of the search found it wanted. What was read is kept for the
// connection while the index's generation (moved by every change) stays.
//
// Writers take turns on the stats row, the first thing each change of the
// index locks: a writer's knowledge of the words' last blocks is checked
// under that lock against the last writer it names.
#pragma once

#include "cvint/fulltext_tables.h"
#include "cvint/pg_db.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

namespace cvpgft {

// The index's tables, for a new store and for the upgrade.
extern const char* const schema;
// The hits' dataset, number, name and id: $1 their ids (bigint[]).
extern const char* const hitProfiles;

class PgTables : public cvft::Tables {
public:
    // db must outlive the tables.
    explicit PgTables(cvpg::Connection& db);

    // For a search limited to datasets: the dataset of a document, when at
    // hand; else it is fetched with what the search wants next.
    std::optional<std::int64_t> datasetOf(cvft::DocId doc);

    bool startWrite(std::int64_t docs, std::int64_t words) override;
    void finishWrite() override;
    void dropWrites() override;
    void findTerms(const std::vector<std::string>& words,
                   std::vector<std::optional<cvft::TermState>>& out) override;
    std::vector<std::int64_t> addTerms(const std::vector<std::string>& words) override;
    void deleteTerm(std::int64_t term) override;
    std::string termText(std::int64_t term) override;
    void prefetchDocs(const std::vector<std::int64_t>& blocks) override;
    std::vector<std::int64_t> blocksFrom(std::int64_t term, cvft::DocId doc, cvft::DocId upTo) override;
    bool readBlock(std::int64_t block, cvft::StoredBlock& out) override;
    bool blockAt(std::int64_t term, cvft::DocId doc, cvft::StoredBlock& out) override;
    bool hasOtherBlock(std::int64_t term, std::int64_t except) override;
    std::int64_t addBlock(std::int64_t term, cvft::DocId last, std::size_t count, std::string_view bounds,
                          std::string_view docs, std::string_view positions) override;
    void extendBlock(std::int64_t block, cvft::DocId last, std::size_t added, std::string_view bounds,
                     std::string_view docs, bool replaceDocs, std::string_view positions) override;
    void deleteBlock(std::int64_t block) override;
    void readLengthRows(const std::vector<std::int64_t>& chunks, std::vector<std::string>& rows) override;
    void writeLengthRows(const std::vector<std::int64_t>& chunks, const std::vector<std::string>& rows) override;
    void addDocs(const std::vector<cvft::DocRow>& rows) override;
    bool readDoc(cvft::DocId doc, cvft::DocRow& out) override;
    void deleteDoc(cvft::DocId doc) override;

    void prepareSearch() override;
    std::optional<Stats> startSearch(const std::vector<std::string>& words,
                                     const std::vector<std::pair<std::string, std::string>>& prefixes) override;
    void endSearch() override;
    void wordBlocks(const std::string& word, const cvft::BlockRow& row) override;
    void termBlocks(std::int64_t term, const cvft::BlockRow& row) override;
    void prefixTerms(const std::string& from, const std::string& to, std::vector<std::int64_t>& out) override;
    std::optional<std::string_view> docs(std::int64_t block) override;
    std::optional<std::string_view> positions(std::int64_t block) override;
    std::optional<std::string_view> lengthRow(std::int64_t chunk) override;
    bool wanting() const override;
    bool fetchWanted() override;
    void dropWanted() override;
    std::size_t prefetchBlocks() const override { return 8; }

private:
    struct Header {
        std::int64_t id, last, count;
        std::string bounds;
    };
    struct Word {
        std::int64_t id = 0;
        std::vector<Header> blocks;
    };
    // Reads the headers (and small words' documents) of these words and
    // prefixes into the cache; the stats row's numbers.
    void readHeaders(const std::vector<std::string>& words,
                     const std::vector<std::pair<std::string, std::string>>& prefixes, Stats& stats);
    void forgetRead();
    void keepBytes(std::unordered_map<std::int64_t, std::string>& into, std::int64_t key, std::string_view bytes);
    std::int64_t newBlockId();

    cvpg::Connection& db_;
    std::int64_t lastWriter_ = -1;
    std::int64_t nextBlock_ = 0, blocksLeft_ = 0;

    // Writes held back until finishWrite().
    struct NewBlock {
        std::int64_t id, term, last, count;
        std::string bounds, docs, positions;
    };
    struct Extension {
        std::int64_t id, last, added;
        bool replace;
        std::string bounds, docs, positions;
    };
    std::vector<NewBlock> newBlocks_;
    std::vector<Extension> extensions_;
    std::vector<std::int64_t> deletedBlocks_, deletedTerms_;
    std::vector<cvft::DocRow> newDocs_;
    std::vector<std::int64_t> deletedDocs_;
    // Blocks' documents a writer asked for ahead.
    std::unordered_map<std::int64_t, std::string> writerDocs_;
    std::string scratch_;

    // What searches read, while generation_ holds.
    std::int64_t generation_ = -1, writer_ = -1;
    bool searching_ = false;
    std::unordered_map<std::string, Word> words_;
    std::unordered_map<std::int64_t, const Word*> byId_;
    std::map<std::pair<std::string, std::string>, std::vector<std::int64_t>> prefixes_;
    std::unordered_map<std::int64_t, std::string> docs_, positions_, lengths_;
    std::size_t cachedBytes_ = 0;
    std::unordered_set<std::int64_t> wantDocs_, wantPositions_, wantLengths_, wantDatasets_;
    // Documents' datasets: a document keeps its dataset while it exists.
    std::unordered_map<cvft::DocId, std::int64_t> datasets_;
};

}  // namespace cvpgft
