// The full-text index in PostgreSQL's tables: the same ranking as a store
// directory, writers at once, the upgrade from the tsvector schema, and a
// connection lost between a search's exchanges.
#include "cvint/criteria.h"
#include "cvint/pg_fulltext.h"
#include "cvint/pg_store.h"
#include "tests/cvint/store_kinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <thread>

namespace {

// Words of a Zipf-like vocabulary, so that some words fill many blocks and
// others stand in a few documents.
std::string corpusText(std::mt19937& random, int words)
{
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        const int rank = static_cast<int>(std::pow(300.0, std::uniform_real_distribution<>(0, 1)(random))) - 1;
        std::string w;
        for (int r = rank + 8; r > 0; r /= 8)
            w += syllables[r % 8];
        text += w + ' ';
    }
    return text;
}

std::vector<cvstore::Hit> search(cvstore::DocumentStore& s, const char* q, const std::vector<std::string>& in = {},
                                 int limit = 20)
{
    return s.searchText(*cvcrit::parseFullText(q), in, limit);
}

void expectSameHits(const std::vector<cvstore::Hit>& got, const std::vector<cvstore::Hit>& want, const char* q)
{
    ASSERT_EQ(got.size(), want.size()) << q;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].number, want[i].number) << q << " at " << i;
        EXPECT_NEAR(got[i].score, want[i].score, 1e-9 * std::abs(want[i].score)) << q << " at " << i;
    }
}

cvstore::PgStore& pg(cvstore::DocumentStore& s)
{
    return dynamic_cast<cvstore::PgStore&>(s);
}

}  // namespace

// The same documents, changed and removed the same way, give the same top
// lists with the same scores and the same counts in both stores, on the
// connection that wrote and on a new one.
TEST(PgFullText, RanksAsAStoreDirectoryDoes)
{
    TestStore dir(StoreKind::Directory), db(StoreKind::Postgres);
    SKIP_WITHOUT(db);
    const auto a = dir.open(true), b = db.open(true);
    const std::string path = dir.scratch() + "/f.txt";
    std::ofstream(path) << "x";
    for (auto* s : {a.get(), b.get()}) {
        s->addDataset("MAIN", "");
        s->addDataset("SIDE", "");
        std::mt19937 random(7);
        cvstore::DocumentStore::Batch batch(*s);
        for (int i = 0; i < 700; ++i)
            s->addProfileInBatch(i % 3 ? "MAIN" : "SIDE", "A", {"Doc " + std::to_string(i), "", "", "", "", ""}, path,
                                 corpusText(random, 5 + static_cast<int>(random() % 200)));
        batch.commit();
        // Documents among a word's own blocks, and one gone.
        s->changeProfile(10, s->profile(10)->revision, "A", {"kalo renamed", "", "", "mika", "", ""});
        s->deleteProfile(20, cvstore::User{"A", "A", "", "", true, ""});
    }
    const auto fresh = db.open();
    const char* queries[] = {"kaka",     "lo",          "kalo",     "lo ka",          "\"lo ka\"", "\"ka lo mi\"",
                             "kal*",     "lo*",         "\"lo k*\"", "lo -ka",        "lo -\"ka ka\"",
                             "renamed",  "mi ne ru sa", "nonesuch", "lo | nonesuch"};
    for (const char* q : queries) {
        const auto want = search(*a, q);
        expectSameHits(search(*b, q), want, q);
        expectSameHits(search(*fresh, q), want, q);
        expectSameHits(search(*b, q, {"side"}), search(*a, q, {"side"}), q);
        const auto query = *cvcrit::parseFullText(q);
        EXPECT_EQ(b->countText(query, {}), a->countText(query, {})) << q;
        EXPECT_EQ(fresh->countText(query, {"SIDE"}), a->countText(query, {"SIDE"})) << q;
    }
    // Every match, listed.
    expectSameHits(search(*fresh, "lo", {}, 10000), search(*a, "lo", {}, 10000), "lo, all");
}

// Two workstations import at once: no posting is lost or doubled.
TEST(PgFullText, TwoImportersAtOnceLoseNothing)
{
    TestStore db(StoreKind::Postgres);
    SKIP_WITHOUT(db);
    const auto made = db.open(true);
    made->addDataset("MAIN", "");
    const std::string path = db.scratch() + "/f.txt";
    std::ofstream(path) << "x";
    constexpr int PerImporter = 150;
    auto import = [&](int who) {
        const auto s = db.open();
        for (int batch = 0; batch < 5; ++batch) {
            cvstore::DocumentStore::Batch b(*s);
            for (int i = 0; i < PerImporter / 5; ++i) {
                const int n = who * PerImporter + batch * (PerImporter / 5) + i;
                s->addProfileInBatch("MAIN", "A", {"Doc", "", "", "", "", ""}, path,
                                     "shared common words only u" + std::to_string(n) + " tail");
            }
            b.commit();
        }
    };
    std::thread first(import, 0), second(import, 1);
    first.join();
    second.join();
    const auto s = db.open();
    for (int n = 0; n < 2 * PerImporter; ++n)
        ASSERT_EQ(search(*s, ("u" + std::to_string(n)).c_str()).size(), 1u) << n;
    EXPECT_EQ(s->countText(*cvcrit::parseFullText("\"common words\""), {}), 2 * PerImporter);
    EXPECT_EQ(s->countText(*cvcrit::parseFullText("shared -tail"), {}), 0);
    // Then one of them goes on where the other stopped.
    const auto again = db.open();
    again->addProfile("MAIN", "A", {"Doc", "", "", "", "", ""}, path, "shared late");
    EXPECT_EQ(s->countText(*cvcrit::parseFullText("shared"), {}), 2 * PerImporter + 1);
}

// A store of the tsvector schema: its documents' texts indexed anew from
// their contents, in one transaction, the old table gone.
TEST(PgFullText, AStoreOfTheTsvectorSchemaIsUpgradedInPlace)
{
    TestStore db(StoreKind::Postgres);
    SKIP_WITHOUT(db);
    {
        const auto s = db.open(true);
        s->addDataset("MAIN", "");
        for (const char* text : {"alpha beta gamma", "beta delta"}) {
            const std::string path = db.scratch() + "/" + text + ".txt";
            std::ofstream(path) << text;
            s->addProfile("MAIN", "A", {std::string("Named ") + text, "", "", "kw", "", ""}, path, text);
        }
        // Back to the schema of version 1, as such a store has it.
        pg(*s).connection().run(
            "DROP TABLE ft_terms, ft_blocks, ft_positions, ft_docs, ft_doc_lengths, ft_stats; "
            "DROP SEQUENCE ft_block_ids; DROP FUNCTION add_document, ft_headers, ft_fetch, ft_hits, ft_extend, ft_delete_blocks; "
            "CREATE TABLE fulltext(profile_id bigint PRIMARY KEY REFERENCES profiles(id) ON DELETE CASCADE, "
            "words tsvector NOT NULL); CREATE INDEX fulltext_words ON fulltext USING gin(words); "
            "INSERT INTO fulltext SELECT id, to_tsvector('simple', name) FROM profiles; "
            "CREATE FUNCTION add_document(p_dataset text, p_name text, p_app text, p_author text, p_typist text, "
            "p_now text, p_keywords text, p_comment text, p_addinfo text, p_original text, p_size bigint, "
            "p_source bytea, p_sha text, p_chunk bytea, p_words text, OUT o_id bigint) LANGUAGE sql AS 'SELECT 1::bigint'; "
            "UPDATE store_meta SET value = 1 WHERE name = 'schema'");
    }
    EXPECT_THROW(db.open(false, cvstore::Access::ReadOnly), cvstore::OlderStoreError);
    const auto s = db.open();
    EXPECT_EQ(s->schemaVersion(), 2);
    EXPECT_EQ(search(*s, "beta").size(), 2u);
    EXPECT_EQ(search(*s, "\"alpha beta\"").size(), 1u);
    EXPECT_EQ(search(*s, "named kw delta").size(), 1u) << "the profile's name and keywords";
    EXPECT_EQ(pg(*s).connection().exec("SELECT to_regclass('fulltext') IS NULL").text(0, 0), "t");
    // And it takes new documents as any store does.
    const std::string path = db.scratch() + "/new.txt";
    std::ofstream(path) << "x";
    s->addProfile("MAIN", "A", {"New", "", "", "", "", ""}, path, "beta epsilon");
    EXPECT_EQ(search(*s, "beta").size(), 3u);
}

// The connection lost between two of a search's exchanges: that search
// fails, the next one connects again and finds what is there.
TEST(PgFullText, ALostConnectionInTheMiddleOfASearchFailsItAlone)
{
    TestStore db(StoreKind::Postgres);
    SKIP_WITHOUT(db);
    const auto s = db.open(true);
    s->addDataset("MAIN", "");
    const std::string path = db.scratch() + "/f.txt";
    std::ofstream(path) << "x";
    {
        cvstore::DocumentStore::Batch batch(*s);
        // The best documents in every block: the search fetches them in
        // more than one exchange.
        for (int i = 0; i < 600; ++i) {
            std::string text;
            for (int n = 0; n <= i % 7; ++n)
                text += "word ";
            s->addProfileInBatch("MAIN", "A", {"Doc", "", "", "", "", ""}, path, text + "end");
        }
        batch.commit();
    }
    auto& c = pg(*s).connection();
    const auto pid = c.exec("SELECT pg_backend_pid()").integer(0, 0);
    cvft::Index index(std::make_unique<cvpgft::PgTables>(c));
    const auto other = db.open();
    bool dropped = false;
    // Asked between exchanges, about a document that would enter the list.
    auto dropOnce = [&](cvft::DocId) {
        if (!dropped)
            pg(*other).connection().exec("SELECT pg_terminate_backend($1)", {pid});
        dropped = true;
        return true;
    };
    EXPECT_THROW(index.search(*cvcrit::parseFullText("word"), 20, dropOnce), cvstore::StoreError);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(index.search(*cvcrit::parseFullText("word"), 20, dropOnce).size(), 20u);
    EXPECT_EQ(search(*s, "word", {}, 1000).size(), 600u);
}
