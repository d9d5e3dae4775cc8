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
    auto& lengths = chunks_[chunk];
    if (lengths.empty()) {
        load.bind(1, std::int64_t{chunk});
        lengths = load.step() ? chunkFromBytes(load.blob(0)) : std::vector<std::uint32_t>(LengthsPerChunk, 0);
        load.reset();
    }
    return lengths[doc % LengthsPerChunk];
}

Index::Index(sqlite3* db) : db_(db) {}

Index::~Index() = default;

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
    std::vector<std::pair<std::string, std::uint32_t>> words;
    auto take = [&](std::string_view word, std::uint32_t position) { words.emplace_back(word, position); };
    const std::uint32_t nameLength = forEachWord(name, 0, take);
    const std::uint32_t end = forEachWord(body, nameLength + 1, take);
    std::sort(words.begin(), words.end());
    PendingDoc pending{doc, nameLength, end - 1, {}};
    for (std::size_t i = 0; i < words.size();) {
        Entry entry{doc, {}};
        std::size_t j = i;
        for (; j < words.size() && words[j].first == words[i].first; ++j)
            entry.positions.push_back(words[j].second);
        auto [slot, added] = slotOf_.try_emplace(words[i].first, static_cast<std::uint32_t>(pendingTerms_.size()));
        if (added)
            pendingTerms_.push_back(PendingTerm{words[i].first, {}});
        pendingTerms_[slot->second].entries.push_back(std::move(entry));
        pending.slots.push_back(slot->second);
        i = j;
    }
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
}

void Index::writeTerm(PendingTerm& term, const std::unordered_map<DocId, std::uint32_t>& lengthOf,
                      std::int64_t& termId)
{
    auto& entries = term.entries;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
    auto& find = sql("SELECT id, max_count, min_length FROM ft_terms WHERE term = ?");
    find.bind(1, term.term);
    std::vector<Entry> stored;
    std::unordered_map<DocId, std::uint32_t> storedBound;
    std::uint32_t maxCount = 0, minLength = UINT32_MAX;
    if (find.step()) {
        termId = find.integer(0);
        maxCount = static_cast<std::uint32_t>(find.integer(1));
        minLength = static_cast<std::uint32_t>(find.integer(2));
        find.reset();
        // The blocks the new documents fall into; past the last one, its
        // last block when that has room.
        auto& range = sql("SELECT id, last_doc FROM ft_blocks WHERE term = ? AND last_doc >= ? ORDER BY last_doc");
        range.bind(1, termId).bind(2, std::int64_t{entries.front().doc});
        std::vector<std::int64_t> blocks;
        while (range.step()) {
            blocks.push_back(range.integer(0));
            if (range.integer(1) >= entries.back().doc)
                break;
        }
        range.reset();
        auto& byId = sql("SELECT id, docs, positions, min_length FROM ft_blocks WHERE id = ?");
        for (const auto id : blocks) {
            byId.bind(1, id);
            if (!byId.step())
                corrupt();
            takeBlock(byId, stored, storedBound);
        }
        if (blocks.empty()) {
            auto& last = sql("SELECT id, docs, positions, min_length FROM ft_blocks WHERE term = ? ORDER BY last_doc DESC LIMIT 1");
            last.bind(1, termId);
            if (last.step()) {
                const char* p = last.blob(1).data();
                std::uint64_t count = 0;
                if (getVarint(p, p + last.blob(1).size(), count) && count < BlockSize)
                    takeBlock(last, stored, storedBound);
                else
                    last.reset();
            }
        }
    } else {
        find.reset();
        sql("INSERT INTO ft_terms(term, docs, max_count, min_length) VALUES(?, 0, 0, 0)").bind(1, term.term).run();
        termId = sqlite3_last_insert_rowid(db_);
    }
    const std::size_t added = entries.size();
    if (!stored.empty()) {
        std::vector<Entry> merged;
        merged.reserve(stored.size() + entries.size());
        std::merge(std::make_move_iterator(stored.begin()), std::make_move_iterator(stored.end()),
                   std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()),
                   std::back_inserter(merged), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
        entries = std::move(merged);
    }
    writeBlocks(termId, entries, lengthOf, storedBound, maxCount, minLength);
    sql("UPDATE ft_terms SET docs = docs + ?, max_count = ?, min_length = ? WHERE id = ?")
        .bind(1, static_cast<std::int64_t>(added))
        .bind(2, std::int64_t{maxCount})
        .bind(3, std::int64_t{minLength})
        .bind(4, termId)
        .run();
}

void Index::writeBlocks(std::int64_t termId, const std::vector<Entry>& entries,
                        const std::unordered_map<DocId, std::uint32_t>& lengthOf,
                        const std::unordered_map<DocId, std::uint32_t>& storedBound, std::uint32_t& maxCount,
                        std::uint32_t& minLength)
{
    auto& insert = sql(
        "INSERT INTO ft_blocks(term, last_doc, max_count, min_length, docs, positions) VALUES(?, ?, ?, ?, ?, ?)");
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
            .bind(3, std::int64_t{blockMax})
            .bind(4, std::int64_t{blockMin})
            .bindBlob(5, bytes.docs)
            .bindBlob(6, bytes.positions)
            .run();
        maxCount = std::max(maxCount, blockMax);
        minLength = std::min(minLength, blockMin);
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
    auto& block = sql("SELECT id, docs, positions, min_length FROM ft_blocks WHERE term = ? AND last_doc >= ? ORDER BY last_doc LIMIT 1");
    const std::unordered_map<DocId, std::uint32_t> none;
    for (const auto termId : *ids) {
        block.bind(1, termId).bind(2, std::int64_t{doc});
        if (!block.step())
            corrupt();
        std::vector<Entry> entries;
        std::unordered_map<DocId, std::uint32_t> bound;
        takeBlock(block, entries, bound);
        std::erase_if(entries, [&](const Entry& e) { return e.doc == doc; });
        std::uint32_t maxCount = 0, minLength = UINT32_MAX;
        writeBlocks(termId, entries, none, bound, maxCount, minLength);
        // The word's bounds may stay above what is left: a bound only needs to hold.
        sql("UPDATE ft_terms SET docs = docs - 1 WHERE id = ?").bind(1, termId).run();
        sql("DELETE FROM ft_terms WHERE id = ? AND docs <= 0").bind(1, termId).run();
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
    auto& block = sql("SELECT docs, positions FROM ft_blocks WHERE term = ? AND last_doc >= ? ORDER BY last_doc LIMIT 1");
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
