// A power cut at any moment of a save leaves a desktop that reads as the old
// or the new one: every state the disk may hold under POSIX rules, built from
// the file-system changes the save made through the file functions.
#include "tests/core_desk/desk_files_world.h"
#include "tests/support/power_cut.h"

#include "core/cvdiskio.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class PowerCut : public ::testing::Test {
protected:
    PowerCut() { DeskFilesWorld::Configure(false); }

    int ReadAgain()
    {
        DeskFilesWorld::ResetDesktop();
        return cvDiskIO().cvReadAll(0);
    }

    // Records a save of the desktop as it is now; every state a cut may
    // leave must read as old or as now.
    void ExpectEveryCutReadsWhole(const std::string& oldShape)
    {
        const std::string newShape = DeskFilesWorld::Shape();
        const std::string dir = w.DeskUserDir();
        PowerCutRecorder recorder(dir);
        ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
        recorder.stop();
        const TreeState saved = PowerCutRecorder::snapshot(dir);
        const std::vector<TreeState> states = recorder.possibleStates();
        bool sawOld = false, sawNew = false;
        for (const TreeState& state : states) {
            PowerCutRecorder::materialize(state, dir);
            ASSERT_EQ(ReadAgain(), 0);
            const std::string shape = DeskFilesWorld::Shape();
            std::string files;
            for (const auto& [name, content] : state)
                files += name + "(" + std::to_string(content.size()) + ") ";
            EXPECT_TRUE(shape == oldShape || shape == newShape) << shape << ": " << files;
            EXPECT_TRUE(w.TakeCaptions().empty()) << files;
            sawOld = sawOld || shape == oldShape;
            sawNew = sawNew || shape == newShape;
        }
        EXPECT_TRUE(sawOld);
        EXPECT_TRUE(sawNew);
        EXPECT_GT(states.size(), 10u);
        PowerCutRecorder::materialize(saved, dir);
    }

    DeskFilesWorld w;
};

TEST_F(PowerCut, EveryCutOfASaveReadsWhole)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    DeskFilesWorld::AddFolder("Old", DeskFilesWorld::AddFolder("Letters"));
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    ASSERT_EQ(ReadAgain(), 0);
    const std::string oldShape = DeskFilesWorld::Shape();
    // A folder added, and one taken away, whose file the save removes.
    DeskFilesWorld::AddFolder("New");
    auto* letters = static_cast<cvFolderIcon*>(cvGlobal::MainFolder->GtDetailIcon(0));
    letters->DelFolderDetail(letters->GtDetailIcon(0), 1);
    ExpectEveryCutReadsWhole(oldShape);
}

// The same for a save that first finishes one cut off while it replaced the
// final set (only the temporary set is sealed).
TEST_F(PowerCut, EveryCutOfAFinishingSaveReadsWhole)
{
    ASSERT_EQ(cvGlobal::cvSetToDefault(), 0);
    DeskFilesWorld::AddFolder("Letters");
    ASSERT_EQ(cvDiskIO().cvSaveAll(), 0);
    const std::string sealed = w.DeskUserDir() + "/DESKTOP.SET";
    for (int steps = 0; fs::exists(sealed); ++steps) {
        ASSERT_LT(steps, 200);
        ASSERT_EQ(ReadAgain(), 0);
        if (DeskFilesWorld::Shape() != "Letters")
            cvGlobal::MainFolder->DelFolderDetail(cvGlobal::MainFolder->GtDetailIcon(1), 1);
        DeskFilesWorld::AddFolder("Cut");
        cvDiskIO::StSaveInterruption(steps);
        cvDiskIO().cvSaveAll();
        cvDiskIO::StSaveInterruption(-1);
    }
    ASSERT_EQ(ReadAgain(), 0);
    const std::string oldShape = DeskFilesWorld::Shape();
    ASSERT_EQ(oldShape, "Letters,Cut");
    DeskFilesWorld::AddFolder("Next");
    ExpectEveryCutReadsWhole(oldShape);
}

}  // namespace
