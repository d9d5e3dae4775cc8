// The store check removes what a killed import left, and only that.
#include "cvint/store_check.h"

#include <sqlite3.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Gives each test a store of its own with the dataset MAIN and a small file to import. The order
// of the members matters: tmp comes first because the paths are made from it, and store comes
// last, so that it is closed before the directory is removed.
class StoreCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.addDataset("MAIN", "");
        std::ofstream(source) << "words";
    }
    // The file that holds the document's first version; number must belong to an existing profile.
    std::string stored(std::int32_t number) { return store.versions(store.profile(number)->id)[0].path; }

    QTemporaryDir tmp;
    std::string dir = tmp.path().toStdString() + "/store", source = tmp.path().toStdString() + "/a.txt";
    cvstore::Store store{dir, true};
};

}  // namespace

TEST_F(StoreCheck, RemovesFilesWithoutARowAndReportsRowsWithoutAFile)
{
    const auto kept = store.addProfile("MAIN", "A", {"kept", "", "", "", "", ""}, source, "words");
    const auto lost = store.addProfile("MAIN", "A", {"lost", "", "", "", "", ""}, source, "words");
    // Only the file goes. Its row stays, which the check must report as missing and cannot repair.
    std::filesystem::remove(stored(lost));
    // What a process killed in the middle of an import leaves behind.
    std::filesystem::create_directories(dir + "/documents/1/7");
    std::ofstream(dir + "/documents/1/7/7001.1.txt") << "orphan";
    std::ofstream(dir + "/documents/1/7/7002.1-2") << "orphan";
    std::ofstream(dir + "/documents/notes.txt") << "the administrator's";

    // The first run only lists what it would remove; the second, with true, deletes it.
    auto report = cvstore::checkStore(store, false);
    EXPECT_EQ(report.removed.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir + "/documents/1/7/7001.1.txt"));  // only listed
    report = cvstore::checkStore(store, true);
    EXPECT_EQ(report.removed, (std::vector<std::string>{"documents/1/7/7001.1.txt", "documents/1/7/7002.1-2"}));
    // Two files of "orphan" with 6 bytes each.
    EXPECT_EQ(report.removedBytes, 12u);
    EXPECT_EQ(report.foreign, std::vector<std::string>{"documents/notes.txt"});
    ASSERT_EQ(report.missing.size(), 1u);
    EXPECT_NE(report.missing[0].find("document " + std::to_string(lost)), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir + "/documents/1/7/7001.1.txt"));
    EXPECT_TRUE(std::filesystem::exists(stored(kept)));
    EXPECT_TRUE(std::filesystem::exists(dir + "/documents/notes.txt"));
}

TEST_F(StoreCheck, WaitsForAnImportInProgressAndLeavesItsFiles)
{
    cvstore::Store importer(dir, false);
    // The optional lets the handler below end the batch while the check is still running.
    std::optional<cvstore::Store::Batch> batch;
    batch.emplace(importer);
    const auto number = importer.addProfileInBatch("MAIN", "A", {"new", "", "", "", "", ""}, source, "words");
    // The check finds the write lock taken; the import commits while it waits.
    sqlite3_busy_handler(
        store.db().handle(),
        [](void* pending, int) {
            auto& b = *static_cast<std::optional<cvstore::Store::Batch>*>(pending);
            if (b) {
                b->commit();
                b.reset();
            }
            return 1;
        },
        &batch);
    const auto report = cvstore::checkStore(store, true);
    EXPECT_FALSE(batch);  // it did wait
    EXPECT_TRUE(report.removed.empty());
    EXPECT_TRUE(std::filesystem::exists(importer.versions(importer.profile(number)->id)[0].path));
}
