/*
 * Rewrites a store's full-text tables in place, one layout to the next, each step taking them as
 * the step before left them. A step first looks in the database for signs that its main work is
 * done or needless. Blocks are decoded, checked and encoded again, or copied by SQL under new
 * numbers, and the renamed tables are dropped only once the row counts agree. Data that does not
 * fit throws from damaged() with the tables half rewritten, so the caller's transaction has to
 * undo them.
 */
#include "cvint/fulltext_upgrade.h"

#include "cvint/fulltext_index.h"

namespace cvft {

void indexFromFts5Table(cvstore::Database& db)
{
    // Without the old table there is nothing to index; as the table is dropped at the end, a
    // second run stops here.
    if (!db.integer("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'fulltext'"))
        return;
    Index index(db.handle());
    index.startBatch();
    {
        // The inner block ends this statement before the DROP below: SQLite refuses to drop a
        // table that a statement is still reading.
        auto rows = db.prepare("SELECT rowid, name, body FROM fulltext ORDER BY rowid");
        for (std::size_t n = 1; rows.step(); ++n) {
            index.add(static_cast<DocId>(rows.integer(0)), rows.text(1), rows.text(2));
            // Counting from 1 puts the first flush after a full thousand: 2500 rows flush at 1000
            // and 2000, and the flush after the loop takes the last 500.
            if (n % 1000 == 0)
                index.flush();
        }
    }
    index.flush();
    index.endBatch();
    db.exec("DROP TABLE fulltext");
}

namespace {

[[noreturn]] void damaged()
{
    throw cvstore::StoreError("the full-text index is damaged: it cannot be upgraded");
}

// The earlier form of a block's documents: step, count and length apiece.
std::vector<Entry> earlierEntries(std::string_view docs, std::string_view positions)
{
    const char* p = docs.data();
    const char* const end = p + docs.size();
    std::vector<Entry> out;
    std::vector<std::uint32_t> counts;
    std::uint64_t doc = 0, delta = 0, count = 0, length = 0;
    while (p < end) {
        // A step of 0 would repeat a document, so only the first entry gets past this test with
        // one, and the test for document 0 below then refuses it. A word cannot occur more often
        // in a document than the document has words, hence count > length is damage.
        if (!getVarint(p, end, delta) || !getVarint(p, end, count) || !getVarint(p, end, length) ||
            (delta == 0 && !out.empty()) || count == 0 || count > length || length > UINT32_MAX ||
            out.size() == BlockSize)
            damaged();
        // Steps add up to document numbers: 5, 2, 4 stand for documents 5, 7 and 11.
        doc += delta;
        if (doc == 0 || doc >= NoDoc)
            damaged();
        out.push_back(Entry{static_cast<DocId>(doc), {}, static_cast<std::uint32_t>(length)});
        counts.push_back(static_cast<std::uint32_t>(count));
    }
    std::vector<std::vector<std::uint32_t>> split;
    // The counts say how many positions belong to each document, so they must be complete before
    // the split. Refusing an empty block here lets boundBlocks() call entries.back() unchecked.
    if (out.empty() || !decodePositions(positions, counts, split))
        damaged();
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].positions = std::move(split[i]);
    return out;
}

}  // namespace

void boundBlocks(cvstore::Database& db)
{
    // The column max_count exists only in the earlier form, so its absence means there is nothing
    // to convert.
    if (!db.integer("SELECT count(*) FROM pragma_table_info('ft_blocks') WHERE name = 'max_count'"))
        return;
    // A renamed table keeps its indexes under their names; dropping the index first frees the
    // name.
    db.exec("DROP INDEX ft_blocks_by_term; ALTER TABLE ft_blocks RENAME TO ft_blocks_earlier");
    db.exec(schema);
    // The blocks keep their numbers, by which their positions are found.
    auto rows = db.prepare(
        "SELECT b.id, b.term, b.last_doc, b.docs, p.positions FROM ft_blocks_earlier b "
        "JOIN ft_positions p ON p.block = b.id ORDER BY b.id");
    auto insert = db.prepare("INSERT INTO ft_blocks(id, term, last_doc, count, bounds, docs) VALUES(?, ?, ?, ?, ?, ?)");
    std::int64_t converted = 0;
    while (rows.step()) {
        // Statement::text copies the bytes, blobs included.
        const std::vector<Entry> entries = earlierEntries(rows.text(3), rows.text(4));
        // The last document is stored twice, in the column and as the sum of the steps; a
        // difference shows damage that decoding alone would miss.
        if (entries.back().doc != rows.integer(2))
            damaged();
        // Lengths with every document, as version 5 kept them.
        const EncodedBlock bytes = encodeBlock(entries.data(), entries.data() + entries.size(), true);
        insert.bind(1, rows.integer(0))
            .bind(2, rows.integer(1))
            .bind(3, rows.integer(2))
            .bind(4, static_cast<std::int64_t>(entries.size()))
            // The points alone, as version 5 had them.
            .bindBlob(5, encodeBounds(boundsOf(entries.data(), entries.data() + entries.size()), true).substr(1))
            .bindBlob(6, bytes.docs)
            .run();
        insert.reset();
        ++converted;
    }
    // The join silently leaves out a block that has no positions row. Comparing the counts catches
    // that before the only copy is dropped.
    if (converted != db.integer("SELECT count(*) FROM ft_blocks_earlier"))
        damaged();
    db.exec("DROP TABLE ft_blocks_earlier");
}

// ft_doc_lengths made afresh from the lengths ft_docs keeps.
void writeLengthRows(cvstore::Database& db)
{
    db.exec("DELETE FROM ft_doc_lengths");
    // The order matters: a chunk's documents must come in one run, or its row would be inserted
    // twice.
    auto docs = db.prepare("SELECT id, length FROM ft_docs ORDER BY id");
    auto write = db.prepare("INSERT INTO ft_doc_lengths(chunk, lengths) VALUES(?, ?)");
    std::vector<std::uint32_t> row;
    // -1 stands for no chunk yet, so the first flush() writes nothing and only sizes the row.
    std::int64_t chunk = -1;
    auto flush = [&] {
        if (chunk >= 0) {
            write.bind(1, chunk).bindBlob(2, encodeLengths(row)).run();
            write.reset();
        }
        row.assign(LengthChunk, 0);
    };
    while (docs.step()) {
        const auto doc = static_cast<DocId>(docs.integer(0));
        const auto length = docs.integer(1);
        if (doc == 0 || length < 0 || length > UINT32_MAX)
            damaged();
        // Its slot holds 0 anyway; a chunk with none but such documents gets no row at all.
        if (length == 0)  // a document without words
            continue;
        // If LengthChunk were 100, document 205 would belong to chunk 2, slot 5.
        if (doc / LengthChunk != chunk) {
            flush();
            chunk = doc / LengthChunk;
        }
        row[doc % LengthChunk] = static_cast<std::uint32_t>(length);
    }
    flush();
}

void lengthsApart(cvstore::Database& db)
{
    // Rows in ft_doc_lengths mean the step has been done; no documents mean there are no lengths
    // to move.
    if (db.integer("SELECT count(*) FROM ft_doc_lengths") || !db.integer("SELECT count(*) FROM ft_docs"))
        return;
    writeLengthRows(db);
    // Every block's bounds take the flag; the dense ones drop their lengths.
    auto blocks = db.prepare("SELECT id, count, bounds, docs FROM ft_blocks");
    auto update = db.prepare("UPDATE ft_blocks SET bounds = ?, docs = ? WHERE id = ?");
    std::vector<DocId> docs;
    std::vector<std::uint32_t> counts, lengths;
    Bounds bounds;
    while (blocks.step()) {
        const std::string kept = blocks.text(3);
        if (!decodePoints(blocks.text(2), bounds) || !decodeDocs(kept, true, docs, counts, lengths) ||
            docs.size() != static_cast<std::size_t>(blocks.integer(1)))
            damaged();
        const bool keep = keepsLengths(docs.size(), docs.front(), docs.back());
        std::string bytes;
        // With keep set the loop does not run and the stored bytes are used as they are. Otherwise
        // the documents become steps again, 5, 7, 11 as 5, 2, 4, the first counted from 0.
        for (std::size_t i = 0; !keep && i < docs.size(); ++i)
            putDocument(bytes, docs[i] - (i ? docs[i - 1] : 0), counts[i], 0, false);
        update.bindBlob(1, encodeBounds(bounds, keep)).bindBlob(2, keep ? kept : bytes).bind(3, blocks.integer(0)).run();
        update.reset();
    }
}

void clusterBlocks(cvstore::Database& db)
{
    // Term 3 owns the ids from 12884901888 up to, but not including, 17179869184. If no block lies
    // outside its term's range the numbers stay, but the length rows are still made anew.
    if (!db.integer("SELECT count(*) FROM ft_blocks WHERE id < term << 32 OR id >= (term + 1) << 32")) {
        writeLengthRows(db);
        return;
    }
    db.exec(
        "DROP INDEX ft_blocks_by_term; ALTER TABLE ft_blocks RENAME TO ft_blocks_earlier; "
        "ALTER TABLE ft_positions RENAME TO ft_positions_earlier");
    db.exec(schema);
    // row_number() starts at 1, so term 3's blocks become 12884901889, 12884901890 and so on, in
    // the order of their last documents. The temporary table maps old to new numbers, so that
    // blocks and positions move alike.
    db.exec(
        "CREATE TEMP TABLE ft_numbers AS SELECT id AS earlier, (term << 32) + "
        "row_number() OVER (PARTITION BY term ORDER BY last_doc) AS id FROM ft_blocks_earlier; "
        "INSERT INTO ft_blocks(id, term, last_doc, count, bounds, docs) "
        "SELECT n.id, b.term, b.last_doc, b.count, b.bounds, b.docs FROM ft_blocks_earlier b "
        "JOIN ft_numbers n ON n.earlier = b.id ORDER BY n.id; "
        "INSERT INTO ft_positions(block, positions) SELECT n.id, p.positions FROM ft_positions_earlier p "
        "JOIN ft_numbers n ON n.earlier = p.block ORDER BY n.id");
    // Both joins drop rows without a partner, so a block lacking positions, or positions lacking a
    // block, shows up as unequal counts.
    if (db.integer("SELECT count(*) FROM ft_blocks") != db.integer("SELECT count(*) FROM ft_blocks_earlier") ||
        db.integer("SELECT count(*) FROM ft_positions") != db.integer("SELECT count(*) FROM ft_blocks"))
        damaged();
    db.exec("DROP TABLE ft_numbers; DROP TABLE ft_blocks_earlier; DROP TABLE ft_positions_earlier");
    writeLengthRows(db);
}

}  // namespace cvft
