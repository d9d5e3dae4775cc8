// The full-text index's tables in the store's SQLite database, read in
// place: a search decodes the blocks from SQLite's own pages.
#pragma once

#include "cvint/fulltext_tables.h"

#include <memory>
#include <unordered_map>

namespace cvft {

// Serves one connection and writes through at once, so the inherited finishWrite() and
// dropWrites() have nothing to do. The rollback hook keeps this object's address, so it must stay
// where it was built.
class SqliteTables : public Tables {
public:
    // db must outlive the tables; the schema must be in place.
    explicit SqliteTables(sqlite3* db);
    // Uses the connection to put the earlier rollback hook back, so db must still be open.
    ~SqliteTables() override;

    sqlite3* handle() const { return db_; }
    void prepareSearch() override;

    // Returns false on the first call too, as nothing has been seen by then.
    bool startWrite(std::int64_t docs, std::int64_t words) override;
    void findTerms(const std::vector<std::string>& words, std::vector<std::optional<TermState>>& out) override;
    std::vector<std::int64_t> addTerms(const std::vector<std::string>& words) override;
    void deleteTerm(std::int64_t term) override;
    std::string termText(std::int64_t term) override;
    std::vector<std::int64_t> blocksFrom(std::int64_t term, DocId doc, DocId upTo) override;
    bool readBlock(std::int64_t block, StoredBlock& out) override;
    bool blockAt(std::int64_t term, DocId doc, StoredBlock& out) override;
    bool hasOtherBlock(std::int64_t term, std::int64_t except) override;
    std::int64_t addBlock(std::int64_t term, DocId last, std::size_t count, std::string_view bounds,
                          std::string_view docs, std::string_view positions) override;
    void extendBlock(std::int64_t block, DocId last, std::size_t added, std::string_view bounds,
                     std::string_view docs, bool replaceDocs, std::string_view positions) override;
    void deleteBlock(std::int64_t block) override;
    void readLengthRows(const std::vector<std::int64_t>& chunks, std::vector<std::string>& rows) override;
    void writeLengthRows(const std::vector<std::int64_t>& chunks, const std::vector<std::string>& rows) override;
    void addDocs(const std::vector<DocRow>& rows) override;
    bool readDoc(DocId doc, DocRow& out) override;
    void deleteDoc(DocId doc) override;

    // Returns nullopt when the totals row is missing.
    std::optional<Stats> startSearch(const std::vector<std::string>& words,
                                     const std::vector<std::pair<std::string, std::string>>& prefixes) override;
    void endSearch() override;
    // Call endRead() only after this returned true.
    bool beginRead() override;
    void endRead() noexcept override;
    void wordBlocks(const std::string& word, const BlockRow& row) override;
    void termBlocks(std::int64_t term, const BlockRow& row) override;
    void prefixTerms(const std::string& from, const std::string& to, std::vector<std::int64_t>& out) override;
    // This and the two reads below always hold a value: nothing is ever "not at hand" here.
    std::optional<std::string_view> docs(std::int64_t block) override;
    std::optional<std::string_view> positions(std::int64_t block) override;
    std::optional<std::string_view> lengthRow(std::int64_t chunk) override;

private:
    // Compiles the text on first use and keeps the statement as long as this object lives.
    Sql& sql(const char* text);
    Sql& cached(Sql*& slot, const char* text);
    // A block's documents or positions, read in place until endSearch().
    std::string_view blockPart(Sql*& slot, const char* text, std::int64_t block);
    static void rows(Sql& st, const BlockRow& row);
    static void onRollback(void* tables);

    sqlite3* db_;
    // The data_version seen by the last startWrite(); -1 before the first or when it could not be
    // read.
    std::int64_t dataVersion_ = -1;
    // Argument of the rollback hook that was set before this one; null means none, and the
    // destructor then clears the hook.
    void* previousHookArg_ = nullptr;
    // Owns the statements, keyed by the text itself and not its address. Entries are never
    // removed, which keeps the pointers below valid.
    std::unordered_map<std::string, std::unique_ptr<Sql>> statements_;
    // Shortcuts into statements_, null until first used. endSearch() resets only the first three;
    // the walks over block headers reset their own statements.
    Sql *blockDocs_ = nullptr, *blockPositions_ = nullptr, *lengthRow_ = nullptr, *wordBlocks_ = nullptr,
        *termBlocks_ = nullptr;
};

}  // namespace cvft
