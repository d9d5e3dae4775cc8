// `dmsadmin upgrade` gives a store directory's free pages back, as an
// upgrade or deletions leave them, and keeps every document.
#include "cvint/store.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs the real program on the store and returns what it printed. An exit code other than 0 fails
// the test and shows the program's error output.
std::string runUpgrade(const std::string& store)
{
    QProcess p;
    p.start(QStringLiteral(PD_BIN_DIR "/dmsadmin"),
            {QStringLiteral("--store"), QString::fromStdString(store), QStringLiteral("upgrade")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

TEST(StoreCompact, UpgradeCompactsAStoreWithManyFreePagesAndKeepsItsDocuments)
{
    QTemporaryDir dir;
    const std::string store = dir.path().toStdString() + "/store", file = dir.path().toStdString() + "/a.txt";
    std::ofstream(file) << "a note";
    std::int32_t kept = 0;
    {
        cvstore::Store s(store, true);
        s.addDataset("MAIN", "");
        // 200 comments of 4000 characters make some 800,000 bytes, so deleting all but one
        // document leaves most of the file as free pages.
        const std::string filler(4000, 'x');
        for (int i = 0; i < 200; ++i) {
            cvstore::ProfileFields f;
            f.name = "note " + std::to_string(i);
            f.comment = filler;
            const auto n = s.addProfile("MAIN", "ANNA", f, file, "word" + std::to_string(i));
            if (i == 0)
                kept = n;
        }
        s.db().exec(("DELETE FROM profiles WHERE number <> " + std::to_string(kept)).c_str());
        // The write-ahead log is brought into the database file and emptied, so that the file's
        // size taken below counts everything.
        s.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        EXPECT_GT(s.freeShare(), 0.5);
    }
    // Measured after the block has closed the store and before the program rewrites the file.
    const auto before = std::filesystem::file_size(store + "/corvane.db");

    EXPECT_NE(runUpgrade(store).find("compacted"), std::string::npos);
    cvstore::Store s(store, false);
    EXPECT_EQ(s.freeShare(), 0);
    EXPECT_LT(std::filesystem::file_size(store + "/corvane.db"), before / 2);
    ASSERT_TRUE(s.profile(kept));
    EXPECT_EQ(s.profile(kept)->name, "note 0");

    // Nothing to give back: it says where the store stands and rewrites nothing.
    EXPECT_EQ(runUpgrade(store).find("compact"), std::string::npos);
}

}  // namespace
