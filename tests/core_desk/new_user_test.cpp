// A new user's directories and the echo copy of the icons.
#include "tests/core_desk/desk_files_world.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test gets its own DeskFilesWorld, with the desk data on drive C and the echo on drive D. A
// test arranges files on the host side of these drives, calls cvDiskIO, and then checks the
// result, the host directories and the caught message boxes.
class NewUser : public ::testing::Test {
protected:
    DeskFilesWorld w;
};

TEST_F(NewUser, DirectoriesAlongThePath)
{
    cvDiskIO io;
    EXPECT_EQ(io.cvCreateDir("C:\\A\\B\\C\\"), 0);
    EXPECT_TRUE(fs::is_directory(w.world.drives.hostPath("A/B/C")));
    EXPECT_EQ(io.cvCreateDir("C:\\A\\B\\C"), 0);  // there already
    // F is a plain file, so no directory can be made below it. Asking for F itself fails too,
    // since the name exists but is no directory.
    w.world.drives.writeFile("F", "a file");
    EXPECT_EQ(io.cvCreateDir("C:\\F\\G"), -1);
    EXPECT_EQ(io.cvCreateDir("C:\\F"), -1);
    EXPECT_EQ(io.cvCreateDir(""), -1);
}

TEST_F(NewUser, UserDirectoriesAndTheirFailures)
{
    // Removed first, so that the directory checks below pass only if the call made both.
    fs::remove_all(w.DeskUserDir());
    fs::remove_all(w.EchoUserDir());
    EXPECT_EQ(cvDiskIO().cvCreateUserDirs(), 0);
    EXPECT_TRUE(fs::is_directory(w.DeskUserDir()));
    EXPECT_TRUE(fs::is_directory(w.EchoUserDir()));
    EXPECT_TRUE(w.TakeCaptions().empty());

    // The echo directory fails: said, but no failure.
    fs::remove_all(w.EchoUserDir());
    // A plain file takes the directory's name, which is free only after the removal above.
    w.world.drives.writeFile("ECHO/CLERK", "in the way", 'D');
    EXPECT_EQ(cvDiskIO().cvCreateUserDirs(), 0);
    ASSERT_EQ(w.world.boxes.size(), 1u);
    EXPECT_EQ(w.world.boxes[0].caption, "3006");
    EXPECT_EQ(w.world.boxes[0].text, "3045 D:\\ECHO\\CLERK");
    // Emptied so that the next count of one box covers the second call alone.
    w.world.boxes.clear();

    // The desk-data directory fails: the echo directory is not tried.
    fs::remove_all(w.DeskUserDir());
    w.world.drives.writeFile("DESKDATA/CLERK", "in the way");
    EXPECT_EQ(cvDiskIO().cvCreateUserDirs(), -1);
    // ECHO/CLERK is still blocked by its file, so trying the echo as well would have added a
    // second box.
    ASSERT_EQ(w.world.boxes.size(), 1u);
    EXPECT_EQ(w.world.boxes[0].caption, "3021");
    EXPECT_EQ(w.world.boxes[0].text, "3045 C:\\DESKDATA\\CLERK");
    EXPECT_EQ(w.world.boxes[0].style, static_cast<UINT>(MB_TASKMODAL | MB_ICONEXCLAMATION));
}

TEST_F(NewUser, IconsAreCopiedToTheEchoOnce)
{
    w.world.drives.writeFile("DESKDATA/CVICONS/ONE.ICO", "one");
    w.world.drives.writeFile("DESKDATA/CVICONS/TWO.BMP", "two");
    cvDiskIO().cvCopyIcons();
    EXPECT_EQ(w.world.drives.readFile("ECHO/CVICONS/ONE.ICO", 'D'), "one");
    EXPECT_EQ(w.world.drives.readFile("ECHO/CVICONS/TWO.BMP", 'D'), "two");
    // An icon directory that exists is left as it is.
    w.world.drives.writeFile("DESKDATA/CVICONS/THREE.ICO", "three");
    cvDiskIO().cvCopyIcons();
    EXPECT_FALSE(fs::exists(w.echoRoot + "/ECHO/CVICONS/THREE.ICO"));
}

}  // namespace
