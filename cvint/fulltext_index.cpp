#include "cvint/fulltext_index.h"

#include "cvint/sqlite_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace cvft {

namespace {

[[noreturn]] void corrupt()
{
    throw cvstore::StoreError("the full-text index is damaged");
}


}  // namespace

Index::Index(sqlite3* db) : db_(db)
{
    // A search walks a word's blocks; SQLite's default page cache of 2 MiB
    // would read a frequent word's blocks again from the file each time.
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // A rolled-back write takes what is known of the words with it.
    previousHookArg_ = sqlite3_rollback_hook(db, forgetTerms, this);
}

Index::~Index()
{
    sqlite3_rollback_hook(db_, previousHookArg_ ? forgetTerms : nullptr, previousHookArg_);
}

void Index::forgetTerms(void* index)
{
    static_cast<Index*>(index)->terms_.clear();
    static_cast<Index*>(index)->lengthChunks_.clear();
}

Sql& Index::sql(const char* text)
{
    auto& slot = statements_[text];
    if (!slot)
        slot = std::make_unique<Sql>(db_, text);
    return *slot;
}

void Index::add(DocId doc, std::string_view name, std::string_view body)
{
    if (doc == 0 || doc >= NoDoc)
        throw cvstore::StoreError("a document number the full-text index cannot hold");
    if (pendingSet_.count(doc))
        throw cvstore::StoreError("a document indexed twice in one batch");
    PendingDoc pending{doc, 0, 0, {}};
    // Positions come in order: a word's entry for this document is its last.
    auto take = [&](std::string_view word, std::uint32_t position) {
        auto it = slotOf_.find(word);
        if (it == slotOf_.end()) {
            it = slotOf_.emplace(std::string(word), static_cast<std::uint32_t>(pendingTerms_.size())).first;
            pendingTerms_.push_back(PendingTerm{std::string(word), {}});
        }
        auto& entries = pendingTerms_[it->second].entries;
        if (entries.empty() || entries.back().doc != doc) {
            entries.push_back(Entry{doc, {}});
            pending.slots.push_back(it->second);
        }
        entries.back().positions.push_back(position);
    };
    pending.nameLength = forEachWord(name, 0, take);
    pending.length = forEachWord(body, pending.nameLength + 1, take) - 1;
    for (const auto slot : pending.slots)
        pendingTerms_[slot].entries.back().length = pending.length;
    pendingDocs_.push_back(std::move(pending));
    pendingSet_.insert(doc);
    if (!batching_)
        flush();
}

void Index::endBatch()
{
    batching_ = false;
    slotOf_.clear();
    pendingTerms_.clear();
    pendingDocs_.clear();
    pendingSet_.clear();
}

void Index::flush()
{
    if (pendingDocs_.empty())
        return;
    // What is known of the words holds while no other connection wrote.
    auto& version = sql("PRAGMA data_version");
    const std::int64_t now = version.step() ? version.integer(0) : -1;
    version.reset();
    if (now != dataVersion_ || now < 0)
        terms_.clear();
    dataVersion_ = now;
    std::int64_t words = 0;
    std::vector<std::pair<DocId, std::uint32_t>> lengths;
    for (const auto& d : pendingDocs_) {
        words += d.length;
        lengths.emplace_back(d.doc, d.length);
    }
    writeLengths(lengths);
    sql("UPDATE ft_stats SET docs = docs + ?, words = words + ? WHERE id = 1")
        .bind(1, static_cast<std::int64_t>(pendingDocs_.size()))
        .bind(2, words)
        .run();
    std::vector<std::int64_t> termIds(pendingTerms_.size());
    for (std::size_t i = 0; i < pendingTerms_.size(); ++i)
        writeTerm(pendingTerms_[i], termIds[i]);
    auto& addDoc = sql("INSERT INTO ft_docs(id, name_length, length, terms) VALUES(?, ?, ?, ?)");
    for (const auto& d : pendingDocs_) {
        std::vector<std::int64_t> ids;
        ids.reserve(d.slots.size());
        for (const auto slot : d.slots)
            ids.push_back(termIds[slot]);
        std::sort(ids.begin(), ids.end());
        std::string bytes;
        std::int64_t previous = 0;
        for (const auto id : ids) {
            putVarint(bytes, static_cast<std::uint64_t>(id - previous));
            previous = id;
        }
        addDoc.bind(1, std::int64_t{d.doc})
            .bind(2, std::int64_t{d.nameLength})
            .bind(3, std::int64_t{d.length})
            .bindBlob(4, bytes)
            .run();
    }
    const bool wasBatching = batching_;
    endBatch();
    batching_ = wasBatching;
}

void Index::takeBlock(Sql& st, std::vector<Entry>& out)
{
    std::vector<DocId> docs;
    std::vector<std::uint32_t> counts, lengths;
    std::vector<std::vector<std::uint32_t>> positions;
    Bounds bounds;
    bool inlined = false;
    if (!decodeBounds(st.blob(3), bounds, inlined) || !decodeDocs(st.blob(1), inlined, docs, counts, lengths) ||
        !decodePositions(st.blob(2), counts, positions))
        corrupt();
    const std::int64_t id = st.integer(0);
    st.reset();
    if (!inlined)
        lengths = storedLengths(docs);
    for (std::size_t i = 0; i < docs.size(); ++i)
        out.push_back(Entry{docs[i], std::move(positions[i]), lengths[i]});
    sql("DELETE FROM ft_blocks WHERE id = ?").bind(1, id).run();
    sql("DELETE FROM ft_positions WHERE block = ?").bind(1, id).run();
}

Index::TermState* Index::termState(const std::string& term)
{
    if (auto it = terms_.find(term); it != terms_.end())
        return &it->second;
    auto& find = sql("SELECT id FROM ft_terms WHERE term = ?");
    find.bind(1, term);
    if (!find.step())
        return nullptr;
    TermState state{find.integer(0), 0, 0, BlockSize, {}, true};
    find.reset();
    auto& last =
        sql("SELECT id, last_doc, count, bounds FROM ft_blocks WHERE term = ? ORDER BY last_doc DESC LIMIT 1");
    last.bind(1, state.id);
    if (last.step()) {
        state.tailBlock = last.integer(0);
        state.lastDoc = static_cast<DocId>(last.integer(1));
        state.tailCount = static_cast<std::size_t>(last.integer(2));
        if (!decodeBounds(last.blob(3), state.tailBounds, state.tailLengths))
            corrupt();
    }
    last.reset();
    return &terms_.emplace(term, state).first->second;
}

void Index::writeTerm(PendingTerm& term, std::int64_t& termId)
{
    auto& entries = term.entries;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
    TermState* state = termState(term.term);
    if (!state) {
        sql("INSERT INTO ft_terms(term) VALUES(?)").bind(1, term.term).run();
        state = &terms_.emplace(term.term, TermState{sqlite3_last_insert_rowid(db_), 0, 0, BlockSize, {}, true}).first->second;
    }
    termId = state->id;
    if (entries.front().doc > state->lastDoc)
        append(*state, entries);
    else
        insertBetween(*state, entries);
    if (state->lastDoc == 0)
        terms_.erase(term.term);  // to be read afresh
}

// The common case: documents after the word's last; the last block's bytes
// are extended in place while it has room.
void Index::append(TermState& state, const std::vector<Entry>& entries)
{
    std::size_t start = 0;
    if (state.tailBlock && state.tailCount < BlockSize) {
        const std::size_t end = std::min(entries.size(), BlockSize - state.tailCount);
        state.tailBounds = boundsOf(entries.data(), entries.data() + end, state.tailBounds);
        // A block that grows out of being small drops its lengths unless sparse.
        std::string docs;
        bool dropping = false;
        if (state.tailLengths && state.tailCount < InlineLengths && state.tailCount + end >= InlineLengths) {
            std::vector<DocId> kept;
            std::vector<std::uint32_t> counts;
            documentsOf(state.tailBlock, kept, counts);
            dropping = !keepsLengths(state.tailCount + end, kept.front(), entries[end - 1].doc);
            for (std::size_t i = 0; dropping && i < kept.size(); ++i)
                putDocument(docs, kept[i] - (i ? kept[i - 1] : 0), counts[i], 0, false);
        }
        state.tailLengths = state.tailLengths && !dropping;
        const EncodedBlock bytes =
            encodeBlock(entries.data(), entries.data() + end, state.tailLengths, state.lastDoc);
        sql(dropping ? "UPDATE ft_blocks SET last_doc = ?, count = count + ?, bounds = ?, docs = ? WHERE id = ?"
                     : "UPDATE ft_blocks SET last_doc = ?, count = count + ?, bounds = ?, docs = docs || ? WHERE id = ?")
            .bind(1, std::int64_t{entries[end - 1].doc})
            .bind(2, static_cast<std::int64_t>(end))
            .bindBlob(3, encodeBounds(state.tailBounds, state.tailLengths))
            .bindBlob(4, docs.append(bytes.docs))
            .bind(5, state.tailBlock)
            .run();
        sql("UPDATE ft_positions SET positions = positions || ? WHERE block = ?")
            .bindBlob(1, bytes.positions)
            .bind(2, state.tailBlock)
            .run();
        state.tailCount += end;
        start = end;
    }
    if (start < entries.size()) {
        const std::vector<Entry> rest(entries.begin() + static_cast<std::ptrdiff_t>(start), entries.end());
        state.tailLengths = writeBlocks(state.id, rest);
        state.tailBlock = sqlite3_last_insert_rowid(db_);
        state.tailCount = rest.size() % BlockSize ? rest.size() % BlockSize : BlockSize;
        state.tailBounds = boundsOf(rest.data() + (rest.size() - state.tailCount), rest.data() + rest.size());
    }
    state.lastDoc = entries.back().doc;
}

// Documents among the word's own: the blocks they fall into are rewritten.
void Index::insertBetween(TermState& state, const std::vector<Entry>& entries)
{
    auto& range = sql("SELECT id, last_doc FROM ft_blocks WHERE term = ? AND last_doc >= ? ORDER BY last_doc");
    range.bind(1, state.id).bind(2, std::int64_t{entries.front().doc});
    std::vector<std::int64_t> blocks;
    while (range.step()) {
        blocks.push_back(range.integer(0));
        if (range.integer(1) >= entries.back().doc)
            break;
    }
    range.reset();
    std::vector<Entry> stored;
    auto& byId = sql(
        "SELECT b.id, b.docs, p.positions, b.bounds FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
        "WHERE b.id = ?");
    for (const auto id : blocks) {
        byId.bind(1, id);
        if (!byId.step())
            corrupt();
        takeBlock(byId, stored);
    }
    std::vector<Entry> merged;
    merged.reserve(stored.size() + entries.size());
    std::merge(std::make_move_iterator(stored.begin()), std::make_move_iterator(stored.end()), entries.begin(),
               entries.end(), std::back_inserter(merged), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
    writeBlocks(state.id, merged);
    state.lastDoc = 0;  // the last block is no longer known
}

bool Index::writeBlocks(std::int64_t termId, const std::vector<Entry>& entries)
{
    bool lengths = true;
    auto& insert = sql("INSERT INTO ft_blocks(term, last_doc, count, bounds, docs) VALUES(?, ?, ?, ?, ?)");
    auto& insertPositions = sql("INSERT INTO ft_positions(block, positions) VALUES(?, ?)");
    for (std::size_t start = 0; start < entries.size(); start += BlockSize) {
        const std::size_t end = std::min(entries.size(), start + BlockSize);
        lengths = keepsLengths(end - start, entries[start].doc, entries[end - 1].doc);
        const EncodedBlock bytes = encodeBlock(entries.data() + start, entries.data() + end, lengths);
        insert.bind(1, termId)
            .bind(2, std::int64_t{entries[end - 1].doc})
            .bind(3, static_cast<std::int64_t>(end - start))
            .bindBlob(4, encodeBounds(boundsOf(entries.data() + start, entries.data() + end), lengths))
            .bindBlob(5, bytes.docs)
            .run();
        insertPositions.bind(1, sqlite3_last_insert_rowid(db_)).bindBlob(2, bytes.positions).run();
    }
    return lengths;
}

void Index::writeLengths(std::vector<std::pair<DocId, std::uint32_t>> lengths)
{
    std::sort(lengths.begin(), lengths.end());
    auto& read = sql("SELECT lengths FROM ft_doc_lengths WHERE chunk = ?");
    auto& write = sql("INSERT OR REPLACE INTO ft_doc_lengths(chunk, lengths) VALUES(?, ?)");
    std::vector<std::uint32_t> row;
    for (std::size_t i = 0; i < lengths.size();) {
        const std::int64_t chunk = lengths[i].first / LengthChunk;
        read.bind(1, chunk);
        if (!decodeLengths(read.step() ? read.blob(0) : std::string_view(), row))
            corrupt();
        read.reset();
        row.resize(LengthChunk);
        for (; i < lengths.size() && lengths[i].first / LengthChunk == chunk; ++i)
            row[lengths[i].first % LengthChunk] = lengths[i].second;
        write.bind(1, chunk).bindBlob(2, encodeLengths(row)).run();
    }
    lengthChunks_.clear();
}

std::vector<std::uint32_t> Index::storedLengths(const std::vector<DocId>& docs)
{
    auto& read = sql("SELECT lengths FROM ft_doc_lengths WHERE chunk = ?");
    std::vector<std::uint32_t> out, row;
    std::int64_t chunk = -1;
    for (const DocId d : docs) {
        if (d / LengthChunk != chunk) {
            chunk = d / LengthChunk;
            read.bind(1, chunk);
            if (!decodeLengths(read.step() ? read.blob(0) : std::string_view(), row))
                corrupt();
            read.reset();
        }
        out.push_back(lengthIn(row, d));
        if (!out.back())
            corrupt();
    }
    return out;
}

void Index::documentsOf(std::int64_t block, std::vector<DocId>& docs, std::vector<std::uint32_t>& counts)
{
    auto& st = sql("SELECT docs FROM ft_blocks WHERE id = ?");
    st.bind(1, block);
    std::vector<std::uint32_t> lengths;
    if (!st.step() || !decodeDocs(st.blob(0), true, docs, counts, lengths))
        corrupt();
    st.reset();
}

std::optional<std::vector<std::int64_t>> Index::termsOf(DocId doc, std::uint32_t& nameLength,
                                                         std::uint32_t* length)
{
    if (pendingSet_.count(doc))
        flush();
    auto& st = sql("SELECT name_length, terms, length FROM ft_docs WHERE id = ?");
    st.bind(1, std::int64_t{doc});
    std::vector<std::int64_t> ids;
    if (!st.step())
        return std::nullopt;
    nameLength = static_cast<std::uint32_t>(st.integer(0));
    if (length)
        *length = static_cast<std::uint32_t>(st.integer(2));
    const std::string_view bytes = st.blob(1);
    const char* p = bytes.data();
    std::uint64_t v = 0;
    std::int64_t id = 0;
    while (p < bytes.data() + bytes.size()) {
        if (!getVarint(p, bytes.data() + bytes.size(), v))
            corrupt();
        id += static_cast<std::int64_t>(v);
        ids.push_back(id);
    }
    st.reset();
    return ids;
}

void Index::remove(DocId doc)
{
    std::uint32_t nameLength = 0, documentLength = 0;
    const auto ids = termsOf(doc, nameLength, &documentLength);
    if (!ids)
        return;
    terms_.clear();
    auto& block = sql(
        "SELECT b.id, b.docs, p.positions, b.bounds FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
        "WHERE b.term = ? AND b.last_doc >= ? ORDER BY b.last_doc LIMIT 1");
    for (const auto termId : *ids) {
        block.bind(1, termId).bind(2, std::int64_t{doc});
        if (!block.step())
            corrupt();
        std::vector<Entry> entries;
        takeBlock(block, entries);
        std::erase_if(entries, [&](const Entry& e) { return e.doc == doc; });
        writeBlocks(termId, entries);
        auto& left = sql("SELECT 1 FROM ft_blocks WHERE term = ? LIMIT 1");
        left.bind(1, termId);
        const bool some = left.step();
        left.reset();
        if (!some)
            sql("DELETE FROM ft_terms WHERE id = ?").bind(1, termId).run();
    }
    const std::int64_t length = documentLength;
    writeLengths({{doc, 0}});
    sql("UPDATE ft_stats SET docs = docs - 1, words = words - ? WHERE id = 1").bind(1, length).run();
    sql("DELETE FROM ft_docs WHERE id = ?").bind(1, std::int64_t{doc}).run();
}

std::string Index::bodyText(DocId doc)
{
    std::uint32_t nameLength = 0;
    const auto ids = termsOf(doc, nameLength);
    std::vector<std::pair<std::uint32_t, std::string>> words;
    if (!ids)
        return {};
    auto& term = sql("SELECT term FROM ft_terms WHERE id = ?");
    auto& block = sql(
        "SELECT b.docs, p.positions, b.bounds FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
        "WHERE b.term = ? AND b.last_doc >= ? ORDER BY b.last_doc LIMIT 1");
    std::vector<DocId> docs;
    std::vector<std::uint32_t> counts, lengths;
    std::vector<std::vector<std::uint32_t>> positions;
    Bounds bounds;
    bool inlined = false;
    for (const auto termId : *ids) {
        term.bind(1, termId);
        block.bind(1, termId).bind(2, std::int64_t{doc});
        if (!term.step() || !block.step() || !decodeBounds(block.blob(2), bounds, inlined) ||
            !decodeDocs(block.blob(0), inlined, docs, counts, lengths) ||
            !decodePositions(block.blob(1), counts, positions))
            corrupt();
        const auto at = std::lower_bound(docs.begin(), docs.end(), doc);
        if (at == docs.end() || *at != doc)
            corrupt();
        for (const auto p : positions[static_cast<std::size_t>(at - docs.begin())])
            if (p > nameLength)
                words.emplace_back(p, std::string(term.text(0)));
        term.reset();
        block.reset();
    }
    std::sort(words.begin(), words.end());
    std::string out;
    for (const auto& [position, word] : words)
        out.append(out.empty() ? "" : " ").append(word);
    return out;
}

}  // namespace cvft
