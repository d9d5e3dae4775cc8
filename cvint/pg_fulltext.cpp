/*
 * Stores a full-text index in PostgreSQL and serves it to writers and searches over one
 * connection. A write begins with startWrite, which locks the single ft_stats row. Block, document
 * and term changes then collect in memory until finishWrite sends them as array statements. The
 * caller needs one transaction open over both calls, since the lock and the writer's id last no
 * longer than that. A search begins with startSearch, which loads word and block headers, then
 * reads from caches that note what they lack. fetchWanted gets all of that in one round trip and
 * reports whether the index has changed since the headers were read.
 */
#include "cvint/pg_fulltext.h"

#include <algorithm>

namespace cvpgft {

using cvpg::Param;
using cvpg::Result;

// Words in byte order, as the search's prefix ranges take them. Block ids
// come from the sequence in ranges of BlockIds, so that a writer numbers
// its new blocks without asking, and writes them all in one statement.
// A word's last block grows with every flush: its rows leave room on their
// pages and no index covers what changes, so that the update stays on the
// page (HOT), and its bytes stay in the row, uncompressed, up to a page.
const char* const schema = R"(
CREATE TABLE ft_terms(id bigserial PRIMARY KEY, term text COLLATE "C" NOT NULL UNIQUE);
CREATE SEQUENCE ft_block_ids INCREMENT BY 1024;
CREATE TABLE ft_blocks(
  id bigint PRIMARY KEY, term bigint NOT NULL, last_doc bigint NOT NULL, count integer NOT NULL,
  bounds bytea NOT NULL, docs bytea NOT NULL) WITH (fillfactor = 60, toast_tuple_target = 8160);
ALTER TABLE ft_blocks ALTER COLUMN docs SET STORAGE EXTERNAL;
CREATE INDEX ft_blocks_by_term ON ft_blocks(term);
CREATE TABLE ft_positions(block bigint PRIMARY KEY, positions bytea NOT NULL)
  WITH (fillfactor = 50, toast_tuple_target = 8160);
ALTER TABLE ft_positions ALTER COLUMN positions SET STORAGE EXTERNAL;
CREATE TABLE ft_docs(id bigint PRIMARY KEY, name_length integer NOT NULL, length integer NOT NULL, terms bytea NOT NULL);
CREATE TABLE ft_doc_lengths(chunk bigint PRIMARY KEY, lengths bytea NOT NULL);
CREATE TABLE ft_stats(
  id integer PRIMARY KEY CHECK(id = 1), docs bigint NOT NULL, words bigint NOT NULL,
  generation bigint NOT NULL, writer bigint NOT NULL, previous bigint NOT NULL);
INSERT INTO ft_stats VALUES(1, 0, 0, 0, 0, 0);
CREATE FUNCTION ft_headers(w_words text[], w_los text[], w_his text[], w_small integer)
RETURNS TABLE(o_kind integer, o_term text, o_a bigint, o_b bigint, o_c bigint, o_d bigint, o_bounds bytea, o_docs bytea)
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan AS $$
DECLARE w text; i integer;
BEGIN
  RETURN QUERY SELECT 0, ''::text, s.generation, s.docs, s.words, s.writer, NULL::bytea, NULL::bytea
    FROM ft_stats s WHERE s.id = 1;
  FOREACH w IN ARRAY w_words LOOP
    RETURN QUERY SELECT 1, t.term::text, t.id, b.id, b.last_doc, b.count::bigint, b.bounds,
        CASE WHEN count(*) OVER () <= w_small THEN b.docs END
      FROM ft_terms t JOIN ft_blocks b ON b.term = t.id WHERE t.term = w ORDER BY b.last_doc;
  END LOOP;
  FOR i IN 1 .. coalesce(array_length(w_los, 1), 0) LOOP
    RETURN QUERY SELECT 1, t.term::text, t.id, b.id, b.last_doc, b.count::bigint, b.bounds,
        CASE WHEN count(*) OVER (PARTITION BY t.id) <= w_small THEN b.docs END
      FROM ft_terms t JOIN ft_blocks b ON b.term = t.id WHERE t.term >= w_los[i] AND t.term < w_his[i]
      ORDER BY t.term, b.last_doc;
  END LOOP;
END $$;
CREATE FUNCTION ft_fetch(w_blocks bigint[], w_positions bigint[], w_chunks bigint[], w_profiles bigint[])
RETURNS TABLE(o_kind integer, o_key bigint, o_bytes bytea)
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  RETURN QUERY SELECT 0, b.id, b.docs FROM ft_blocks b WHERE b.id = ANY(w_blocks);
  RETURN QUERY SELECT 1, p.block, p.positions FROM ft_positions p WHERE p.block = ANY(w_positions);
  RETURN QUERY SELECT 2, l.chunk, l.lengths FROM ft_doc_lengths l WHERE l.chunk = ANY(w_chunks);
  RETURN QUERY SELECT 3, p.id, int8send(p.dataset_id) FROM profiles p WHERE p.id = ANY(w_profiles);
  RETURN QUERY SELECT 4, s.generation, int8send(s.writer) FROM ft_stats s WHERE s.id = 1;
END $$;
CREATE FUNCTION ft_extend(w_ids bigint[], w_lasts bigint[], w_added integer[], w_replace integer[],
  w_bounds bytea[], w_docs bytea[], w_positions bytea[]) RETURNS void
LANGUAGE plpgsql SET enable_seqscan = off SET enable_hashjoin = off SET enable_mergejoin = off AS $$
BEGIN
  UPDATE ft_positions p SET positions = p.positions || v.positions
    FROM unnest(w_ids, w_positions) AS v(id, positions) WHERE p.block = v.id;
  UPDATE ft_blocks b SET last_doc = v.last_doc, count = b.count + v.added, bounds = v.bounds,
      docs = CASE WHEN v.replace = 1 THEN v.docs ELSE b.docs || v.docs END
    FROM unnest(w_ids, w_lasts, w_added, w_replace, w_bounds, w_docs) AS v(id, last_doc, added, replace, bounds, docs)
    WHERE b.id = v.id;
END $$;
CREATE FUNCTION ft_delete_blocks(w_ids bigint[]) RETURNS void
LANGUAGE plpgsql SET enable_seqscan = off AS $$
BEGIN
  DELETE FROM ft_positions WHERE block = ANY(w_ids);
  DELETE FROM ft_blocks WHERE id = ANY(w_ids);
END $$;
CREATE FUNCTION ft_hits(w_ids bigint[])
RETURNS TABLE(o_dataset text, o_number integer, o_name text, o_id bigint)
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  RETURN QUERY SELECT d.name, p.number, p.name, p.id FROM profiles p JOIN datasets d ON d.id = p.dataset_id
    WHERE p.id = ANY(w_ids);
END $$;
)";

namespace {

// Must equal the INCREMENT BY of ft_block_ids in the schema. With a larger value here, two
// writers' ranges would overlap and their inserts would collide on the primary key.
constexpr std::int64_t BlockIds = 1024;
// Words with at most this many blocks come with their documents.
constexpr int SmallWord = 2;
// What a connection keeps of what searches read.
constexpr std::size_t CacheBytes = 64u << 20;
// Counted in entries, not bytes: 1,048,576 documents. datasets_ has this limit of its own and
// takes no part in CacheBytes.
constexpr std::size_t KeptDatasets = 1u << 20;

// Raised where a row that the index's own rules promise is absent or cannot be decoded. Being
// noreturn, it lets callers go on as if the check had passed.
[[noreturn]] void damaged()
{
    throw cvstore::StoreError("the full-text index is damaged");
}

// The right-hand sides of an UPDATE see the old row, so previous receives the writer before this
// one even though writer is set in the same statement. RETURNING then gives both: the last
// committed writer's transaction id and this transaction's own.
const char* const StartWrite =
    "UPDATE ft_stats SET docs = docs + $1, words = words + $2, generation = generation + 1, previous = writer, "
    "writer = txid_current() WHERE id = 1 RETURNING previous, writer";

// One row for each word found, with its tail block, the one of highest last_doc. The LEFT JOIN
// keeps a term that has no block, with nulls in the block columns. The document bytes come along
// only while the block's count is below $2, and are null otherwise.
const char* const FindTerms =
    "SELECT t.term, t.id, b.id, b.last_doc, b.count, b.bounds, CASE WHEN b.count < $2 THEN b.docs END "
    "FROM ft_terms t LEFT JOIN LATERAL (SELECT * FROM ft_blocks b WHERE b.term = t.id ORDER BY b.last_doc DESC "
    "LIMIT 1) b ON true WHERE t.term = ANY($1::text[])";

// Planned once a connection: the functions' plans stay with it.
const char* const Headers = "SELECT * FROM ft_headers($1::text[], $2::text[], $3::text[], $4::integer)";
// Rows come back in no set order and ids without a profile give none, so a caller matches them by
// the returned id.
const char* const HitProfiles = "SELECT * FROM ft_hits($1::bigint[])";
// The function is STABLE, so its five queries share the snapshot of the calling statement. The
// generation and writer it returns therefore belong to the very bytes returned with them, which
// fetchWanted relies on.
const char* const Fetch = "SELECT * FROM ft_fetch($1::bigint[], $2::bigint[], $3::bigint[], $4::bigint[])";

// Chunks without a row are missing from the result, and the order is open, so readers match by
// chunk.
const char* const ReadLengths = "SELECT chunk, lengths FROM ft_doc_lengths WHERE chunk = ANY($1::bigint[])";
const char* const ReadDocs = "SELECT id, docs FROM ft_blocks WHERE id = ANY($1::bigint[])";

// Ends in a space because callers append their WHERE clause. The column order is the one takeBlock
// reads by number; change both together.
const char* const WholeBlock =
    "SELECT b.id, b.docs, p.positions, b.bounds FROM ft_blocks b JOIN ft_positions p ON p.block = b.id ";

}  // namespace

// Stands outside the unnamed namespace so that a caller runs the same statement text that
// prepareSearch has already run on the connection.
const char* const hitProfiles = HitProfiles;

namespace {

// The views point into items, which must stay alive and unchanged while they are in use.
std::vector<std::string_view> views(const std::vector<std::string>& items)
{
    return {items.begin(), items.end()};
}

// Takes the first row only, in WholeBlock's column order. With no row it returns false and leaves
// out as it was.
bool takeBlock(const Result& r, cvft::StoredBlock& out)
{
    if (!r.rows())
        return false;
    out.id = r.integer(0, 0);
    out.docs.assign(r.bytes(0, 1));
    out.positions.assign(r.bytes(0, 2));
    out.bounds.assign(r.bytes(0, 3));
    return true;
}

// Decodes what int8send wrote, since ft_fetch has only a bytea column for such numbers. Six zero
// bytes followed by 01 02 give 1 * 256 + 2 = 258. Without the cast to unsigned char, a byte such
// as FF could be sign-extended and overwrite the higher bits.
std::int64_t bigEndian(std::string_view bytes)
{
    if (bytes.size() != 8)
        damaged();
    std::uint64_t v = 0;
    for (const char c : bytes)
        v = v << 8 | static_cast<unsigned char>(c);
    return static_cast<std::int64_t>(v);
}

}  // namespace

PgTables::PgTables(cvpg::Connection& db) : db_(db) {}

// ---- writing

bool PgTables::startWrite(std::int64_t docs, std::int64_t words)
{
    // The row lock orders the writers; after waiting, the row is the last
    // committed writer's, so what this writer knew holds only if it is
    // its own (a transaction of its own that was rolled back is not).
    dropWrites();  // what a failed change held back
    const auto r = db_.exec(StartWrite, {docs, words}, true);
    if (!r.rows())
        damaged();
    // True only if nobody else has committed a write since this object's own last one. With
    // lastWriter_ 700, a previous of 700 gives true. 705 means another writer came between, and
    // 690 that transaction 700 was rolled back; both give false, and the caller must drop what it
    // remembers of the index.
    const bool same = r.integer(0, 0) == lastWriter_;
    lastWriter_ = r.integer(0, 1);
    writerDocs_.clear();
    return same;
}

// Sends everything held back since startWrite, one statement for each kind of change, and skips
// kinds with nothing to do. New blocks go in before the extensions, so that a block added and
// extended in the same write exists when ft_extend updates it.
void PgTables::finishWrite()
{
    // Taken first: a failed statement must not leave them for the next.
    const auto blocks = std::move(newBlocks_);
    const auto extensions = std::move(extensions_);
    const auto deletedBlocks = std::move(deletedBlocks_), deletedTerms = std::move(deletedTerms_),
               deletedDocs = std::move(deletedDocs_);
    const auto docs = std::move(newDocs_);
    // Also empties writerDocs_, whose bytes the statements below make out of date.
    dropWrites();
    if (!deletedBlocks.empty())
        db_.exec("SELECT ft_delete_blocks($1::bigint[])", {Param::int8Array(deletedBlocks)});
    if (!blocks.empty()) {
        std::vector<std::int64_t> ids, terms, lasts;
        std::vector<std::int32_t> counts;
        // Views into blocks, which therefore has to outlive the statement; the bytes are not
        // copied here.
        std::vector<std::string_view> bounds, bytes, positions;
        for (const auto& b : blocks) {
            ids.push_back(b.id);
            terms.push_back(b.term);
            lasts.push_back(b.last);
            counts.push_back(static_cast<std::int32_t>(b.count));
            bounds.push_back(b.bounds);
            bytes.push_back(b.docs);
            positions.push_back(b.positions);
        }
        // Both tables are filled by one statement from the same input. The insert in p runs to its
        // end although the main query never refers to it, as PostgreSQL does for every
        // data-modifying WITH part. The seven arrays must be of equal length, because unnest pads
        // shorter ones with nulls.
        db_.exec("WITH v AS (SELECT * FROM unnest($1::bigint[], $2::bigint[], $3::bigint[], $4::int[], $5::bytea[], "
                 "$6::bytea[], $7::bytea[]) AS u(id, term, last_doc, count, bounds, docs, positions)), "
                 "p AS (INSERT INTO ft_positions(block, positions) SELECT id, positions FROM v) "
                 "INSERT INTO ft_blocks(id, term, last_doc, count, bounds, docs) "
                 "SELECT id, term, last_doc, count, bounds, docs FROM v",
                 {Param::int8Array(ids), Param::int8Array(terms), Param::int8Array(lasts), Param::int4Array(counts),
                  Param::array(17, bounds), Param::array(17, bytes), Param::array(17, positions)});
    }
    // Each block may appear here once: an UPDATE ... FROM with two source rows for one target row
    // applies just one of them.
    if (!extensions.empty()) {
        std::vector<std::int64_t> ids, lasts;
        std::vector<std::int32_t> added, replace;
        std::vector<std::string_view> bounds, bytes, positions;
        for (const auto& e : extensions) {
            ids.push_back(e.id);
            lasts.push_back(e.last);
            // The number of new entries, not the new total: ft_extend adds it, so a block of 100
            // extended by 3 ends at 103. Positions are appended too, whereas bounds and last_doc
            // are overwritten.
            added.push_back(static_cast<std::int32_t>(e.added));
            // ft_extend compares this with 1: then docs replaces the stored bytes, otherwise it is
            // appended to them.
            replace.push_back(e.replace ? 1 : 0);
            bounds.push_back(e.bounds);
            bytes.push_back(e.docs);
            positions.push_back(e.positions);
        }
        // Row by row through the keys: a plan that reads the whole tables
        // would grow with the index.
        db_.exec("SELECT ft_extend($1::bigint[], $2::bigint[], $3::int[], $4::int[], $5::bytea[], $6::bytea[], "
                 "$7::bytea[])",
                 {Param::int8Array(ids), Param::int8Array(lasts), Param::int4Array(added), Param::int4Array(replace),
                  Param::array(17, bounds), Param::array(17, bytes), Param::array(17, positions)});
    }
    if (!docs.empty()) {
        std::vector<std::int64_t> ids;
        std::vector<std::int32_t> names, lengths;
        std::vector<std::string_view> terms;
        for (const auto& d : docs) {
            ids.push_back(d.doc);
            names.push_back(static_cast<std::int32_t>(d.nameLength));
            lengths.push_back(static_cast<std::int32_t>(d.length));
            terms.push_back(d.terms);
        }
        // SELECT * relies on the arrays standing in the order of the column list. A document id
        // that already has a row makes the whole statement fail.
        db_.exec("INSERT INTO ft_docs(id, name_length, length, terms) "
                 "SELECT * FROM unnest($1::bigint[], $2::int[], $3::int[], $4::bytea[])",
                 {Param::int8Array(ids), Param::int4Array(names), Param::int4Array(lengths), Param::array(17, terms)});
    }
    if (!deletedDocs.empty())
        db_.exec("DELETE FROM ft_docs WHERE id = ANY($1::bigint[])", {Param::int8Array(deletedDocs)});
    if (!deletedTerms.empty())
        db_.exec("DELETE FROM ft_terms WHERE id = ANY($1::bigint[])", {Param::int8Array(deletedTerms)});
}

// Forgets the pending changes without touching the database. startWrite calls it so that leftovers
// of a write that failed before finishWrite do not slip into the next one.
void PgTables::dropWrites()
{
    newBlocks_.clear();
    extensions_.clear();
    deletedBlocks_.clear();
    deletedTerms_.clear();
    newDocs_.clear();
    deletedDocs_.clear();
    writerDocs_.clear();
}

// Fills out in step with words; a word not in the index stays nullopt. Words should be distinct,
// because only the first position of a repeated word is filled.
void PgTables::findTerms(const std::vector<std::string>& words, std::vector<std::optional<cvft::TermState>>& out)
{
    out.assign(words.size(), std::nullopt);
    if (words.empty())
        return;
    const auto r = db_.exec(FindTerms,
                            {Param(cvpg::textArray(words)), Param(static_cast<std::int64_t>(cvft::InlineLengths))},
                            true);
    // Keys are views into words, which does not change during the call.
    std::unordered_map<std::string_view, std::size_t> at;
    for (std::size_t i = 0; i < words.size(); ++i)
        at.emplace(words[i], i);
    for (int i = 0; i < r.rows(); ++i) {
        const auto it = at.find(r.bytes(i, 0));
        if (it == at.end())
            continue;
        cvft::TermState state;
        state.id = r.integer(i, 1);
        // Null when the term exists but has no block; the state then carries just the id.
        if (!r.isNull(i, 2)) {
            state.tailBlock = r.integer(i, 2);
            state.lastDoc = static_cast<cvft::DocId>(r.integer(i, 3));
            state.tailCount = static_cast<std::size_t>(r.integer(i, 4));
            if (!cvft::decodeBounds(r.bytes(i, 5), state.tailBounds, state.tailLengths))
                damaged();
            // Keeps a small tail's documents so that docs() can hand them to the writer without
            // another query.
            if (!r.isNull(i, 6))
                writerDocs_[state.tailBlock] = std::string(r.bytes(i, 6));
        }
        out[it->second] = std::move(state);
    }
}

// Inserts at once, unlike the block changes, because the caller needs the ids. The words must be
// new and distinct, or the UNIQUE constraint fails the statement and with it the transaction.
std::vector<std::int64_t> PgTables::addTerms(const std::vector<std::string>& words)
{
    if (words.empty())
        return {};
    const auto r = db_.exec("INSERT INTO ft_terms(term) SELECT unnest($1::text[]) RETURNING term, id",
                            {Param(cvpg::textArray(words))}, true);
    // Ids are matched by word, as the order of RETURNING rows is not something to rely on. The
    // result follows the order of words.
    std::unordered_map<std::string, std::int64_t> ids;
    for (int i = 0; i < r.rows(); ++i)
        ids.emplace(r.bytes(i, 0), r.integer(i, 1));
    std::vector<std::int64_t> out;
    for (const auto& w : words) {
        const auto it = ids.find(w);
        if (it == ids.end())
            damaged();
        out.push_back(it->second);
    }
    return out;
}

// Held until finishWrite, where terms go last, so termText still finds the word until then.
void PgTables::deleteTerm(std::int64_t term)
{
    deletedTerms_.push_back(term);
}

// Queries on every call. A term id without a row counts as damage, since ids come from the index
// itself.
std::string PgTables::termText(std::int64_t term)
{
    const auto r = db_.exec("SELECT term FROM ft_terms WHERE id = $1", {term});
    if (!r.rows())
        damaged();
    return r.text(0, 0);
}

// Reads ahead in one query what docs() would otherwise fetch block by block. Blocks already in
// writerDocs_ are left out. One that has no row is passed over here and reported when docs() asks
// for it.
void PgTables::prefetchDocs(const std::vector<std::int64_t>& blocks)
{
    std::vector<std::int64_t> missing;
    for (const auto b : blocks)
        if (!writerDocs_.count(b))
            missing.push_back(b);
    if (missing.empty())
        return;
    const auto r = db_.exec(ReadDocs, {Param::int8Array(missing)}, true);
    for (int i = 0; i < r.rows(); ++i)
        writerDocs_[r.integer(i, 0)] = std::string(r.bytes(i, 1));
}

// Blocks whose last_doc is 10, 20, 30 and 40, with doc 15 and upTo 25, give those ending at 20 and
// 30: 30 is the first to reach 25. If no block reaches upTo, the limit becomes infinity and all
// from doc on are returned. Blocks still held in newBlocks_ are not seen.
std::vector<std::int64_t> PgTables::blocksFrom(std::int64_t term, cvft::DocId doc, cvft::DocId upTo)
{
    // Up to the first block that reaches upTo, and that one.
    const auto r = db_.exec(
        "SELECT id FROM ft_blocks WHERE term = $1 AND last_doc >= $2 AND last_doc <= coalesce("
        "(SELECT min(last_doc) FROM ft_blocks WHERE term = $1 AND last_doc >= $3), 'Infinity'::float8) "
        "ORDER BY last_doc",
        {term, std::int64_t{doc}, std::int64_t{upTo}}, true);
    std::vector<std::int64_t> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(r.integer(i, 0));
    return out;
}

bool PgTables::readBlock(std::int64_t block, cvft::StoredBlock& out)
{
    return takeBlock(db_.exec(std::string(WholeBlock) + "WHERE b.id = $1", {block}, true), out);
}

// Finds the block that would hold doc: the first whose last_doc is not below it. That doc itself
// is in the block is not certain. False means doc lies beyond the term's last stored block.
bool PgTables::blockAt(std::int64_t term, cvft::DocId doc, cvft::StoredBlock& out)
{
    return takeBlock(db_.exec(std::string(WholeBlock) + "WHERE b.term = $1 AND b.last_doc >= $2 "
                                                        "ORDER BY b.last_doc LIMIT 1",
                              {term, std::int64_t{doc}}, true),
                     out);
}

// Looks at stored rows only; blocks waiting to be added or deleted make no difference until
// finishWrite.
bool PgTables::hasOtherBlock(std::int64_t term, std::int64_t except)
{
    return db_.exec("SELECT 1 FROM ft_blocks WHERE term = $1 AND id <> $2 LIMIT 1", {term, except}).rows() > 0;
}

// One nextval reserves BlockIds ids, beginning with the value returned: 1 gives 1 to 1024, and the
// next call to the sequence at the earliest 1025. A rollback does not undo nextval, so what is
// left of a range stays usable in later transactions; unused ids merely leave gaps.
std::int64_t PgTables::newBlockId()
{
    if (blocksLeft_ == 0) {
        const auto r = db_.exec("SELECT nextval('ft_block_ids')", {}, true);
        nextBlock_ = r.integer(0, 0);
        blocksLeft_ = BlockIds;
    }
    --blocksLeft_;
    return nextBlock_++;
}

// Returns an id straight away, though the row is written only by finishWrite. The bytes are
// copied, so the caller may reuse its buffers.
std::int64_t PgTables::addBlock(std::int64_t term, cvft::DocId last, std::size_t count, std::string_view bounds,
                                std::string_view docs, std::string_view positions)
{
    const std::int64_t id = newBlockId();
    newBlocks_.push_back(NewBlock{id, term, std::int64_t{last}, static_cast<std::int64_t>(count), std::string(bounds),
                                  std::string(docs), std::string(positions)});
    return id;
}

// Like addBlock, copies its bytes and waits for finishWrite. last and bounds describe the block
// after the extension, while added and positions cover the new part alone.
void PgTables::extendBlock(std::int64_t block, cvft::DocId last, std::size_t added, std::string_view bounds,
                           std::string_view docs, bool replaceDocs, std::string_view positions)
{
    extensions_.push_back(Extension{block, std::int64_t{last}, static_cast<std::int64_t>(added), replaceDocs,
                                    std::string(bounds), std::string(docs), std::string(positions)});
}

void PgTables::deleteBlock(std::int64_t block)
{
    deletedBlocks_.push_back(block);
}

// A chunk without a row yields an empty string, so a caller cannot tell it from a stored empty
// one. Chunks should be distinct, as a repeated one is filled at its first position only.
void PgTables::readLengthRows(const std::vector<std::int64_t>& chunks, std::vector<std::string>& rows)
{
    rows.assign(chunks.size(), {});
    if (chunks.empty())
        return;
    const auto r = db_.exec(ReadLengths, {Param::int8Array(chunks)}, true);
    std::unordered_map<std::int64_t, std::size_t> at;
    for (std::size_t i = 0; i < chunks.size(); ++i)
        at.emplace(chunks[i], i);
    for (int i = 0; i < r.rows(); ++i)
        if (const auto it = at.find(r.integer(i, 0)); it != at.end())
            rows[it->second] = std::string(r.bytes(i, 1));
}

// Writes immediately and replaces whole rows, so each string must hold the chunk's complete
// lengths. A chunk given twice fails the statement: ON CONFLICT DO UPDATE will not change the same
// row a second time.
void PgTables::writeLengthRows(const std::vector<std::int64_t>& chunks, const std::vector<std::string>& rows)
{
    if (chunks.empty())
        return;
    db_.exec("INSERT INTO ft_doc_lengths(chunk, lengths) SELECT * FROM unnest($1::bigint[], $2::bytea[]) "
             "ON CONFLICT(chunk) DO UPDATE SET lengths = excluded.lengths",
             {Param::int8Array(chunks), Param::array(17, views(rows))});
}

void PgTables::addDocs(const std::vector<cvft::DocRow>& rows)
{
    newDocs_.insert(newDocs_.end(), rows.begin(), rows.end());
}

// Returns false and leaves out untouched when the document has no stored row. Rows still waiting
// in newDocs_ are not found.
bool PgTables::readDoc(cvft::DocId doc, cvft::DocRow& out)
{
    const auto r =
        db_.exec("SELECT name_length, terms, length FROM ft_docs WHERE id = $1", {std::int64_t{doc}}, true);
    if (!r.rows())
        return false;
    out.doc = doc;
    out.nameLength = static_cast<std::uint32_t>(r.integer(0, 0));
    out.terms.assign(r.bytes(0, 1));
    out.length = static_cast<std::uint32_t>(r.integer(0, 2));
    return true;
}

void PgTables::deleteDoc(cvft::DocId doc)
{
    deletedDocs_.push_back(doc);
}

// ---- reading

void PgTables::prepareSearch()
{
    // Run once, so that the connection has planned them and read the
    // catalogue before its first search.
    for (const char* sql : {StartWrite, FindTerms, ReadLengths, ReadDocs})
        db_.prepare(sql);
    // Each array has one item, so that both loops of ft_headers run once: PL/pgSQL plans a query
    // when it is first executed, and empty arrays would skip them. ft_fetch and ft_hits have no
    // loops, so empty arrays are enough for those.
    db_.exec(Headers, {Param("{\"\"}"), Param("{\"\"}"), Param("{\"\"}"), Param(std::int64_t{SmallWord})}, true);
    db_.exec(Fetch, {Param::int8Array({}), Param::int8Array({}), Param::int8Array({}), Param::int8Array({})}, true);
    db_.exec(HitProfiles, {Param::int8Array({})});
}

// byId_ holds pointers into words_, so the two must be cleared together. Views handed out by
// docs(), positions() and lengthRow() are invalid afterwards. datasets_ is kept, having its own
// limit.
void PgTables::forgetRead()
{
    words_.clear();
    byId_.clear();
    prefixes_.clear();
    docs_.clear();
    positions_.clear();
    lengths_.clear();
    cachedBytes_ = 0;
    dropWanted();
}

// Bytes of an entry that gets replaced stay counted until forgetRead, so the total may run above
// what the maps hold.
void PgTables::keepBytes(std::unordered_map<std::int64_t, std::string>& into, std::int64_t key, std::string_view bytes)
{
    cachedBytes_ += bytes.size();
    into[key] = std::string(bytes);
}

void PgTables::readHeaders(const std::vector<std::string>& words,
                           const std::vector<std::pair<std::string, std::string>>& prefixes, Stats& stats)
{
    std::vector<std::string> los, his;
    for (const auto& [lo, hi] : prefixes) {
        los.push_back(lo);
        his.push_back(hi);
    }
    const auto r = db_.exec(Headers,
                            {Param(cvpg::textArray(words)), Param(cvpg::textArray(los)), Param(cvpg::textArray(his)),
                             Param(std::int64_t{SmallWord})},
                            true);
    // ft_headers returns the ft_stats row first, marked 0; the rows after it are blocks.
    if (!r.rows() || r.integer(0, 0) != 0)
        damaged();
    const std::int64_t generation = r.integer(0, 2), writer = r.integer(0, 5);
    stats.docs = static_cast<double>(r.integer(0, 3));
    stats.words = static_cast<double>(r.integer(0, 4));
    // Both: a generation undone with its transaction may come again from
    // another writer.
    if (generation != generation_ || writer != writer_)
        forgetRead();
    generation_ = generation;
    writer_ = writer;
    // Folds both numbers into one version. The arithmetic is unsigned because the product may
    // overflow, which is undefined for signed integers.
    stats.version = static_cast<std::int64_t>(static_cast<std::uint64_t>(generation) * 0x9E3779B97F4A7C15ull ^
                                              static_cast<std::uint64_t>(writer));
    // The words found, each once; the prefixes' words are those in range.
    for (const auto& w : words)
        words_.try_emplace(w);
    Word* word = nullptr;
    std::string text;
    for (int i = 1; i < r.rows(); ++i) {
        if (!word || r.bytes(i, 1) != text) {
            text = std::string(r.bytes(i, 1));
            word = &words_[text];
            word->id = r.integer(i, 2);
            word->blocks.clear();
            // The pointer stays good while words_ grows, since the standard maps do not move their
            // elements.
            byId_[word->id] = word;
        }
        const std::int64_t block = r.integer(i, 3);
        word->blocks.push_back(Header{block, r.integer(i, 4), r.integer(i, 5), std::string(r.bytes(i, 6))});
        cachedBytes_ += sizeof(Header) + r.bytes(i, 6).size();
        // Null for a word with more than SmallWord blocks: two blocks bring their documents, three
        // bring headers only, and docs() then asks for those it needs.
        if (!r.isNull(i, 7))
            keepBytes(docs_, block, r.bytes(i, 7));
    }
    for (const auto& p : prefixes) {
        auto& ids = prefixes_[p];
        ids.clear();
        // In byte order, as the words' own index gives them.
        std::vector<std::pair<std::string_view, std::int64_t>> inRange;
        // Words asked for but not found are kept as well, without an id, so that they are not
        // looked up again; they are skipped here. The upper end is exclusive: from "car" to "cas"
        // takes "car" and "cart" but not "cas". std::string compares bytes as unsigned, matching
        // the column's "C" collation.
        for (const auto& [t, w] : words_)
            if (w.id && t >= p.first && t < p.second)
                inRange.emplace_back(t, w.id);
        std::sort(inRange.begin(), inRange.end());
        for (const auto& [t, id] : inRange)
            ids.push_back(id);
    }
}

std::optional<cvft::Tables::Stats> PgTables::startSearch(
    const std::vector<std::string>& words, const std::vector<std::pair<std::string, std::string>>& prefixes)
{
    // Switches docs() from the writer's immediate reads to the cache, until endSearch.
    searching_ = true;
    dropWanted();
    // The limit is checked only between searches, so a running one may exceed it but does not lose
    // entries to it.
    if (cachedBytes_ > CacheBytes)
        forgetRead();
    // Only what is not kept yet; if the generation moved, all of it again.
    std::vector<std::string> newWords;
    std::vector<std::pair<std::string, std::string>> newPrefixes;
    for (const auto& w : words)
        if (!words_.count(w))
            newWords.push_back(w);
    for (const auto& p : prefixes)
        if (!prefixes_.count(p))
            newPrefixes.push_back(p);
    Stats stats;
    const auto before = std::make_pair(generation_, writer_);
    readHeaders(newWords, newPrefixes, stats);
    // A moved generation made readHeaders drop all that was kept, including words left out of the
    // first request as known. If anything was left out, everything is read again; if not, the
    // first answer is already complete. The second request names all words, so it is complete even
    // if the index moves once more in between.
    if (std::make_pair(generation_, writer_) != before &&
        (newWords.size() < words.size() || newPrefixes.size() < prefixes.size()))
        readHeaders(words, prefixes, stats);
    return stats;
}

void PgTables::endSearch()
{
    searching_ = false;
}

// Gives the blocks from the headers loaded by startSearch, without a query. A word not in the
// index gives no rows.
void PgTables::wordBlocks(const std::string& word, const cvft::BlockRow& row)
{
    const auto it = words_.find(word);
    if (it == words_.end())
        return;
    for (const auto& h : it->second.blocks)
        row(h.id, h.last, h.count, h.bounds);
}

// Knows only terms that readHeaders has met, such as the ids returned by prefixTerms.
void PgTables::termBlocks(std::int64_t term, const cvft::BlockRow& row)
{
    const auto it = byId_.find(term);
    if (it == byId_.end())
        return;
    for (const auto& h : it->second->blocks)
        row(h.id, h.last, h.count, h.bounds);
}

// The pair must be exactly one given to startSearch; any other adds nothing. Ids are appended, so
// what out already holds stays.
void PgTables::prefixTerms(const std::string& from, const std::string& to, std::vector<std::int64_t>& out)
{
    const auto it = prefixes_.find({from, to});
    if (it != prefixes_.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
}

// Outside a search this reads at once and always returns bytes or throws. During a search, nullopt
// means the block has been noted: the caller collects more such requests, calls fetchWanted and
// asks again. The view points into the cache and ends with its entry.
std::optional<std::string_view> PgTables::docs(std::int64_t block)
{
    if (!searching_) {
        // A writer's read: asked for ahead, or now.
        if (const auto it = writerDocs_.find(block); it != writerDocs_.end())
            return std::string_view(it->second);
        prefetchDocs({block});
        const auto it = writerDocs_.find(block);
        if (it == writerDocs_.end())
            damaged();
        return std::string_view(it->second);
    }
    if (const auto it = docs_.find(block); it != docs_.end())
        return std::string_view(it->second);
    wantDocs_.insert(block);
    return std::nullopt;
}

// Takes the cache-or-note path whether or not a search is running, unlike docs().
std::optional<std::string_view> PgTables::positions(std::int64_t block)
{
    if (const auto it = positions_.find(block); it != positions_.end())
        return std::string_view(it->second);
    wantPositions_.insert(block);
    return std::nullopt;
}

std::optional<std::string_view> PgTables::lengthRow(std::int64_t chunk)
{
    if (const auto it = lengths_.find(chunk); it != lengths_.end())
        return std::string_view(it->second);
    wantLengths_.insert(chunk);
    return std::nullopt;
}

// A result of -1 stands for a document whose profile no longer exists, as fetchWanted records it;
// nullopt means not known yet.
std::optional<std::int64_t> PgTables::datasetOf(cvft::DocId doc)
{
    if (const auto it = datasets_.find(doc); it != datasets_.end())
        return it->second;
    wantDatasets_.insert(doc);
    return std::nullopt;
}

bool PgTables::wanting() const
{
    return !wantDocs_.empty() || !wantPositions_.empty() || !wantLengths_.empty() || !wantDatasets_.empty();
}

void PgTables::dropWanted()
{
    wantDocs_.clear();
    wantPositions_.clear();
    wantLengths_.clear();
    wantDatasets_.clear();
}

// Gets all noted items in one statement. On false everything read has been forgotten, requests
// included, and the caller must begin again with startSearch, since its headers no longer fit the
// stored blocks.
bool PgTables::fetchWanted()
{
    auto list = [](const std::unordered_set<std::int64_t>& set) {
        return Param::int8Array(std::vector<std::int64_t>(set.begin(), set.end()));
    };
    const auto r =
        db_.exec(Fetch, {list(wantDocs_), list(wantPositions_), list(wantLengths_), list(wantDatasets_)}, true);
    // Found keys are erased from the want sets as they arrive, so what remains after the loop is
    // what the database does not have.
    std::int64_t generation = -1, writer = -1;
    for (int i = 0; i < r.rows(); ++i) {
        const std::int64_t key = r.integer(i, 1);
        switch (r.integer(i, 0)) {
        case 0:
            keepBytes(docs_, key, r.bytes(i, 2));
            wantDocs_.erase(key);
            break;
        case 1:
            keepBytes(positions_, key, r.bytes(i, 2));
            wantPositions_.erase(key);
            break;
        case 2:
            keepBytes(lengths_, key, r.bytes(i, 2));
            wantLengths_.erase(key);
            break;
        case 3:
            // Emptied as a whole rather than by age. An entry lost this way is noted again when
            // datasetOf is next asked for it.
            if (datasets_.size() >= KeptDatasets)
                datasets_.clear();
            datasets_[static_cast<cvft::DocId>(key)] = bigEndian(r.bytes(i, 2));
            wantDatasets_.erase(key);
            break;
        default:
            generation = key;
            writer = bigEndian(r.bytes(i, 2));
        }
    }
    // Checked after storing, because the ft_stats row comes last; forgetRead then removes the
    // bytes just cached along with the older ones. Mixing blocks of two generations would pair
    // headers with bytes they do not describe.
    if (generation != generation_ || writer != writer_) {
        forgetRead();
        generation_ = -1;
        return false;
    }
    // Lengths rows that are not there are empty; a document gone has no
    // dataset to be searched in. Blocks and positions are always there.
    for (const auto chunk : wantLengths_)
        keepBytes(lengths_, chunk, {});
    wantLengths_.clear();
    for (const auto doc : wantDatasets_)
        datasets_[static_cast<cvft::DocId>(doc)] = -1;
    wantDatasets_.clear();
    // The generation matches the headers that named these blocks, so a missing row cannot come
    // from a later write.
    if (!wantDocs_.empty() || !wantPositions_.empty())
        damaged();
    return true;
}

}  // namespace cvpgft
