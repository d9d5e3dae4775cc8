/*
 * Checks the mapping from DOS paths with drive letters to host paths and back. A drive table gives
 * each letter its host root; a DOS path is made absolute against the current drive and that
 * drive's directory, then matched to the names on disk without regard to case. The table is shared
 * by the whole process, so tests that change it hold a TempDrives, which puts the old one back at
 * its end.
 */
#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/files.h"
#include "platform/win/dosruntime.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <string>

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Saves the old value, then sets the variable, or removes it when value is null. The name
    // pointer is kept as it is, so it must outlive the object; the tests pass literals.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The text is copied because the pointer from getenv may go stale once setenv runs.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Tells a variable that was unset from one set to an empty text, so that the destructor
    // removes the first and restores the second.
    bool had_ = false;
    std::string old_;
};

// Folds result and error code into one text so that a table row can expect either, as in "error
// 15" for an unmapped drive.
std::string qualified(const char* path)
{
    std::string full;
    const int error = PdQualifyPath(path, full);
    return error ? "error " + std::to_string(error) : full;
}

} // namespace

TEST(DriveTable, FromEnvironment)
{
    // Good entries survive beside bad ones: the bare word and the relative root are dropped, while
    // the trailing slash, lower-case letter, colon and spaces are tolerated.
    ScopedEnv drives("PAPERDESK_DRIVES", "C=/srv/paperdesk/c/; d:=/data ;Z=/;bogus;Q=relative");
    const PdDriveTable t = PdDefaultDriveTable();
    EXPECT_EQ(t.roots['C' - 'A'], "/srv/paperdesk/c");
    EXPECT_EQ(t.roots['D' - 'A'], "/data");
    EXPECT_EQ(t.roots['Z' - 'A'], "/");
    EXPECT_EQ(t.roots['Q' - 'A'], "");
    // Drive numbers count from 1, so 3 is C:, while the arrays count from 0.
    EXPECT_EQ(t.currentDrive, 3);
    EXPECT_EQ(t.currentDirs['C' - 'A'], "\\");

    PdDriveTable parsed;
    EXPECT_FALSE(PdParseDriveList("C=/a;=/b", parsed));
    EXPECT_TRUE(PdParseDriveList("E=/e", parsed));
}

TEST(DriveTable, DefaultsUnderTheDataDirectory)
{
    ScopedEnv drives("PAPERDESK_DRIVES", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", "/nonexistent/xdg");
    PdDriveTable t = PdDefaultDriveTable();
    EXPECT_EQ(t.roots['C' - 'A'], "/nonexistent/xdg/paperdesk/c");
    EXPECT_EQ(t.roots['Z' - 'A'], "/");

    // A table without C: still gets the default C:.
    ScopedEnv onlyD("PAPERDESK_DRIVES", "D=/d");
    // onlyD is destroyed first and removes the variable again; then the outer object restores the
    // value from before the test.
    t = PdDefaultDriveTable();
    EXPECT_EQ(t.roots['C' - 'A'], "/nonexistent/xdg/paperdesk/c");
    // The default Z: comes with an unset list; this one names drives but not Z:, which stays
    // unmapped.
    EXPECT_EQ(t.roots['Z' - 'A'], "");
}

TEST(DriveTable, TempDrivesRestoreTheTable)
{
    const PdDriveTable before = PdGetDriveTable();
    {
        TempDrives drives;
        drives.map('D');
        EXPECT_FALSE(PdDriveRoot(4).empty());
        EXPECT_EQ(PdDriveRoot(26), "");
    }
    const PdDriveTable after = PdGetDriveTable();
    EXPECT_EQ(after.roots, before.roots);
    EXPECT_EQ(after.currentDrive, before.currentDrive);
}

TEST(DosPath, Qualification)
{
    TempDrives drives;
    drives.map('D');
    drives.writeFile("sub/x", "");
    // Gives C: a current directory for the relative rows: "file.txt" starts from \sub and "C:.."
    // climbs from there to the root. D: keeps its own, still the root, so "d:x" becomes D:\x.
    ASSERT_EQ(_chdir("C:\\sub"), 0);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"file.txt", "C:\\sub\\file.txt"},
        {".\\a\\..\\b", "C:\\sub\\b"},
        {"\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI"},
        {"c:/dir//name", "C:\\dir\\name"},
        {"C:", "C:\\sub"},
        {"C:..", "C:\\"},
        {"d:x", "D:\\x"},
        {"*.*", "C:\\sub\\*.*"},
        // Climbing never leaves the drive's root.
        {"..\\..\\..\\etc\\passwd", "C:\\etc\\passwd"},
        {"C:\\..\\..", "C:\\"},
        {"E:\\x", "error 15"},
        {"\\\\server\\share", "error 3"},
        {"", "error 3"},
        {"a<b", "error 123"},
        {"C:\\a:b", "error 123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qualified(c.in), c.out) << c.in;
    EXPECT_EQ(qualified(std::string(300, 'a').c_str()), "error 206");
}

TEST(DosPath, ResolvesWithoutRegardToCase)
{
    TempDrives drives;
    drives.writeFile("Data/Users/file.TXT", "x");
    std::string host, full;
    ASSERT_EQ(PdResolvePath("c:\\DATA\\users\\FILE.txt", host, &full), 0);
    // The host path takes the spelling on disk, while the DOS path keeps the caller's, apart from
    // the drive letter in upper case.
    EXPECT_EQ(host, drives.hostPath("Data/Users/file.TXT"));
    EXPECT_EQ(full, "C:\\DATA\\users\\FILE.txt");

    // A new name is taken as given; a missing directory on the way fails.
    ASSERT_EQ(PdResolvePath("C:\\data\\NewName.Txt", host), 0);
    EXPECT_EQ(host, drives.hostPath("Data/NewName.Txt"));
    EXPECT_EQ(PdResolvePath("C:\\nodir\\x", host), 3);
    EXPECT_EQ(PdResolvePath("C:\\data\\users\\file.txt\\x", host), 3);
    // Wildcards pass PdQualifyPath, as "*.*" does in the test above, but cannot name one host
    // file, so resolving refuses them.
    EXPECT_EQ(PdResolvePath("C:\\data\\*.txt", host), 123);

    // A path that climbs above the root stays inside the drive.
    ASSERT_EQ(PdResolvePath("C:\\..\\..\\Data", host), 0);
    EXPECT_EQ(host, drives.hostPath("Data"));
}

TEST(DosPath, ExactNameWinsOverOtherCases)
{
    TempDrives drives;
    drives.writeFile("a.txt", "lower");
    drives.writeFile("A.TXT", "upper");
    std::string host;
    ASSERT_EQ(PdResolvePath("C:\\A.TXT", host), 0);
    EXPECT_EQ(host, drives.hostPath("A.TXT"));
    ASSERT_EQ(PdResolvePath("C:\\a.Txt", host), 0);
    EXPECT_EQ(host, drives.hostPath("A.TXT")); // first in byte order
}

// Look-ups of names that do not exist as given read the directory once for
// many, and still see every change: the program's own and others'.
TEST(DosPath, RepeatedLookUpsSeeEveryChange)
{
    TempDrives drives;
    drives.writeFile("DIR/keep", "");
    std::string host;
    const unsigned long before = pdwin::directoriesListed();
    for (int i = 0; i < 50; ++i) {
        // Each round looks up a name that is not there, creates it and deletes it in another
        // spelling. A listing kept from earlier must take in both changes, or _unlink fails.
        const std::string name = "C:\\dir\\NEW" + std::to_string(i);
        ASSERT_EQ(PdResolvePath(name.c_str(), host), 0);
        const HFILE f = _lcreat(name.c_str(), 0);
        ASSERT_NE(f, HFILE_ERROR);
        _lclose(f);
        ASSERT_EQ(_unlink(("C:\\DIR\\new" + std::to_string(i)).c_str()), 0) << i;
    }
    // Fifty rounds of look-up, creation and deletion would cost far more than ten listings if the
    // program's own changes threw the kept listing away.
    EXPECT_LT(pdwin::directoriesListed() - before, 10u);

    // Another program's new name, in another case, at a later moment than
    // ours (changes within one clock tick of ours may go unseen).
    const auto later = [&drives](int seconds) {
        // Leaves the access time alone and moves the directory's modification time ahead, so the
        // change shows however coarse the clock is.
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, drives.hostPath("DIR").c_str(), times, 0), 0);
    };
    ASSERT_EQ(PdResolvePath("C:\\DIR\\other.txt", host), 0);
    EXPECT_EQ(host, drives.hostPath("DIR/other.txt"));
    drives.writeFile("DIR/OTHER.TXT", "x");
    later(1);
    ASSERT_EQ(PdResolvePath("C:\\DIR\\other.txt", host), 0);
    EXPECT_EQ(host, drives.hostPath("DIR/OTHER.TXT"));
    // And its removal, after one of ours.
    ASSERT_EQ(_rename("C:\\DIR\\keep", "C:\\DIR\\Kept"), 0);
    std::filesystem::remove(drives.hostPath("DIR/OTHER.TXT"));
    // Two seconds ahead, since one second could repeat the time set by the first call.
    later(2);
    ASSERT_EQ(PdResolvePath("C:\\DIR\\other.txt", host), 0);
    EXPECT_EQ(host, drives.hostPath("DIR/other.txt"));
    ASSERT_EQ(PdResolvePath("C:\\DIR\\KEEP", host), 0);
    EXPECT_EQ(host, drives.hostPath("DIR/KEEP"));
    ASSERT_EQ(PdResolvePath("C:\\DIR\\KEPT", host), 0);
    EXPECT_EQ(host, drives.hostPath("DIR/Kept"));
}

TEST(DosPath, HostToDos)
{
    TempDrives drives;
    const std::string d = drives.map('D');
    PdMapDrive(4, (drives.root() + "/inner").c_str()); // D: inside C:, the longer root wins
    std::string dos;
    ASSERT_TRUE(PdHostToDosPath(drives.root() + "/inner/prog/desktop", dos));
    EXPECT_EQ(dos, "D:\\prog\\desktop");
    ASSERT_TRUE(PdHostToDosPath(drives.root() + "/other/./x/../y", dos));
    EXPECT_EQ(dos, "C:\\other\\y");
    ASSERT_TRUE(PdHostToDosPath(drives.root(), dos));
    EXPECT_EQ(dos, "C:\\");
    EXPECT_FALSE(PdHostToDosPath("/not/mapped/anywhere", dos));
    // A backslash in a host name would read as a separator in the DOS path, so there is no DOS
    // form.
    EXPECT_FALSE(PdHostToDosPath(drives.root() + "/back\\slash", dos));
    EXPECT_FALSE(PdHostToDosPath("relative/path", dos));
}

TEST(DosPath, CurrentDriveAndDirectory)
{
    TempDrives drives;
    drives.map('D');
    drives.writeFile("one/two/f", "");
    char buf[_MAX_PATH];
    EXPECT_EQ(_getdrive(), 3);
    ASSERT_EQ(_chdir("one"), 0);
    ASSERT_EQ(_chdir("TWO"), 0);
    EXPECT_STREQ(_getdcwd(3, buf, sizeof buf), "C:\\one\\TWO");
    EXPECT_EQ(PdCurrentHostDirectory(), drives.hostPath("one/two"));
    EXPECT_EQ(_chdir("missing"), -1);
    EXPECT_EQ(_chdir("C:\\one\\two\\f"), -1); // a file is no directory

    ASSERT_EQ(_chdrive(4), 0);
    EXPECT_EQ(_getdrive(), 4);
    EXPECT_STREQ(_getcwd(buf, sizeof buf), "D:\\");
    ASSERT_EQ(_chdir("C:\\"), 0); // changes C:'s directory, not the drive
    EXPECT_EQ(_getdrive(), 4);
    EXPECT_STREQ(_getdcwd(3, buf, sizeof buf), "C:\\");
    EXPECT_EQ(_chdrive(5), -1);
    EXPECT_EQ(_getdcwd(5, buf, sizeof buf), nullptr);
    EXPECT_EQ(_getdcwd(3, buf, 3), nullptr); // "C:\" needs 4 bytes
}

TEST(DosPath, DefaultDriveCIsCreatedOnUse)
{
    TempDrives drives;
    const std::string root = drives.root() + "/made/c";
    PdMapDrive(3, root.c_str());
    std::string host;
    // Succeeds although x does not exist, and creates the mapped directory with its parent on the
    // way.
    ASSERT_EQ(PdResolvePath("C:\\x", host), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root));
}
