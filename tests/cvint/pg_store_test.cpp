// What only the store in a PostgreSQL database has: a connection that can be
// lost, connection strings, and PostgreSQL's limits on a text's index.
#include "cvint/criteria.h"
#include "cvint/importer.h"
#include "cvint/pg_fulltext.h"
#include "cvint/pg_store.h"
#include "cvint/session.h"
#include "cvint/store_location.h"
#include "tests/cvint/dms_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// An empty subclass gives these tests a suite name of their own, so they can be instantiated for
// Postgres alone while they share the DmsTest fixture.
class PgDmsTest : public DmsTest {};
INSTANTIATE_TEST_SUITE_P(Stores, PgDmsTest, testing::Values(StoreKind::Postgres), storeKindName);

// Ends every other connection to the store's database, as a server restart
// or a network fault does.
void dropConnections(cvstore::DocumentStore& from)
{
    // pg_backend_pid() spares the connection that runs the query, so the store passed in must be a
    // different one from the store whose connection is to be lost. The cast to a reference throws
    // when the store is not a PgStore.
    dynamic_cast<cvstore::PgStore&>(from).connection().exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
}

}  // namespace

TEST_P(PgDmsTest, ALostConnectionFailsOneCallAndTheNextConnectsAgain)
{
    const CVDOC doc = addDocument("Memo", "text");
    dropConnections(otherStore());
    char name[80] = "%M";
    // The failing call is not retried inside itself: it reports the loss, and the same request
    // then succeeds without a new load.
    EXPECT_EQ(CVGETDATA(doc, name, sizeof name), CV_STOREFAILED);
    // The buffer carries the request in and the answer out, so the request is written again before
    // the second call.
    std::strcpy(name, "%M");
    EXPECT_EQ(CVGETDATA(doc, name, sizeof name), CV_OK);
    EXPECT_STREQ(name, "Memo");

    // Lost inside a transaction: nothing of it stays, and the store works on.
    auto& s = *cvsess::current()->store;
    const std::string path = file("b.txt", "second");
    {
        // The first add succeeds inside the open transaction and the connection is cut after it,
        // so the second add is the one that throws. The transaction ended with its connection, so
        // a new connection cannot carry the batch on: commit() must throw rather than report a
        // batch as saved.
        cvstore::DocumentStore::Batch batch(s);
        s.addProfileInBatch("MAIN", "ALICE", {"Lost", "", "", "", "", ""}, path, "lost");
        dropConnections(otherStore());
        EXPECT_THROW(s.addProfileInBatch("MAIN", "ALICE", {"Lost 2", "", "", "", "", ""}, path, "lost"),
                     cvstore::StoreError);
        EXPECT_FALSE(s.batchUsable());
        EXPECT_THROW(batch.commit(), cvstore::StoreError);
    }
    // The one document is Memo. Neither the batch's profile nor its word in the text index may
    // have stayed, and both reads need a working connection again.
    EXPECT_EQ(s.dataset("MAIN")->count, 1);
    EXPECT_TRUE(s.searchText(*cvcrit::parseFullText("lost"), {}, 10).empty());
}

TEST(PgStore, RefusesPasswordsUnreachableServersAndStrangeDatabases)
{
    try {
        cvstore::openStore(*cvstore::locate("pg:host=/nowhere dbname=office password=secret"), false);
        FAIL() << "a password in the connection string was taken";
    } catch (const cvstore::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("password file"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << "the password is never repeated";
    }
    // A host that begins with a slash is a socket directory to PostgreSQL's client library, so
    // this fails without any name lookup or network.
    EXPECT_THROW(cvstore::openStore(*cvstore::locate("pg:host=/nonexistent dbname=office"), true),
                 cvstore::StoreError);
    TestStore db(StoreKind::Postgres);
    // The skip stands here because the two cases above need no server.
    SKIP_WITHOUT(db);
    EXPECT_THROW(db.open(false), cvstore::StoreError) << "an empty database is no store unless made";
    {
        const auto made = db.open(true);
        // There is no WHERE clause, so every row of store_meta becomes 99, which the next open
        // must take for a newer store. The block closes this connection before that open.
        dynamic_cast<cvstore::PgStore&>(*made).connection().run("UPDATE store_meta SET value = 99");
    }
    try {
        db.open();
        FAIL() << "a newer store was opened";
    } catch (const cvstore::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("newer version"), std::string::npos) << e.what();
    }
    TestStore foreign(StoreKind::Postgres);
    // substr(3) cuts off "pg:", since PgStore is given the bare connection string here. The
    // temporary makes the store, adds one table of its own and closes at the end of the statement.
    cvstore::PgStore(foreign.value().substr(3), true).connection().run("CREATE TABLE other(x int)");
    // A database with other tables besides the store's: refused.
    auto other = std::make_unique<cvstore::PgStore>(foreign.value().substr(3), true);
    other->connection().run("DROP TABLE store_meta");
    other.reset();
    // With store_meta gone and other tables still there, even create = true must not make a store
    // in this database.
    EXPECT_THROW(foreign.open(true), cvstore::StoreError);
}

// A long text is indexed whole, its phrases to the end, as in a store
// directory.
TEST(PgStore, LongTextsAreIndexedWhole)
{
    TestStore db(StoreKind::Postgres);
    SKIP_WITHOUT(db);
    const auto s = db.open(true);
    s->addDataset("MAIN", "");
    const std::string path = db.scratch() + "/f.txt";
    std::ofstream(path) << "x";
    std::string many;
    // The words w0 to w149999 are all different and come to 1,088,890 bytes with their blanks,
    // more than the 1 MB that a single PostgreSQL tsvector may hold.
    for (int i = 0; i < 150000; ++i)
        many += "w" + std::to_string(i) + " ";
    std::string repeated;
    // This is the opposite case: only two different words, but 40,000 positions, while a tsvector
    // counts positions no further than 16383.
    for (int i = 0; i < 20000; ++i)
        repeated += "alpha beta ";
    const auto wide = s->addProfile("MAIN", "A", {"Wide", "", "", "", "", ""}, path, many);
    const auto lengthy = s->addProfile("MAIN", "A", {"Long", "", "", "", "", ""}, path, "gamma delta " + repeated);
    auto hits = [&](const char* q) {
        std::vector<std::int32_t> out;
        for (const auto& h : s->searchText(*cvcrit::parseFullText(q), {}, 10))
            out.push_back(h.number);
        return out;
    };
    EXPECT_EQ(hits("w17"), std::vector<std::int32_t>{wide});
    EXPECT_EQ(hits("w149999"), std::vector<std::int32_t>{wide});
    // These are the last two words of the text, so the phrase is found only if positions are kept
    // right to the end.
    EXPECT_EQ(hits("\"w149998 w149999\""), std::vector<std::int32_t>{wide});
    EXPECT_EQ(hits("\"gamma delta\""), std::vector<std::int32_t>{lengthy});
    EXPECT_EQ(hits("\"alpha beta\""), std::vector<std::int32_t>{lengthy});
    // Both words are in the text, but in the other order, so a match here would mean that phrases
    // are checked for presence only.
    EXPECT_TRUE(hits("\"delta gamma\"").empty());
}

// A document the database refuses is left out alone: the import goes on
// with the others in the same transaction.
TEST(PgStore, AnImportGoesOnPastADocumentTheDatabaseRefuses)
{
    TestStore db(StoreKind::Postgres);
    SKIP_WITHOUT(db);
    const auto made = db.open(true);
    auto& s = dynamic_cast<cvstore::PgStore&>(*made);
    s.addDataset("MAIN", "");
    // The trigger makes the server itself raise the error while a document is being added.
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint, so the failed document has to be undone by itself.
    s.connection().run(
        "CREATE FUNCTION refuse_bad() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF new.original_name = 'bad.txt' THEN RAISE EXCEPTION 'injected'; END IF; RETURN new; END $$; "
        "CREATE TRIGGER refuse_bad BEFORE INSERT ON versions FOR EACH ROW EXECUTE FUNCTION refuse_bad()");
    std::vector<std::string> files;
    // The bad file stands between two good ones: a.txt shows that earlier work is kept, c.txt that
    // later work still succeeds.
    for (const char* name : {"a.txt", "bad.txt", "c.txt"}) {
        files.push_back(db.scratch() + "/" + name);
        std::ofstream(files.back()) << "words of " << name;
    }
    cvstore::ImportOptions options;
    options.dataset = "MAIN";
    options.author = "A";
    const auto report = cvstore::importFiles(s, options, files);
    ASSERT_EQ(report.imported.size(), 2u);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_NE(report.failed[0].file.find("bad.txt"), std::string::npos);
    EXPECT_NE(report.failed[0].what.find("injected"), std::string::npos) << report.failed[0].what;
    EXPECT_EQ(s.dataset("MAIN")->count, 2);
    EXPECT_EQ(s.searchText(*cvcrit::parseFullText("words"), {}, 10).size(), 2u);
    EXPECT_EQ(s.connection().exec("SELECT count(*) FROM contents").integer(0, 0), 2) << "no content without its row";
}

// A content the database holds in part is no copy: fetching it fails and
// leaves no file; a whole one arrives byte for byte.
TEST(PgStore, AContentWithAChunkMissingIsReportedDamaged)
{
    TestStore db(StoreKind::Postgres);
    SKIP_WITHOUT(db);
    const auto s = db.open(true);
    s->addDataset("MAIN", "");
    const std::string path = db.scratch() + "/big.bin";
    // The 3 MiB of varying bytes make a lost or misplaced chunk show in the comparison, which a
    // run of equal bytes could hide.
    std::string bytes(3u << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream(path, std::ios::binary) << bytes;
    const auto number = s->addProfile("MAIN", "A", {"Big", "", "", "", "", ""}, path, "big");
    const auto version = s->versions(s->profile(number)->id).at(0);
    const std::string whole = db.scratch() + "/whole.bin", part = db.scratch() + "/part.bin";
    // The whole content is fetched before the damage is done, so the later failure can only come
    // from the deleted chunk.
    ASSERT_TRUE(s->fetchVersion(version, whole).ok());
    std::ifstream in(whole, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    dynamic_cast<cvstore::PgStore&>(*s).connection().exec(
        "DELETE FROM contents WHERE chunk = 2 AND version_id = (SELECT max(id) FROM versions)");
    EXPECT_THROW(s->fetchVersion(version, part), cvstore::StoreError);
    EXPECT_FALSE(std::filesystem::exists(part));
}
