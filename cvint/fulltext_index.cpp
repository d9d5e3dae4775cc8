#include "cvint/fulltext_index.h"

#include "cvint/sqlite_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace cvft {

namespace {

[[noreturn]] void corrupt()
{
    throw cvstore::StoreError("the full-text index is damaged");
}

std::vector<std::uint32_t> chunkFromBytes(std::string_view bytes)
{
    std::vector<std::uint32_t> out(LengthsPerChunk, 0);
    if (bytes.size() != LengthsPerChunk * 4)
        corrupt();
    for (DocId i = 0; i < LengthsPerChunk; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        out[i] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    return out;
}

std::string chunkToBytes(const std::vector<std::uint32_t>& lengths)
{
    std::string out(LengthsPerChunk * 4, '\0');
    for (DocId i = 0; i < LengthsPerChunk; ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<char>(lengths[i] >> (8 * b));
    return out;
}

// The lengths chunks one write changes, read from and written back to the
// database within its transaction.
class ChunkEdit {
public:
    explicit ChunkEdit(Sql& load) : load_(load) {}

    std::uint32_t& at(DocId doc)
    {
        auto [it, added] = chunks_.try_emplace(doc / LengthsPerChunk);
        if (added) {
            load_.bind(1, std::int64_t{doc / LengthsPerChunk});
            it->second = load_.step() ? chunkFromBytes(load_.blob(0)) : std::vector<std::uint32_t>(LengthsPerChunk, 0);
            load_.reset();
        }
        return it->second[doc % LengthsPerChunk];
    }

    void save(Sql& store)
    {
        for (const auto& [chunk, lengths] : chunks_)
            store.bind(1, std::int64_t{chunk}).bindBlob(2, chunkToBytes(lengths)).run();
    }

private:
    Sql& load_;
    std::map<DocId, std::vector<std::uint32_t>> chunks_;
};

const char* const LoadChunk = "SELECT lengths FROM ft_lengths WHERE chunk = ?";
const char* const StoreChunk = "INSERT OR REPLACE INTO ft_lengths(chunk, lengths) VALUES(?, ?)";

}  // namespace

void LengthCache::check(sqlite3* db, bool keep)
{
    unsigned int version = 0;
    if (!keep ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) {
        chunks_.clear();
        known_ = false;
        return;
    }
    if (!known_ || version != version_)
        chunks_.clear();
    version_ = version;
    known_ = true;
}

std::uint32_t LengthCache::length(Sql& load, DocId doc)
{
    const DocId chunk = doc / LengthsPerChunk;
    if (chunk >= chunks_.size())
        chunks_.resize(chunk + 1);
    auto& bytes = chunks_[chunk];
    if (bytes.empty()) {
        load.bind(1, std::int64_t{chunk});
        if (load.step())
            bytes.assign(load.blob(0));
        load.reset();
        if (bytes.empty())
            bytes.assign(LengthsPerChunk * 4, '\0');
        else if (bytes.size() != LengthsPerChunk * 4)
            corrupt();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * (doc % LengthsPerChunk);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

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
    lengths_.clear();
    std::unordered_map<DocId, std::uint32_t> lengthOf;
    std::int64_t words = 0;
    {
        ChunkEdit chunks(sql(LoadChunk));
        for (const auto& d : pendingDocs_) {
            chunks.at(d.doc) = d.length;
            lengthOf[d.doc] = d.length;
            words += d.length;
        }
        chunks.save(sql(StoreChunk));
    }
    sql("UPDATE ft_stats SET docs = docs + ?, words = words + ? WHERE id = 1")
        .bind(1, static_cast<std::int64_t>(pendingDocs_.size()))
        .bind(2, words)
        .run();
    std::vector<std::int64_t> termIds(pendingTerms_.size());
    for (std::size_t i = 0; i < pendingTerms_.size(); ++i)
        writeTerm(pendingTerms_[i], lengthOf, termIds[i]);
    auto& addDoc = sql("INSERT INTO ft_docs(id, name_length, terms) VALUES(?, ?, ?)");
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
        addDoc.bind(1, std::int64_t{d.doc}).bind(2, std::int64_t{d.nameLength}).bindBlob(3, bytes).run();
    }
    const bool wasBatching = batching_;
    endBatch();
    batching_ = wasBatching;
}

void Index::takeBlock(Sql& st, std::vector<Entry>& out, std::unordered_map<DocId, std::uint32_t>& lengthBound)
{
    std::vector<DocId> docs;
    std::vector<std::uint32_t> counts;
    std::vector<std::vector<std::uint32_t>> positions;
    if (!decodeDocs(st.blob(1), docs, counts) || !decodePositions(st.blob(2), counts, positions))
        corrupt();
    const std::int64_t id = st.integer(0);
    const auto shortest = static_cast<std::uint32_t>(st.integer(3));
    st.reset();
    for (std::size_t i = 0; i < docs.size(); ++i) {
        out.push_back(Entry{docs[i], std::move(positions[i])});
        lengthBound[docs[i]] = shortest;
    }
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
    TermState state{find.integer(0), 0, 0, BlockSize};
    find.reset();
    auto& last = sql("SELECT id, last_doc, count FROM ft_blocks WHERE term = ? ORDER BY last_doc DESC LIMIT 1");
    last.bind(1, state.id);
    if (last.step()) {
        state.tailBlock = last.integer(0);
        state.lastDoc = static_cast<DocId>(last.integer(1));
        state.tailCount = static_cast<std::size_t>(last.integer(2));
    }
    last.reset();
    return &terms_.emplace(term, state).first->second;
}

void Index::writeTerm(PendingTerm& term, const std::unordered_map<DocId, std::uint32_t>& lengthOf,
                      std::int64_t& termId)
{
    auto& entries = term.entries;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
    TermState* state = termState(term.term);
    if (!state) {
        sql("INSERT INTO ft_terms(term) VALUES(?)").bind(1, term.term).run();
        state = &terms_.emplace(term.term, TermState{sqlite3_last_insert_rowid(db_), 0, 0, BlockSize}).first->second;
    }
    termId = state->id;
    if (entries.front().doc > state->lastDoc)
        append(*state, entries, lengthOf);
    else
        insertBetween(*state, entries, lengthOf);
    if (state->lastDoc == 0)
        terms_.erase(term.term);  // to be read afresh
}

// The common case: documents after the word's last; the last block's bytes
// are extended in place while it has room.
void Index::append(TermState& state, const std::vector<Entry>& entries,
                   const std::unordered_map<DocId, std::uint32_t>& lengthOf)
{
    std::size_t start = 0;
    if (state.tailBlock && state.tailCount < BlockSize) {
        const std::size_t end = std::min(entries.size(), BlockSize - state.tailCount);
        std::uint32_t most = 0, least = UINT32_MAX;
        for (std::size_t i = 0; i < end; ++i) {
            most = std::max(most, static_cast<std::uint32_t>(entries[i].positions.size()));
            least = std::min(least, lengthOf.at(entries[i].doc));
        }
        const EncodedBlock bytes = encodeBlock(entries.data(), entries.data() + end, state.lastDoc);
        sql("UPDATE ft_blocks SET last_doc = ?, count = count + ?, max_count = max(max_count, ?), "
            "min_length = min(min_length, ?), docs = docs || ? WHERE id = ?")
            .bind(1, std::int64_t{entries[end - 1].doc})
            .bind(2, static_cast<std::int64_t>(end))
            .bind(3, std::int64_t{most})
            .bind(4, std::int64_t{least})
            .bindBlob(5, bytes.docs)
            .bind(6, state.tailBlock)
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
        const std::unordered_map<DocId, std::uint32_t> noStored;
        writeBlocks(state.id, rest, lengthOf, noStored);
        state.tailBlock = sqlite3_last_insert_rowid(db_);
        state.tailCount = rest.size() % BlockSize ? rest.size() % BlockSize : BlockSize;
    }
    state.lastDoc = entries.back().doc;
}

// Documents among the word's own: the blocks they fall into are rewritten.
void Index::insertBetween(TermState& state, const std::vector<Entry>& entries,
                          const std::unordered_map<DocId, std::uint32_t>& lengthOf)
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
    std::unordered_map<DocId, std::uint32_t> storedBound;
    auto& byId = sql(
        "SELECT b.id, b.docs, p.positions, b.min_length FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
        "WHERE b.id = ?");
    for (const auto id : blocks) {
        byId.bind(1, id);
        if (!byId.step())
            corrupt();
        takeBlock(byId, stored, storedBound);
    }
    std::vector<Entry> merged;
    merged.reserve(stored.size() + entries.size());
    std::merge(std::make_move_iterator(stored.begin()), std::make_move_iterator(stored.end()), entries.begin(),
               entries.end(), std::back_inserter(merged), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
    writeBlocks(state.id, merged, lengthOf, storedBound);
    state.lastDoc = 0;  // the last block is no longer known
}

void Index::writeBlocks(std::int64_t termId, const std::vector<Entry>& entries,
                        const std::unordered_map<DocId, std::uint32_t>& lengthOf,
                        const std::unordered_map<DocId, std::uint32_t>& storedBound)
{
    auto& insert =
        sql("INSERT INTO ft_blocks(term, last_doc, count, max_count, min_length, docs) VALUES(?, ?, ?, ?, ?, ?)");
    auto& insertPositions = sql("INSERT INTO ft_positions(block, positions) VALUES(?, ?)");
    for (std::size_t start = 0; start < entries.size(); start += BlockSize) {
        const std::size_t end = std::min(entries.size(), start + BlockSize);
        std::uint32_t blockMax = 0, blockMin = UINT32_MAX;
        for (std::size_t i = start; i < end; ++i) {
            const DocId doc = entries[i].doc;
            // A document written earlier counts with its old block's bound.
            const auto known = lengthOf.find(doc);
            const std::uint32_t length = known != lengthOf.end() ? known->second : storedBound.at(doc);
            blockMax = std::max(blockMax, static_cast<std::uint32_t>(entries[i].positions.size()));
            blockMin = std::min(blockMin, length);
        }
        const EncodedBlock bytes = encodeBlock(entries.data() + start, entries.data() + end);
        insert.bind(1, termId)
            .bind(2, std::int64_t{entries[end - 1].doc})
            .bind(3, static_cast<std::int64_t>(end - start))
            .bind(4, std::int64_t{blockMax})
            .bind(5, std::int64_t{blockMin})
            .bindBlob(6, bytes.docs)
            .run();
        insertPositions.bind(1, sqlite3_last_insert_rowid(db_)).bindBlob(2, bytes.positions).run();
    }
}

std::optional<std::vector<std::int64_t>> Index::termsOf(DocId doc, std::uint32_t& nameLength)
{
    if (pendingSet_.count(doc))
        flush();
    auto& st = sql("SELECT name_length, terms FROM ft_docs WHERE id = ?");
    st.bind(1, std::int64_t{doc});
    std::vector<std::int64_t> ids;
    if (!st.step())
        return std::nullopt;
    nameLength = static_cast<std::uint32_t>(st.integer(0));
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
    std::uint32_t nameLength = 0;
    const auto ids = termsOf(doc, nameLength);
    if (!ids)
        return;
    lengths_.clear();
    terms_.clear();
    auto& block = sql(
        "SELECT b.id, b.docs, p.positions, b.min_length FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
        "WHERE b.term = ? AND b.last_doc >= ? ORDER BY b.last_doc LIMIT 1");
    const std::unordered_map<DocId, std::uint32_t> none;
    for (const auto termId : *ids) {
        block.bind(1, termId).bind(2, std::int64_t{doc});
        if (!block.step())
            corrupt();
        std::vector<Entry> entries;
        std::unordered_map<DocId, std::uint32_t> bound;
        takeBlock(block, entries, bound);
        std::erase_if(entries, [&](const Entry& e) { return e.doc == doc; });
        writeBlocks(termId, entries, none, bound);
        auto& left = sql("SELECT 1 FROM ft_blocks WHERE term = ? LIMIT 1");
        left.bind(1, termId);
        const bool some = left.step();
        left.reset();
        if (!some)
            sql("DELETE FROM ft_terms WHERE id = ?").bind(1, termId).run();
    }
    ChunkEdit chunks(sql(LoadChunk));
    const std::int64_t length = chunks.at(doc);
    chunks.at(doc) = 0;
    chunks.save(sql(StoreChunk));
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
        "SELECT b.docs, p.positions FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
        "WHERE b.term = ? AND b.last_doc >= ? ORDER BY b.last_doc LIMIT 1");
    std::vector<DocId> docs;
    std::vector<std::uint32_t> counts;
    std::vector<std::vector<std::uint32_t>> positions;
    for (const auto termId : *ids) {
        term.bind(1, termId);
        block.bind(1, termId).bind(2, std::int64_t{doc});
        if (!term.step() || !block.step() || !decodeDocs(block.blob(0), docs, counts) ||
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
