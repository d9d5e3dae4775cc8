// The store's full-text index (its tables in cvint/fulltext_format.h):
// documents are added and removed inside the store's own transactions, so a
// committed document is searchable after any crash and a rolled-back one
// never is; searches return the best documents by BM25 (k1 1.2, b 0.75)
// without scoring every match.
#pragma once

#include "cvint/fulltext_format.h"
#include "cvint/fulltext_tables.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cvft {

// A word or phrase of a query, as typed; prefix: its last word matches
// every word it begins.
struct Term {
    std::string text;
    bool prefix = false;
};

// Documents that match one term of every group of all and no term of none.
struct Query {
    std::vector<std::vector<Term>> all;
    std::vector<Term> none;
};

struct Ranked {
    DocId doc = 0;
    double score = 0;
};

class Index {
public:
    // In the store's SQLite database: db must outlive the index; its schema
    // must be in place.
    explicit Index(sqlite3* db);
    // In tables of another database.
    explicit Index(std::unique_ptr<Tables> tables);
    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    Tables& tables() { return *tables_; }

    // Indexes a document (not yet indexed) under name and body; the name's
    // words come first and no phrase spans both.
    void add(DocId doc, std::string_view name, std::string_view body);
    void remove(DocId doc);
    // The indexed words of the body, in order, one space apart: indexing
    // them again gives the same words.
    std::string bodyText(DocId doc);

    // Within a batch, additions are gathered and written by flush(), which
    // must come before the batch's commit; endBatch() drops what was not
    // flushed, as the rollback does in the database.
    void startBatch() { batching_ = true; }
    void flush();
    void endBatch();
    // The store's transaction was rolled back: what the writer knew of the
    // words goes with it.
    void rolledBack();

    // The best documents, best first (equal scores: the lower number first),
    // among those that accept lets through; accept is asked only about
    // documents that would enter the list. Tables that fetch over a network
    // may let accept answer false for a document it must first look up, if
    // it asked them to fetch what it needs (see Tables::wanting).
    std::vector<Ranked> search(const Query& query, std::size_t limit, const std::function<bool(DocId)>& accept);

    // One read transaction around a search and the caller's look-ups of its
    // hits: each statement outside one would open and close its own, and
    // all of them see the same state of the store. Inside a transaction
    // already open it does nothing.
    class Reading {
    public:
        explicit Reading(Index& index);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        Index* index_ = nullptr;  // null: nothing to end
    };
    // Prepares what a search needs, so that a new connection's first search
    // runs as fast as any; the index's tables must exist.
    void prepareSearch();

private:
    struct PendingDoc {
        DocId doc;
        std::uint32_t nameLength, length;
        std::vector<std::uint32_t> slots;
    };
    struct PendingTerm {
        std::string term;
        std::vector<Entry> entries;
    };
    class Search;
    struct Pass;
    // nullopt when it only fetched what a later pass starts from.
    std::optional<std::vector<Ranked>> runPass(const Query& query, std::size_t limit,
                                               const std::function<bool(DocId)>& accept, double docs, double average,
                                               double floor, bool first, bool& changed);
    void append(TermState& state, const std::vector<Entry>& entries);
    void insertBetween(TermState& state, const std::vector<Entry>& entries);

    void writeTerm(PendingTerm& term);
    // Returns whether the last block written keeps its documents' lengths,
    // and sets last to its id.
    bool writeBlocks(std::int64_t termId, const std::vector<Entry>& entries, std::int64_t* last = nullptr);
    // Moves the entries of a block to out and deletes it.
    void takeBlock(const StoredBlock& block, std::vector<Entry>& out);
    // Sets documents' lengths in ft_doc_lengths (0: none).
    void writeLengths(std::vector<std::pair<DocId, std::uint32_t>> lengths);
    // The lengths of documents as ft_doc_lengths holds them, for a writer.
    std::vector<std::uint32_t> storedLengths(const std::vector<DocId>& docs);
    // A block's documents and counts; it keeps their lengths.
    void documentsOf(std::int64_t block, std::vector<DocId>& docs, std::vector<std::uint32_t>& counts);
    // The document's word ids; nullopt when it is not indexed.
    std::optional<std::vector<std::int64_t>> termsOf(DocId doc, std::uint32_t& nameLength,
                                                     std::uint32_t* length = nullptr);

    std::unique_ptr<Tables> tables_;
    bool batching_ = false;
    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view w) const { return std::hash<std::string_view>{}(w); }
    };
    std::unordered_map<std::string, std::uint32_t, WordHash, std::equal_to<>> slotOf_;
    std::vector<PendingTerm> pendingTerms_;
    std::vector<PendingDoc> pendingDocs_;
    std::unordered_set<DocId> pendingSet_;
    std::unordered_map<std::string, TermState> terms_;
    // The ft_doc_lengths rows searches read, by chunk, while lengthsVersion_ is
    // the store's and this connection wrote nothing.
    std::unordered_map<std::int64_t, std::string> lengthChunks_;
    std::int64_t lengthsVersion_ = -1;
};

}  // namespace cvft
