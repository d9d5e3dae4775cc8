// A word's blocks keep ids of the word's own range, so that they share pages
// of the file; a store whose blocks were numbered in the order they were
// written is renumbered by its upgrade, with the same results.
#include "cvint/criteria.h"
#include "cvint/fulltext_format.h"
#include "cvint/schema.h"
#include "cvint/sqlite_db.h"
#include "cvint/store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

namespace {

using Results = std::vector<std::pair<std::int32_t, double>>;

Results results(cvstore::Store& s, const char* query)
{
    Results out;
    for (const auto& h : s.searchText(*cvcrit::parseFullText(query), {}, 20))
        out.emplace_back(h.number, h.score);
    return out;
}

// Blocks outside their word's range, and lengths rows of another size.
std::int64_t strayBlocks(cvstore::Database& db)
{
    return db.integer("SELECT count(*) FROM ft_blocks WHERE id < term << 32 OR id >= (term + 1) << 32");
}

// As the writer of schema version 7 left them: blocks numbered one after the
// other in the order written, lengths 1024 documents a row.
void toVersion7Layout(cvstore::Database& db)
{
    db.exec(
        "CREATE TEMP TABLE renumbered AS SELECT id AS now, row_number() OVER (ORDER BY random()) AS earlier "
        "FROM ft_blocks; "
        "UPDATE ft_blocks SET id = -(SELECT earlier FROM renumbered WHERE now = ft_blocks.id); "
        "UPDATE ft_positions SET block = -(SELECT earlier FROM renumbered WHERE now = ft_positions.block); "
        "UPDATE ft_blocks SET id = -id; UPDATE ft_positions SET block = -block; DELETE FROM ft_doc_lengths");
    std::map<std::int64_t, std::vector<std::uint32_t>> rows;
    auto docs = db.prepare("SELECT id, length FROM ft_docs");
    while (docs.step()) {
        auto& row = rows[docs.integer(0) / 1024];
        row.resize(1024);
        row[docs.integer(0) % 1024] = static_cast<std::uint32_t>(docs.integer(1));
    }
    auto write = db.prepare("INSERT INTO ft_doc_lengths(chunk, lengths) VALUES(?, ?)");
    for (const auto& [chunk, lengths] : rows) {
        write.bind(1, chunk).bindBlob(2, cvft::encodeLengths(lengths)).run();
        write.reset();
    }
    db.exec("PRAGMA user_version = 7");
}

TEST(FullTextLayout, AWordsBlocksStayInItsRangeAndAnUpgradeRenumbersThemWithTheSameResults)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/store", file = tmp.path().toStdString() + "/a.txt";
    std::ofstream(file) << "x";
    const std::vector<std::string> vocabulary = {"alpha", "beta", "gamma", "delta", "echo", "fox"};
    std::mt19937 random(5);
    std::discrete_distribution<std::size_t> pick({6, 5, 4, 3, 2, 1});
    const char* queries[] = {"alpha", "fox", "beta gamma", "\"delta echo\"", "al* -fox"};
    std::map<std::string, Results> before;
    {
        cvstore::Store s(dir, true);
        s.addDataset("MAIN", "");
        // More documents than a lengths row holds, and several blocks a word,
        // written in flushes as an import writes them.
        for (int flush = 0; flush < 23; ++flush) {
            cvstore::DocumentStore::Batch batch(s);
            for (int d = 0; d < 100; ++d) {
                std::string text;
                for (int n = 1 + d % 7; n > 0; --n)
                    text += vocabulary[pick(random)] + " ";
                s.addProfileInBatch("MAIN", "A", {"doc", "", "", "", "", ""}, file, text);
            }
            batch.commit();
        }
        EXPECT_GT(s.db().integer("SELECT count(*) FROM ft_blocks"), 6 * 2);
        EXPECT_EQ(strayBlocks(s.db()), 0);
        for (const char* q : queries)
            before[q] = results(s, q);
        EXPECT_EQ(before["alpha"].size(), 20u);
    }
    {
        cvstore::Database db(dir + "/corvane.db", cvstore::Database::Mode::ReadWrite);
        toVersion7Layout(db);
        ASSERT_GT(strayBlocks(db), 0);
    }
    cvstore::Store s(dir, false);
    EXPECT_EQ(s.db().integer("PRAGMA user_version"), cvstore::currentSchemaVersion());
    EXPECT_EQ(strayBlocks(s.db()), 0);
    EXPECT_EQ(s.db().integer("SELECT count(*) FROM ft_doc_lengths"), 2);  // 2300 documents, 2000 a row
    for (const char* q : queries)
        EXPECT_EQ(results(s, q), before[q]) << q;
    // The renumbered blocks take new documents after their last.
    const auto added = s.addProfile("MAIN", "A", {"doc", "", "", "", "", ""}, file, "fox fox fox fox fox fox fox fox");
    EXPECT_EQ(s.searchText(*cvcrit::parseFullText("fox"), {}, 1).front().number, added);
    EXPECT_EQ(strayBlocks(s.db()), 0);
}

}  // namespace
