// Where the full-text index keeps its tables (cvint/fulltext_format.h): the
// one writer and the one search of cvint/fulltext_index.h read and write
// them through this surface, whatever database holds them.
//
// Reads return bytes valid until the next read of the same kind. A reader
// over a network may answer a read of a block's documents, positions or a
// lengths row with "not at hand": it notes what was asked, and the search
// runs again once fetchWanted() brought it all in one exchange. Writes may
// be held back until finishWrite(), so a writer never reads back a block
// it wrote in the same flush.
#pragma once

#include "cvint/fulltext_format.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cvft {

// What a writer knows of a word: its id and its last block.
struct TermState {
    std::int64_t id = 0;
    DocId lastDoc = 0;  // 0: unknown
    std::int64_t tailBlock = 0;
    std::size_t tailCount = BlockSize;
    Bounds tailBounds;
    bool tailLengths = true;  // the last block keeps its documents' lengths
};

// A block as stored.
struct StoredBlock {
    std::int64_t id = 0;
    std::string docs, positions, bounds;
};

// An ft_docs row.
struct DocRow {
    DocId doc = 0;
    std::uint32_t nameLength = 0, length = 0;
    std::string terms;
};

// One block header: id, last document, count, bounds.
using BlockRow = std::function<void(std::int64_t, std::int64_t, std::int64_t, std::string_view)>;

class Tables {
public:
    virtual ~Tables() = default;

    // Called by tables that learn of a rollback of the store's transaction.
    std::function<void()> rolledBack;

    // ---- writing, inside the store's transaction

    // Starts a change of the index and adds to its numbers of documents and
    // words; returns false when another connection changed the index since
    // this one last did (what a writer knows of the words is then stale).
    // Once it returned, no other writer changes the index before this
    // transaction ends.
    virtual bool startWrite(std::int64_t docs, std::int64_t words) = 0;
    // Writes what was held back.
    virtual void finishWrite() {}
    // Forgets what is held back (the transaction is rolled back).
    virtual void dropWrites() {}

    // For each word, what is stored of it (nullopt: not indexed).
    virtual void findTerms(const std::vector<std::string>& words, std::vector<std::optional<TermState>>& out) = 0;
    // Adds words not yet indexed; returns their ids.
    virtual std::vector<std::int64_t> addTerms(const std::vector<std::string>& words) = 0;
    virtual void deleteTerm(std::int64_t term) = 0;
    virtual std::string termText(std::int64_t term) = 0;

    // Reads of the blocks that the writer will ask for next, in one go.
    virtual void prefetchDocs(const std::vector<std::int64_t>& blocks) { (void)blocks; }
    // The blocks of a word from the one that holds doc (or follows it), in
    // document order, up to the first whose last document reaches upTo.
    virtual std::vector<std::int64_t> blocksFrom(std::int64_t term, DocId doc, DocId upTo) = 0;
    // A block, whole; false when there is none.
    virtual bool readBlock(std::int64_t block, StoredBlock& out) = 0;
    // The block of a word that holds doc, or follows it; false when none.
    virtual bool blockAt(std::int64_t term, DocId doc, StoredBlock& out) = 0;
    // Whether the word has a block other than except.
    virtual bool hasOtherBlock(std::int64_t term, std::int64_t except) = 0;
    // Returns the new block's id.
    virtual std::int64_t addBlock(std::int64_t term, DocId last, std::size_t count, std::string_view bounds,
                                  std::string_view docs, std::string_view positions) = 0;
    // Extends the last block: its documents' bytes appended (or replaced),
    // its positions appended.
    virtual void extendBlock(std::int64_t block, DocId last, std::size_t added, std::string_view bounds,
                             std::string_view docs, bool replaceDocs, std::string_view positions) = 0;
    virtual void deleteBlock(std::int64_t block) = 0;

    // ft_doc_lengths rows (empty: none), for a writer.
    virtual void readLengthRows(const std::vector<std::int64_t>& chunks, std::vector<std::string>& rows) = 0;
    virtual void writeLengthRows(const std::vector<std::int64_t>& chunks, const std::vector<std::string>& rows) = 0;

    virtual void addDocs(const std::vector<DocRow>& rows) = 0;
    virtual bool readDoc(DocId doc, DocRow& out) = 0;
    virtual void deleteDoc(DocId doc) = 0;

    // ---- reading

    // Prepares what a search needs, so that a new connection's first search
    // runs as fast as any.
    virtual void prepareSearch() {}

    struct Stats {
        double docs = 0, words = 0;
        // Moves whenever another connection changed the index.
        std::int64_t version = -1;
    };
    // Starts a search for these words and prefixes (each as a range of
    // words, from inclusive, to exclusive); nullopt: no index to search.
    virtual std::optional<Stats> startSearch(const std::vector<std::string>& words,
                                             const std::vector<std::pair<std::string, std::string>>& prefixes) = 0;
    // Lets go of what the search's reads hold.
    virtual void endSearch() {}
    // One read transaction around a search and the caller's look-ups of its
    // hits; false when none was begun (one is open already, or not needed).
    virtual bool beginRead() { return false; }
    virtual void endRead() noexcept {}
    // A word's block headers in document order.
    virtual void wordBlocks(const std::string& word, const BlockRow& row) = 0;
    virtual void termBlocks(std::int64_t term, const BlockRow& row) = 0;
    // The ids of the words from from up to before to.
    virtual void prefixTerms(const std::string& from, const std::string& to, std::vector<std::int64_t>& out) = 0;
    // A block's documents, its positions and an ft_doc_lengths row (empty:
    // none); nullopt: not at hand yet.
    virtual std::optional<std::string_view> docs(std::int64_t block) = 0;
    virtual std::optional<std::string_view> positions(std::int64_t block) = 0;
    virtual std::optional<std::string_view> lengthRow(std::int64_t chunk) = 0;
    // Whether reads were answered "not at hand" since the last fetch.
    virtual bool wanting() const { return false; }
    // Fetches all that was wanted; false when the index changed since the
    // search started (it starts again). Or forgets what was wanted.
    virtual bool fetchWanted() { return true; }
    virtual void dropWanted() {}
    // The most blocks this reader would rather fetch at once than read one
    // by one; 0: it reads in place.
    virtual std::size_t prefetchBlocks() const { return 0; }
    // Brings in these blocks' documents (a guess at what a search needs).
    virtual void wantDocs(const std::vector<std::int64_t>& blocks) { (void)blocks; }
};

}  // namespace cvft
