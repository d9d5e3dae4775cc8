// A document's file and its row are made together: whatever fails between
// them, no file is left without its row and no row without its file.
#include "cvint/store.h"

#include <sqlite3.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Counts regular files at any depth, so directories left standing after their files were removed
// do not count. The iterator throws when dir does not exist, so the directory must have been made
// before.
std::size_t filesIn(const std::string& dir)
{
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        n += e.is_regular_file();
    return n;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.addDataset("MAIN", "");
        for (const char* name : {"a", "bad", "c"})
            std::ofstream(source(name)) << "words of " << name;
    }
    std::string source(const std::string& name) const { return tmp.path().toStdString() + "/" + name + ".txt"; }
    std::int64_t rows() { return store.db().integer("SELECT count(*) FROM versions"); }

    // The order of these members matters: dir is built from tmp and the store opens in dir. In
    // destruction the store goes first, before the temporary directory is deleted under it.
    QTemporaryDir tmp;
    std::string dir = tmp.path().toStdString() + "/store";
    cvstore::Store store{dir, true};
};

}  // namespace

TEST_F(DocumentFiles, AFailureAfterTheCopyRemovesTheFile)
{
    struct Injection {
        const char* where;
        std::function<void(cvstore::Store&)> arm, disarm;
    };
    // The first case fails at the insert of the version row. The second lets the inserts succeed
    // and fails only at the end, since a commit hook that returns nonzero turns the commit into a
    // rollback.
    const Injection injections[] = {
        {"version row",
         [](cvstore::Store& s) {
             s.db().exec("CREATE TRIGGER fail BEFORE INSERT ON versions BEGIN SELECT RAISE(ABORT, 'injected'); END");
         },
         [](cvstore::Store& s) { s.db().exec("DROP TRIGGER fail"); }},
        {"commit",
         [](cvstore::Store& s) { sqlite3_commit_hook(s.db().handle(), [](void*) { return 1; }, nullptr); },
         [](cvstore::Store& s) { sqlite3_commit_hook(s.db().handle(), nullptr, nullptr); }},
    };
    for (const auto& i : injections) {
        SCOPED_TRACE(i.where);
        i.arm(store);
        EXPECT_THROW(store.addProfile("MAIN", "A", {"a", "", "", "", "", ""}, source("a"), "words"),
                     cvstore::StoreError);
        // Disarmed before anything else is written: the hook stays on the connection and would
        // refuse the next commit too, and the trigger would stop the add after the loop.
        i.disarm(store);
        EXPECT_EQ(filesIn(dir + "/documents"), 0u);
        EXPECT_EQ(store.db().integer("SELECT count(*) FROM profiles"), 0);
        EXPECT_EQ(rows(), 0);
    }
    // The store works on afterwards.
    const auto number = store.addProfile("MAIN", "A", {"a", "", "", "", "", ""}, source("a"), "words");
    EXPECT_EQ(contents(store.versions(store.profile(number)->id)[0].path), "words of a");
    EXPECT_EQ(filesIn(dir + "/documents"), 1u);
}

TEST_F(DocumentFiles, AFailedDocumentInABatchTakesOnlyItsOwnFileAndRow)
{
    store.db().exec("CREATE TRIGGER fail BEFORE INSERT ON versions WHEN NEW.original_name = 'bad.txt' "
                    "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    {
        cvstore::Store::Batch batch(store);
        for (const char* name : {"a", "bad", "c"}) {
            try {
                // The error is caught inside the loop, so the batch stays open and c is still
                // added after bad has failed.
                store.addProfileInBatch("MAIN", "A", {name, "", "", "", "", ""}, source(name), name);
            } catch (const cvstore::StoreError&) {
                // Only bad may throw; that it did is shown by the two rows and two files counted
                // after the commit.
                EXPECT_STREQ(name, "bad");
            }
        }
        batch.commit();
    }
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(filesIn(dir + "/documents"), 2u);
    // A batch left without commit takes every file of it.
    {
        cvstore::Store::Batch batch(store);
        store.addProfileInBatch("MAIN", "A", {"c", "", "", "", "", ""}, source("c"), "c");
        // The file is in place before any commit: two from the first batch and one from this.
        // Leaving the scope has to take it away again.
        EXPECT_EQ(filesIn(dir + "/documents"), 3u);
    }
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(filesIn(dir + "/documents"), 2u);
}

TEST_F(DocumentFiles, AFileAlreadyInTheDocumentDirectoryIsNeverOverwritten)
{
    // What a store that lost its rows leaves where the next document's file would go.
    std::filesystem::create_directories(dir + "/documents/1/0");
    std::ofstream(dir + "/documents/1/0/1.1.txt") << "an older document";
    const auto number = store.addProfile("MAIN", "A", {"a", "", "", "", "", ""}, source("a"), "words");
    EXPECT_EQ(contents(dir + "/documents/1/0/1.1.txt"), "an older document");
    // The path comes from the version row, because the new file had to go somewhere other than
    // 1.1.txt.
    EXPECT_EQ(contents(store.versions(store.profile(number)->id)[0].path), "words of a");
}
