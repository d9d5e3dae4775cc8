/*
 * Runs the full-text index's reads and writes as SQL on one SQLite connection, each statement
 * compiled once and kept by its text. A writer calls startWrite() first, looks words up with
 * findTerms() and then adds, extends or deletes rows; the transaction around these calls is the
 * caller's. A search goes from words or prefixes to block headers, then fetches the documents,
 * positions and lengths it needs as views into SQLite's current row. Those views hold until the
 * same statement runs again or endSearch() resets it. Missing rows that the index cannot do
 * without are thrown as StoreError.
 */
#include "cvint/fulltext_sqlite.h"

#include "cvint/sqlite_db.h"

#include <sqlite3.h>

namespace cvft {

namespace {

[[noreturn]] void corrupt()
{
    throw cvstore::StoreError("the full-text index is damaged");
}

// The statements of a search, all prepared at once by prepareSearch().
const char* const BlockDocs = "SELECT docs FROM ft_blocks WHERE id = ?";
const char* const BlockPositions = "SELECT positions FROM ft_positions WHERE block = ?";
// Gives the same four columns in the same order as TermBlocks, so that rows() can read both. The
// documents stay out of it: a search can judge a block by its header before it reads more.
const char* const WordBlocks =
    "SELECT b.id, b.last_doc, b.count, b.bounds FROM ft_terms t "
    "JOIN ft_blocks b ON b.term = t.id WHERE t.term = ? ORDER BY b.last_doc";
const char* const TermBlocks =
    "SELECT id, last_doc, count, bounds FROM ft_blocks WHERE term = ? ORDER BY last_doc";
const char* const PrefixWords = "SELECT id FROM ft_terms WHERE term >= ? AND term < ?";
const char* const BeginRead = "BEGIN";
const char* const EndRead = "COMMIT";
const char* const StatsRow = "SELECT docs, words FROM ft_stats WHERE id = 1";
const char* const Version = "PRAGMA data_version";
const char* const LengthRow = "SELECT lengths FROM ft_doc_lengths WHERE chunk = ?";

// Needs the columns in the order id, docs, positions, bounds. The bytes are copied out before the
// reset, which ends the row they lie in; without a row, out stays as it was.
bool takeBlock(Sql& st, StoredBlock& out)
{
    const bool found = st.step();
    if (found) {
        out.id = st.integer(0);
        out.docs.assign(st.blob(1));
        out.positions.assign(st.blob(2));
        out.bounds.assign(st.blob(3));
    }
    st.reset();
    return found;
}

}  // namespace

SqliteTables::SqliteTables(sqlite3* db) : db_(db)
{
    // A search walks a word's blocks; SQLite's default page cache of 2 MiB
    // would read a frequent word's blocks again from the file each time.
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // A connection has one rollback hook, and setting it returns the argument of the one it
    // replaces, not its function. The destructor puts that argument back with onRollback, so an
    // earlier hook must belong to another SqliteTables, and tables sharing a connection must go in
    // reverse order of their making.
    previousHookArg_ = sqlite3_rollback_hook(db, onRollback, this);
}

SqliteTables::~SqliteTables()
{
    sqlite3_rollback_hook(db_, previousHookArg_ ? onRollback : nullptr, previousHookArg_);
}

// SQLite calls this from within the rollback, so whatever rolledBack does must not run statements
// on this connection.
void SqliteTables::onRollback(void* tables)
{
    auto* self = static_cast<SqliteTables*>(tables);
    if (self->rolledBack)
        self->rolledBack();
}

// Equal texts share one statement, so a new run ends the row of the last one, whichever method
// started it. The Sql objects sit behind pointers and stay put when the map grows, which the slots
// of cached() rely on.
Sql& SqliteTables::sql(const char* text)
{
    auto& slot = statements_[text];
    if (!slot)
        slot = std::make_unique<Sql>(db_, text);
    return *slot;
}

// Compiles without running anything; cached() later finds these statements by their text.
void SqliteTables::prepareSearch()
{
    for (const char* text :
         {BlockDocs, BlockPositions, WordBlocks, TermBlocks, PrefixWords, BeginRead, EndRead, StatsRow, Version, LengthRow})
        sql(text);
}

bool SqliteTables::startWrite(std::int64_t docs, std::int64_t words)
{
    // What is known of the words holds while no other connection wrote.
    auto& version = sql(Version);
    // SQLite moves this number when another connection commits, not for this connection's own
    // commits. If successive calls read 7, 7, 8 and 8, they return false, true, false and true:
    // the first has only the initial -1 to compare with.
    const std::int64_t now = version.step() ? version.integer(0) : -1;
    version.reset();
    // The second test keeps a failed read from passing as unchanged, since -1 would equal the
    // initial -1.
    const bool same = now == dataVersion_ && now >= 0;
    dataVersion_ = now;
    // The arguments are added to the totals, so negative ones lower them. As a write, this also
    // takes SQLite's write lock until the transaction ends.
    sql("UPDATE ft_stats SET docs = docs + ?, words = words + ? WHERE id = 1").bind(1, docs).bind(2, words).run();
    return same;
}

void SqliteTables::findTerms(const std::vector<std::string>& words, std::vector<std::optional<TermState>>& out)
{
    out.assign(words.size(), std::nullopt);
    auto& find = sql("SELECT id FROM ft_terms WHERE term = ?");
    // Blocks are ordered by their last document, so the first row in descending order is the tail
    // that a writer may extend.
    auto& last = sql("SELECT id, last_doc, count, bounds FROM ft_blocks WHERE term = ? ORDER BY last_doc DESC LIMIT 1");
    for (std::size_t i = 0; i < words.size(); ++i) {
        find.bind(1, words[i]);
        if (!find.step()) {
            find.reset();
            continue;
        }
        TermState state;
        state.id = find.integer(0);
        find.reset();
        last.bind(1, state.id);
        // A word without blocks keeps the defaults of TermState: tailBlock 0 and a tailCount of
        // BlockSize, which reads as a full block.
        if (last.step()) {
            state.tailBlock = last.integer(0);
            state.lastDoc = static_cast<DocId>(last.integer(1));
            state.tailCount = static_cast<std::size_t>(last.integer(2));
            if (!decodeBounds(last.blob(3), state.tailBounds, state.tailLengths))
                corrupt();
        }
        last.reset();
        out[i] = std::move(state);
    }
}

std::vector<std::int64_t> SqliteTables::addTerms(const std::vector<std::string>& words)
{
    std::vector<std::int64_t> ids;
    auto& insert = sql("INSERT INTO ft_terms(term) VALUES(?)");
    for (const auto& w : words) {
        insert.bind(1, w).run();
        // The last rowid belongs to the connection, so it must be read before the next insert. The
        // ids come out in the order of words.
        ids.push_back(sqlite3_last_insert_rowid(db_));
    }
    return ids;
}

// Removes the word's own row and touches no blocks; hasOtherBlock() tells whether any remain
// besides a given one.
void SqliteTables::deleteTerm(std::int64_t term)
{
    sql("DELETE FROM ft_terms WHERE id = ?").bind(1, term).run();
}

std::string SqliteTables::termText(std::int64_t term)
{
    auto& st = sql("SELECT term FROM ft_terms WHERE id = ?");
    st.bind(1, term);
    if (!st.step())
        corrupt();
    std::string text(st.text(0));
    st.reset();
    return text;
}

// The first block whose last document is at least doc is the one that can hold it. With blocks
// ending at 100, 200 and 300, doc 150 and upTo 250 give the second and third.
std::vector<std::int64_t> SqliteTables::blocksFrom(std::int64_t term, DocId doc, DocId upTo)
{
    auto& range = sql("SELECT id, last_doc FROM ft_blocks WHERE term = ? AND last_doc >= ? ORDER BY last_doc");
    range.bind(1, term).bind(2, std::int64_t{doc});
    std::vector<std::int64_t> blocks;
    while (range.step()) {
        blocks.push_back(range.integer(0));
        // Tested after the push, so the block that reaches upTo is part of the result.
        if (range.integer(1) >= upTo)
            break;
    }
    range.reset();
    return blocks;
}

bool SqliteTables::readBlock(std::int64_t block, StoredBlock& out)
{
    // The join needs both halves of a block: one without its ft_positions row reads as not found.
    auto& st = sql("SELECT b.id, b.docs, p.positions, b.bounds FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
                   "WHERE b.id = ?");
    st.bind(1, block);
    return takeBlock(st, out);
}

bool SqliteTables::blockAt(std::int64_t term, DocId doc, StoredBlock& out)
{
    auto& st = sql("SELECT b.id, b.docs, p.positions, b.bounds FROM ft_blocks b JOIN ft_positions p ON p.block = b.id "
                   "WHERE b.term = ? AND b.last_doc >= ? ORDER BY b.last_doc LIMIT 1");
    st.bind(1, term).bind(2, std::int64_t{doc});
    return takeBlock(st, out);
}

bool SqliteTables::hasOtherBlock(std::int64_t term, std::int64_t except)
{
    auto& left = sql("SELECT 1 FROM ft_blocks WHERE term = ? AND id <> ? LIMIT 1");
    left.bind(1, term).bind(2, except);
    const bool some = left.step();
    left.reset();
    return some;
}

std::int64_t SqliteTables::addBlock(std::int64_t term, DocId last, std::size_t count, std::string_view bounds,
                                    std::string_view docs, std::string_view positions)
{
    // Checked first because the id range below is computed from both term and term + 1.
    if (term <= 0 || term > MaxTermId)
        throw cvstore::StoreError("the full-text index holds as many words as it can");
    // The next id in the word's range: its blocks stay together in the file.
    auto& next = sql("SELECT coalesce(max(id), ?1) + 1 FROM ft_blocks WHERE id >= ?1 AND id < ?2");
    next.bind(1, firstBlockOf(term)).bind(2, firstBlockOf(term + 1));
    if (!next.step())
        throw cvstore::StoreError("the full-text index cannot number a block");
    const std::int64_t id = next.integer(0);
    next.reset();
    if (id >= firstBlockOf(term + 1))
        throw cvstore::StoreError("a word of the full-text index has as many blocks as it can hold");
    sql("INSERT INTO ft_blocks(id, term, last_doc, count, bounds, docs) VALUES(?, ?, ?, ?, ?, ?)")
        .bind(1, id)
        .bind(2, term)
        .bind(3, std::int64_t{last})
        .bind(4, static_cast<std::int64_t>(count))
        .bindBlob(5, bounds)
        .bindBlob(6, docs)
        .run();
    // Keyed by the same id as the block's row; readBlock() and blockAt() find the block only when
    // both rows exist.
    sql("INSERT INTO ft_positions(block, positions) VALUES(?, ?)").bind(1, id).bindBlob(2, positions).run();
    return id;
}

void SqliteTables::extendBlock(std::int64_t block, DocId last, std::size_t added, std::string_view bounds,
                               std::string_view docs, bool replaceDocs, std::string_view positions)
{
    // Both texts take their values in the same order, so one chain of binds serves either. The
    // count grows by added (40 and 3 make 43), while last_doc and bounds are overwritten and must
    // describe the whole extended block.
    sql(replaceDocs ? "UPDATE ft_blocks SET last_doc = ?, count = count + ?, bounds = ?, docs = ? WHERE id = ?"
                    : "UPDATE ft_blocks SET last_doc = ?, count = count + ?, bounds = ?, docs = docs || ? WHERE id = ?")
        .bind(1, std::int64_t{last})
        .bind(2, static_cast<std::int64_t>(added))
        .bindBlob(3, bounds)
        .bindBlob(4, docs)
        .bind(5, block)
        .run();
    sql("UPDATE ft_positions SET positions = positions || ? WHERE block = ?").bindBlob(1, positions).bind(2, block).run();
}

// Both rows must go, or the positions would stay behind under an id that addBlock() may give out
// again.
void SqliteTables::deleteBlock(std::int64_t block)
{
    sql("DELETE FROM ft_blocks WHERE id = ?").bind(1, block).run();
    sql("DELETE FROM ft_positions WHERE block = ?").bind(1, block).run();
}

void SqliteTables::readLengthRows(const std::vector<std::int64_t>& chunks, std::vector<std::string>& rows)
{
    auto& read = sql(LengthRow);
    rows.clear();
    for (const auto chunk : chunks) {
        read.bind(1, chunk);
        // Adds an empty string for a missing row, which keeps rows[i] matched to chunks[i].
        rows.emplace_back(read.step() ? read.blob(0) : std::string_view());
        read.reset();
    }
}

void SqliteTables::writeLengthRows(const std::vector<std::int64_t>& chunks, const std::vector<std::string>& rows)
{
    // Replaces a chunk's row whole, so the caller passes the complete lengths, with one entry in
    // rows for each chunk.
    auto& write = sql("INSERT OR REPLACE INTO ft_doc_lengths(chunk, lengths) VALUES(?, ?)");
    for (std::size_t i = 0; i < chunks.size(); ++i)
        write.bind(1, chunks[i]).bindBlob(2, rows[i]).run();
}

void SqliteTables::addDocs(const std::vector<DocRow>& rows)
{
    auto& addDoc = sql("INSERT INTO ft_docs(id, name_length, length, terms) VALUES(?, ?, ?, ?)");
    for (const auto& d : rows)
        addDoc.bind(1, std::int64_t{d.doc})
            .bind(2, std::int64_t{d.nameLength})
            .bind(3, std::int64_t{d.length})
            .bindBlob(4, d.terms)
            .run();
}

// On a missing document, out is left unchanged. The columns come in another order than in
// addDocs(): terms before length.
bool SqliteTables::readDoc(DocId doc, DocRow& out)
{
    auto& st = sql("SELECT name_length, terms, length FROM ft_docs WHERE id = ?");
    st.bind(1, std::int64_t{doc});
    const bool found = st.step();
    if (found) {
        out.doc = doc;
        out.nameLength = static_cast<std::uint32_t>(st.integer(0));
        out.terms.assign(st.blob(1));
        out.length = static_cast<std::uint32_t>(st.integer(2));
    }
    st.reset();
    return found;
}

// Leaves the totals in ft_stats alone; those change through startWrite().
void SqliteTables::deleteDoc(DocId doc)
{
    sql("DELETE FROM ft_docs WHERE id = ?").bind(1, std::int64_t{doc}).run();
}

// The words and prefixes go unused, as there is nothing to fetch ahead when reads are in place.
std::optional<Tables::Stats> SqliteTables::startSearch(const std::vector<std::string>&,
                                                       const std::vector<std::pair<std::string, std::string>>&)
{
    Stats out;
    auto& version = sql(Version);
    out.version = version.step() ? version.integer(0) : -1;
    version.reset();
    auto& stats = sql(StatsRow);
    stats.reset();
    if (!stats.step())
        return std::nullopt;
    out.docs = static_cast<double>(stats.integer(0));
    out.words = static_cast<double>(stats.integer(1));
    stats.reset();
    return out;
}

// Ends the views handed out by docs(), positions() and lengthRow(). A SELECT left on a row would
// also keep SQLite's read transaction open.
void SqliteTables::endSearch()
{
    // Their last rows were read in place.
    for (Sql* st : {blockDocs_, blockPositions_, lengthRow_})
        if (st)
            st->reset();
}

bool SqliteTables::beginRead()
{
    // With autocommit off a transaction is already open, and SQLite refuses a BEGIN inside it. The
    // caller then gets false and must not call endRead(), which would commit that outer
    // transaction.
    if (!sqlite3_get_autocommit(db_))
        return false;
    sql(BeginRead).run();
    return true;
}

void SqliteTables::endRead() noexcept
{
    // Comes before the COMMIT, since unfinished reads would hold the read lock beyond it.
    endSearch();
    try {
        sql(EndRead).run();
    } catch (const cvstore::StoreError&) {
        // Ending a read transaction cannot fail in a way that loses anything;
        // one left open would end with the connection's next write.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// The bounds passed to row are valid only during that call. The callback must not start another
// walk of the same kind, which would run this very statement again.
void SqliteTables::rows(Sql& st, const BlockRow& row)
{
    while (st.step())
        row(st.integer(0), st.integer(1), st.integer(2), st.blob(3));
    st.reset();
}

void SqliteTables::wordBlocks(const std::string& word, const BlockRow& row)
{
    auto& st = cached(wordBlocks_, WordBlocks);
    st.bind(1, word);
    rows(st, row);
}

void SqliteTables::termBlocks(std::int64_t term, const BlockRow& row)
{
    auto& st = cached(termBlocks_, TermBlocks);
    st.bind(1, term);
    rows(st, row);
}

// Appends to out without clearing it, so several prefixes can gather in one list. The range from
// "car" to "cas" takes in "card" but not "cas".
void SqliteTables::prefixTerms(const std::string& from, const std::string& to, std::vector<std::int64_t>& out)
{
    auto& range = sql(PrefixWords);
    range.bind(1, from).bind(2, to);
    while (range.step())
        out.push_back(range.integer(0));
    range.reset();
}

// Spares each read the string and hash look-up that sql() makes from the text.
Sql& SqliteTables::cached(Sql*& slot, const char* text)
{
    // A search reads many blocks: each read finds its statement at once.
    if (!slot)
        slot = &sql(text);
    return *slot;
}

// Leaves the statement on its row, because the returned view points into it. Documents and
// positions use separate slots, so one view of each can be held at a time.
std::string_view SqliteTables::blockPart(Sql*& slot, const char* text, std::int64_t block)
{
    Sql& st = cached(slot, text);
    st.bind(1, block);
    if (!st.step())
        corrupt();
    return st.blob(0);
}

std::optional<std::string_view> SqliteTables::docs(std::int64_t block)
{
    return blockPart(blockDocs_, BlockDocs, block);
}

std::optional<std::string_view> SqliteTables::positions(std::int64_t block)
{
    return blockPart(blockPositions_, BlockPositions, block);
}

// A missing row gives an empty view rather than an error. readLengthRows() runs the same
// statement, so calling it ends a view from here.
std::optional<std::string_view> SqliteTables::lengthRow(std::int64_t chunk)
{
    Sql& st = cached(lengthRow_, LengthRow);
    st.bind(1, chunk);
    return st.step() ? st.blob(0) : std::string_view();
}

}  // namespace cvft
