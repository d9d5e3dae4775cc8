// Opening a store: what is not a store of ours is refused before anything is
// written, an older store is upgraded in one transaction, a newer refused.
#include "cvint/criteria.h"
#include "cvint/schema.h"
#include "cvint/store.h"

#include <sqlite3.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string refusal(const std::string& dir, bool create, cvstore::Access access = cvstore::Access::ReadWrite)
{
    try {
        cvstore::Store s(dir, create, access);
    } catch (const cvstore::StoreError& e) {
        return e.what();
    }
    return "opened";
}

// A store as the first versions made it: the tables, no mark, no version.
void makeFirstVersionStore(const std::string& dir)
{
    std::filesystem::create_directories(dir + "/documents/1/0");
    std::ofstream(dir + "/documents/1/0/1.1.txt") << "old words";
    cvstore::Database db(dir + "/corvane.db", cvstore::Database::Mode::Create);
    db.exec("PRAGMA journal_mode=WAL");
    db.exec(cvstore::schemaSteps()[0].sql);
    db.exec("INSERT INTO datasets(name) VALUES('MAIN');"
            "UPDATE counters SET value = 1;"
            "INSERT INTO profiles(dataset_id, number, name, author, created, changed) "
            "VALUES(1, 1, 'old', 'A', '2020-01-01 00:00:00', '2020-01-01 00:00:00');"
            "INSERT INTO versions(profile_id, version, file, created, author) "
            "VALUES(1, 1, 'documents/1/0/1.1.txt', '2020-01-01 00:00:00', 'A');"
            "INSERT INTO fulltext(rowid, name, body) VALUES(1, 'old', 'old words');");
}

}  // namespace

TEST(StoreOpen, WhatIsNotAStoreOfOursIsRefusedAndLeftAlone)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> make;
        const char* message;
    };
    const Case cases[] = {
        {"zero-byte database", [](const std::string& d) { std::ofstream(d + "/corvane.db"); }, "is empty"},
        {"foreign database",
         [](const std::string& d) {
             cvstore::Database db(d + "/corvane.db", cvstore::Database::Mode::Create);
             db.exec("CREATE TABLE notes(text)");
         },
         "not a store"},
        {"not a database", [](const std::string& d) { std::ofstream(d + "/corvane.db") << std::string(4096, 'x'); },
         "not a store"},
        {"newer store",
         [](const std::string& d) {
             { cvstore::Store s(d, true); }
             cvstore::Database db(d + "/corvane.db", cvstore::Database::Mode::ReadWrite);
             db.exec(("PRAGMA user_version = " + std::to_string(cvstore::currentSchemaVersion() + 1)).c_str());
         },
         "newer version"},
        {"database missing beside documents", [](const std::string&) {}, "but no database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const std::string dir = tmp.path().toStdString();
        c.make(dir);
        std::filesystem::create_directories(dir + "/documents/1/0");
        std::ofstream(dir + "/documents/1/0/1.1.txt") << "precious";
        const auto before = std::filesystem::exists(dir + "/corvane.db") ? std::filesystem::file_size(dir + "/corvane.db")
                                                                          : 0;
        for (bool create : {false, true})
            EXPECT_NE(refusal(dir, create).find(c.message), std::string::npos) << refusal(dir, create);
        EXPECT_EQ(std::filesystem::exists(dir + "/corvane.db") ? std::filesystem::file_size(dir + "/corvane.db") : 0,
                  before);
        std::ifstream in(dir + "/documents/1/0/1.1.txt");
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "precious");
    }
}

TEST(StoreOpen, AFirstVersionStoreIsUpgradedAndKeepsItsDocuments)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    makeFirstVersionStore(dir);
    // Read-only cannot upgrade, and says so.
    EXPECT_NE(refusal(dir, false, cvstore::Access::ReadOnly).find("older version"), std::string::npos);
    {
        cvstore::Store s(dir, false);
        EXPECT_EQ(s.db().integer("PRAGMA user_version"), cvstore::currentSchemaVersion());
        EXPECT_EQ(s.db().integer("PRAGMA application_id"), cvstore::StoreApplicationId);
        ASSERT_TRUE(s.profile(1));
        // The old full-text table's texts are in the index, the table gone.
        EXPECT_EQ(s.searchText(*cvcrit::parseFullText("\"old words\""), {}, 10).size(), 1u);
        EXPECT_EQ(s.db().integer("SELECT count(*) FROM sqlite_schema WHERE name = 'fulltext'"), 0);
        std::ofstream(dir + "/new.txt") << "new words";
        EXPECT_EQ(s.addProfile("MAIN", "A", {"new", "", "", "", "", ""}, dir + "/new.txt", "new words"), 2);
    }
    cvstore::Store again(dir, false, cvstore::Access::ReadOnly);
    EXPECT_EQ(again.dataset("MAIN")->count, 2);
}

TEST(StoreOpen, AFailedUpgradeLeavesTheStoreAsItWas)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    makeFirstVersionStore(dir);
    cvstore::Database db(dir + "/corvane.db", cvstore::Database::Mode::ReadWrite);
    const cvstore::SchemaStep steps[] = {
        cvstore::schemaSteps()[0],
        {2, "ALTER TABLE versions ADD COLUMN probe TEXT"},
        {3, "CREATE TABLE datasets(x)"},  // fails: the table exists
    };
    EXPECT_THROW(cvstore::upgradeSchema(db, steps), cvstore::StoreError);
    EXPECT_EQ(db.integer("PRAGMA user_version"), 0);
    EXPECT_EQ(db.integer("SELECT count(*) FROM pragma_table_info('versions') WHERE name = 'probe'"), 0);
    EXPECT_EQ(cvstore::schemaState(db), cvstore::SchemaState::Older);
    // Steps must follow each other.
    const cvstore::SchemaStep gap[] = {cvstore::schemaSteps()[0], {3, "SELECT 1"}};
    EXPECT_THROW(cvstore::upgradeSchema(db, gap), cvstore::StoreError);
}

TEST(StoreOpen, AnUpToDateStoreOpensWithoutWaitingForAWriter)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    { cvstore::Store(dir, true).addDataset("MAIN", ""); }
    cvstore::Database writer(dir + "/corvane.db", cvstore::Database::Mode::ReadWrite);
    cvstore::Transaction holding(writer);
    writer.exec("INSERT INTO datasets(name) VALUES('BUSY')");
    sqlite3_busy_timeout(writer.handle(), 0);
    for (auto access : {cvstore::Access::ReadWrite, cvstore::Access::ReadOnly}) {
        cvstore::Store reader(dir, false, access);
        sqlite3_busy_timeout(reader.db().handle(), 0);  // any wait would fail at once
        EXPECT_EQ(reader.datasets().size(), 1u);
    }
}
