/*
 * Turns documents into inverted lists and back. add() splits a name and body into words and
 * gathers one entry per word and document; flush() writes the gathered entries through the Tables
 * object, either extending a word's last block or rewriting the blocks its documents fall among.
 * remove() and bodyText() start from the list of word ids stored with each document, which leads
 * them to the blocks holding it. Between writes, terms_ remembers each word's id and last block,
 * so it has to be dropped whenever the tables change by another way than flush(), as on removal or
 * rollback.
 */
#include "cvint/fulltext_index.h"

#include "cvint/fulltext_sqlite.h"

#include "cvint/sqlite_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace cvft {

namespace {

// Thrown when stored bytes do not decode, and also when rows contradict one another, such as a
// listed word without a block for its document.
[[noreturn]] void corrupt()
{
    throw cvstore::StoreError("the full-text index is damaged");
}


}  // namespace

Index::Index(sqlite3* db) : Index(std::make_unique<SqliteTables>(db)) {}

Index::Index(std::unique_ptr<Tables> tables) : tables_(std::move(tables))
{
    // The tables call back through this pointer, so the index must stay at its address while they
    // live.
    tables_->rolledBack = [this] { rolledBack(); };
}

Index::~Index() = default;

// Word ids and last blocks learnt during the transaction may no longer exist. Gathered documents
// are left alone here; endBatch() drops those.
void Index::rolledBack()
{
    terms_.clear();
    lengthChunks_.clear();
    tables_->dropWrites();
}

void Index::add(DocId doc, std::string_view name, std::string_view body)
{
    // 0 stands for no document in the block encoding and in lastDoc, and NoDoc is reserved as
    // well.
    if (doc == 0 || doc >= NoDoc)
        throw cvstore::StoreError("a document number the full-text index cannot hold");
    if (pendingSet_.count(doc))
        throw cvstore::StoreError("a document indexed twice in one batch");
    PendingDoc pending{doc, 0, 0, {}};
    // Positions come in order: a word's entry for this document is its last.
    auto take = [&](std::string_view word, std::uint32_t position) {
        // WordHash is transparent, so the look-up takes the string_view as it is and a string is
        // built only for a word new to the batch.
        auto it = slotOf_.find(word);
        if (it == slotOf_.end()) {
            it = slotOf_.emplace(std::string(word), static_cast<std::uint32_t>(pendingTerms_.size())).first;
            pendingTerms_.push_back(PendingTerm{std::string(word), {}});
        }
        auto& entries = pendingTerms_[it->second].entries;
        // A new entry is opened only at the word's first occurrence in this document, so slots
        // names each word once however often it occurs.
        if (entries.empty() || entries.back().doc != doc) {
            entries.push_back(Entry{doc, {}});
            pending.slots.push_back(it->second);
        }
        entries.back().positions.push_back(position);
    };
    // One position is left free between name and body so that no phrase matches across them. With
    // a name of 2 words and a body of 3, the positions are 0, 1 and 3, 4, 5; the second call
    // returns 6 and the length becomes 5.
    pending.nameLength = forEachWord(name, 0, take);
    pending.length = forEachWord(body, pending.nameLength + 1, take) - 1;
    // The length is known only after the whole body is read, so the entries made on the way
    // receive it now.
    for (const auto slot : pending.slots)
        pendingTerms_[slot].entries.back().length = pending.length;
    pendingDocs_.push_back(std::move(pending));
    pendingSet_.insert(doc);
    if (!batching_)
        flush();
}

// slotOf_ holds indexes into pendingTerms_, and the slots of pendingDocs_ do too, so these must be
// emptied together.
void Index::endBatch()
{
    batching_ = false;
    slotOf_.clear();
    pendingTerms_.clear();
    pendingDocs_.clear();
    pendingSet_.clear();
}

// Writes the batch in a fixed order: lengths, then word ids, then blocks, then document rows,
// which need the ids. With nothing gathered, no write is started.
void Index::flush()
{
    if (pendingDocs_.empty())
        return;
    std::int64_t words = 0;
    std::vector<std::pair<DocId, std::uint32_t>> lengths;
    for (const auto& d : pendingDocs_) {
        words += d.length;
        lengths.emplace_back(d.doc, d.length);
    }
    // When startWrite answers false the remembered words are dropped. This has to precede the
    // look-up below, which asks only for words absent from terms_.
    if (!tables_->startWrite(static_cast<std::int64_t>(pendingDocs_.size()), words))
        terms_.clear();
    writeLengths(lengths);
    // What is stored of the words not known yet, all at once.
    std::vector<std::string> unknown, fresh;
    for (auto& term : pendingTerms_) {
        // Documents may be added to a batch in any order, but blocks store steps between ascending
        // numbers, and front() and back() are taken as the lowest and highest document.
        std::sort(term.entries.begin(), term.entries.end(),
                  [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
        if (!terms_.count(term.term))
            unknown.push_back(term.term);
    }
    std::vector<std::optional<TermState>> found;
    tables_->findTerms(unknown, found);
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        if (found[i])
            terms_.emplace(unknown[i], std::move(*found[i]));
        else
            fresh.push_back(unknown[i]);
    }
    const auto ids = tables_->addTerms(fresh);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        TermState state;
        state.id = ids[i];
        terms_.emplace(fresh[i], std::move(state));
    }
    // The last blocks that grow out of being small are read, together.
    std::vector<std::int64_t> tails;
    // Ids are copied out now because writeTerm() may erase a word from terms_, while the document
    // rows further down still need its id.
    std::vector<std::int64_t> termIds(pendingTerms_.size());
    for (std::size_t i = 0; i < pendingTerms_.size(); ++i) {
        const TermState& state = terms_.at(pendingTerms_[i].term);
        termIds[i] = state.id;
        const std::size_t adding = pendingTerms_[i].entries.size();
        // The same test as in append(), whose room limit makes no difference here: a block of
        // fewer than 32 documents has room for more than 96.
        if (pendingTerms_[i].entries.front().doc > state.lastDoc && state.tailBlock && state.tailLengths &&
            state.tailCount < InlineLengths && state.tailCount + adding >= InlineLengths)
            tails.push_back(state.tailBlock);
    }
    tables_->prefetchDocs(tails);
    for (std::size_t i = 0; i < pendingTerms_.size(); ++i)
        writeTerm(pendingTerms_[i]);
    std::vector<DocRow> rows;
    rows.reserve(pendingDocs_.size());
    for (const auto& d : pendingDocs_) {
        std::vector<std::int64_t> terms;
        terms.reserve(d.slots.size());
        for (const auto slot : d.slots)
            terms.push_back(termIds[slot]);
        // Sorted ids are stored as differences: 5, 9 and 12 become 5, 4 and 3. termsOf() adds them
        // up again.
        std::sort(terms.begin(), terms.end());
        DocRow row{d.doc, d.nameLength, d.length, {}};
        std::int64_t previous = 0;
        for (const auto id : terms) {
            putVarint(row.terms, static_cast<std::uint64_t>(id - previous));
            previous = id;
        }
        rows.push_back(std::move(row));
    }
    tables_->addDocs(rows);
    tables_->finishWrite();
    // endBatch() also leaves batch mode, but a flush in the middle of a batch must not end it.
    const bool wasBatching = batching_;
    endBatch();
    batching_ = wasBatching;
}

void Index::takeBlock(const StoredBlock& block, std::vector<Entry>& out)
{
    std::vector<DocId> docs;
    std::vector<std::uint32_t> counts, lengths;
    std::vector<std::vector<std::uint32_t>> positions;
    Bounds bounds;
    bool inlined = false;
    if (!decodeBounds(block.bounds, bounds, inlined) || !decodeDocs(block.docs, inlined, docs, counts, lengths) ||
        !decodePositions(block.positions, counts, positions))
        corrupt();
    // The block has no lengths of its own, yet its entries need them: bounds are computed anew
    // when they are written back, and the new block may keep lengths.
    if (!inlined)
        lengths = storedLengths(docs);
    for (std::size_t i = 0; i < docs.size(); ++i)
        out.push_back(Entry{docs[i], std::move(positions[i]), lengths[i]});
    tables_->deleteBlock(block.id);
}

void Index::writeTerm(PendingTerm& term)
{
    TermState& state = terms_.at(term.term);
    // Only when the lowest new document lies beyond the word's last can all of them go at the end;
    // a single earlier one sends the whole list through insertBetween().
    if (term.entries.front().doc > state.lastDoc)
        append(state, term.entries);
    else
        insertBetween(state, term.entries);
    if (state.lastDoc == 0)
        terms_.erase(term.term);  // to be read afresh
}

// The common case: documents after the word's last; the last block's bytes
// are extended in place while it has room.
void Index::append(TermState& state, const std::vector<Entry>& entries)
{
    std::size_t start = 0;
    if (state.tailBlock && state.tailCount < BlockSize) {
        // Fills the last block to 128 at most. With 120 documents stored and 20 coming, 8 go here
        // and 12 start a new block.
        const std::size_t end = std::min(entries.size(), BlockSize - state.tailCount);
        state.tailBounds = boundsOf(entries.data(), entries.data() + end, state.tailBounds);
        // A block that grows out of being small drops its lengths unless sparse.
        std::string docs;
        bool dropping = false;
        // Checked once, as the block crosses 32 documents. Growing from 30 to 35 it keeps its
        // lengths if its numbers span at least 64 * 35 = 2240, and drops them otherwise.
        if (state.tailLengths && state.tailCount < InlineLengths && state.tailCount + end >= InlineLengths) {
            std::vector<DocId> kept;
            std::vector<std::uint32_t> counts;
            documentsOf(state.tailBlock, kept, counts);
            dropping = !keepsLengths(state.tailCount + end, kept.front(), entries[end - 1].doc);
            // Re-encodes the stored documents without lengths, the first as a step from 0. docs
            // then holds the entire block rather than just an addition, which the dropping flag
            // tells extendBlock.
            for (std::size_t i = 0; dropping && i < kept.size(); ++i)
                putDocument(docs, kept[i] - (i ? kept[i - 1] : 0), counts[i], 0, false);
        }
        state.tailLengths = state.tailLengths && !dropping;
        // The first step counts from the block's present last document, so state.lastDoc must not
        // move until the end of this method.
        const EncodedBlock bytes =
            encodeBlock(entries.data(), entries.data() + end, state.tailLengths, state.lastDoc);
        tables_->extendBlock(state.tailBlock, entries[end - 1].doc, end,
                             encodeBounds(state.tailBounds, state.tailLengths), docs.append(bytes.docs), dropping,
                             bytes.positions);
        state.tailCount += end;
        start = end;
    }
    if (start < entries.size()) {
        const std::vector<Entry> rest(entries.begin() + static_cast<std::ptrdiff_t>(start), entries.end());
        state.tailLengths = writeBlocks(state.id, rest, &state.tailBlock);
        // An exact multiple leaves a full block, not an empty one: 300 documents leave 44 in the
        // last block, 256 leave 128.
        state.tailCount = rest.size() % BlockSize ? rest.size() % BlockSize : BlockSize;
        state.tailBounds = boundsOf(rest.data() + (rest.size() - state.tailCount), rest.data() + rest.size());
    }
    state.lastDoc = entries.back().doc;
}

// Documents among the word's own: the blocks they fall into are rewritten.
void Index::insertBetween(TermState& state, const std::vector<Entry>& entries)
{
    const auto blocks = tables_->blocksFrom(state.id, entries.front().doc, entries.back().doc);
    std::vector<Entry> stored;
    StoredBlock block;
    for (const auto id : blocks) {
        if (!tables_->readBlock(id, block))
            corrupt();
        takeBlock(block, stored);
    }
    std::vector<Entry> merged;
    merged.reserve(stored.size() + entries.size());
    // Both inputs must be in document order. A document present in both would come out twice,
    // which is why add() requires one not yet indexed.
    std::merge(std::make_move_iterator(stored.begin()), std::make_move_iterator(stored.end()), entries.begin(),
               entries.end(), std::back_inserter(merged), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
    writeBlocks(state.id, merged);
    state.lastDoc = 0;  // the last block is no longer known
}

// Cuts ascending entries into blocks of 128, the last taking what remains. Without entries it
// writes nothing and leaves last untouched, which remove() relies on when a block empties.
bool Index::writeBlocks(std::int64_t termId, const std::vector<Entry>& entries, std::int64_t* last)
{
    bool lengths = true;
    for (std::size_t start = 0; start < entries.size(); start += BlockSize) {
        const std::size_t end = std::min(entries.size(), start + BlockSize);
        lengths = keepsLengths(end - start, entries[start].doc, entries[end - 1].doc);
        const EncodedBlock bytes = encodeBlock(entries.data() + start, entries.data() + end, lengths);
        const std::int64_t id =
            tables_->addBlock(termId, entries[end - 1].doc, end - start,
                              encodeBounds(boundsOf(entries.data() + start, entries.data() + end), lengths),
                              bytes.docs, bytes.positions);
        if (last)
            *last = id;
    }
    return lengths;
}

void Index::writeLengths(std::vector<std::pair<DocId, std::uint32_t>> lengths)
{
    // Sorting brings the documents of a chunk together, so each row is read and rewritten once.
    // Document 4100 belongs to chunk 2 at place 100.
    std::sort(lengths.begin(), lengths.end());
    std::vector<std::int64_t> chunks;
    for (const auto& [doc, length] : lengths)
        if (chunks.empty() || chunks.back() != doc / LengthChunk)
            chunks.push_back(doc / LengthChunk);
    std::vector<std::string> rows;
    tables_->readLengthRows(chunks, rows);
    std::vector<std::uint32_t> row;
    std::size_t i = 0;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        if (!decodeLengths(rows[c], row))
            corrupt();
        // Places the stored row did not reach become 0, meaning no document.
        row.resize(LengthChunk);
        for (; i < lengths.size() && lengths[i].first / LengthChunk == chunks[c]; ++i)
            row[lengths[i].first % LengthChunk] = lengths[i].second;
        rows[c] = encodeLengths(row);
    }
    tables_->writeLengthRows(chunks, rows);
    // Rows remembered for searches may now be out of date.
    lengthChunks_.clear();
}

// Expects ascending documents: c moves to the next row whenever the chunk number changes, in step
// with the list built first.
std::vector<std::uint32_t> Index::storedLengths(const std::vector<DocId>& docs)
{
    std::vector<std::int64_t> chunks;
    for (const DocId d : docs)
        if (chunks.empty() || chunks.back() != d / LengthChunk)
            chunks.push_back(d / LengthChunk);
    std::vector<std::string> rows;
    tables_->readLengthRows(chunks, rows);
    std::vector<std::uint32_t> out, row;
    std::size_t c = 0;
    std::int64_t chunk = -1;
    for (const DocId d : docs) {
        if (d / LengthChunk != chunk) {
            chunk = d / LengthChunk;
            if (!decodeLengths(rows[c++], row))
                corrupt();
        }
        out.push_back(lengthIn(row, d));
        // A document found in a block has at least one word, so a length of 0 means the tables
        // disagree.
        if (!out.back())
            corrupt();
    }
    return out;
}

// Decodes with lengths, so it may be called only for a block that keeps them; append() checks
// tailLengths first.
void Index::documentsOf(std::int64_t block, std::vector<DocId>& docs, std::vector<std::uint32_t>& counts)
{
    std::vector<std::uint32_t> lengths;
    const auto bytes = tables_->docs(block);
    if (!bytes || !decodeDocs(*bytes, true, docs, counts, lengths))
        corrupt();
    tables_->endSearch();
}

std::optional<std::vector<std::int64_t>> Index::termsOf(DocId doc, std::uint32_t& nameLength,
                                                         std::uint32_t* length)
{
    // A document still waiting in the batch has no row yet, so the whole batch is written first.
    if (pendingSet_.count(doc))
        flush();
    DocRow row;
    if (!tables_->readDoc(doc, row))
        return std::nullopt;
    nameLength = row.nameLength;
    if (length)
        *length = row.length;
    std::vector<std::int64_t> ids;
    const char* p = row.terms.data();
    const char* const end = p + row.terms.size();
    std::uint64_t v = 0;
    std::int64_t id = 0;
    while (p < end) {
        if (!getVarint(p, end, v))
            corrupt();
        id += static_cast<std::int64_t>(v);
        ids.push_back(id);
    }
    return ids;
}

void Index::remove(DocId doc)
{
    std::uint32_t nameLength = 0, documentLength = 0;
    const auto ids = termsOf(doc, nameLength, &documentLength);
    if (!ids)
        return;
    // Cleared after termsOf(), whose flush may fill it again. The blocks rewritten and words
    // deleted below would leave its ids and last blocks wrong.
    terms_.clear();
    tables_->startWrite(-1, -std::int64_t{documentLength});
    StoredBlock block;
    for (const auto termId : *ids) {
        if (!tables_->blockAt(termId, doc, block))
            corrupt();
        std::vector<Entry> entries;
        takeBlock(block, entries);
        std::erase_if(entries, [&](const Entry& e) { return e.doc == doc; });
        // The lengths rule is applied afresh: a block that falls from 32 documents to 31 keeps its
        // lengths again.
        writeBlocks(termId, entries);
        if (entries.empty() && !tables_->hasOtherBlock(termId, block.id))
            tables_->deleteTerm(termId);
    }
    // Must follow the loop: takeBlock() may look up this document's length, and storedLengths()
    // treats 0 as damage.
    writeLengths({{doc, 0}});
    tables_->deleteDoc(doc);
    tables_->finishWrite();
}

std::string Index::bodyText(DocId doc)
{
    std::uint32_t nameLength = 0;
    const auto ids = termsOf(doc, nameLength);
    std::vector<std::pair<std::uint32_t, std::string>> words;
    if (!ids)
        return {};
    std::vector<DocId> docs;
    std::vector<std::uint32_t> counts, lengths;
    std::vector<std::vector<std::uint32_t>> positions;
    Bounds bounds;
    bool inlined = false;
    StoredBlock block;
    for (const auto termId : *ids) {
        const std::string term = tables_->termText(termId);
        if (!tables_->blockAt(termId, doc, block) || !decodeBounds(block.bounds, bounds, inlined) ||
            !decodeDocs(block.docs, inlined, docs, counts, lengths) || !decodePositions(block.positions, counts, positions))
            corrupt();
        // Documents in a block ascend, and a document's place among them is also its place in
        // positions.
        const auto at = std::lower_bound(docs.begin(), docs.end(), doc);
        if (at == docs.end() || *at != doc)
            corrupt();
        // Name words stand below nameLength and the body starts at nameLength + 1, so this keeps
        // the body alone.
        for (const auto p : positions[static_cast<std::size_t>(at - docs.begin())])
            if (p > nameLength)
                words.emplace_back(p, term);
    }
    // Words were collected by id; sorting by position restores their order in the text.
    std::sort(words.begin(), words.end());
    std::string out;
    for (const auto& [position, word] : words)
        out.append(out.empty() ? "" : " ").append(word);
    return out;
}

}  // namespace cvft
