/*
 * Checks the DOS-style run-time calls for paths, number text, searches, file times and directory
 * changes. Splitting, joining and number text work on buffers alone; the rest act on scratch
 * drives mapped by a TempDrives in each test. A search lives in its find_t, filled by
 * _dos_findfirst and carried on by _dos_findnext. The last test is one long sequence whose later
 * steps rely on files left by earlier ones.
 */
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs a search to its end and returns the names in the order found, so comparing lists checks the
// order too. A failing first call also gives an empty list; tests that need the error call
// _dos_findfirst themselves.
std::vector<std::string> found(const char* pattern, unsigned attrib)
{
    std::vector<std::string> names;
    find_t entry;
    for (unsigned r = _dos_findfirst(pattern, attrib, &entry); r == 0; r = _dos_findnext(&entry))
        names.emplace_back(entry.name);
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(RunTime, SplitPath)
{
    // The extension starts at the last dot after the last separator: "name.tar.gz" gives .gz, the
    // dot in dir.x does not count, and ".." is all name.
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"C:\\PROG\\CVDSKTOP.EXE", "C:", "\\PROG\\", "CVDSKTOP", ".EXE"},
        {"C:\\PROG\\", "C:", "\\PROG\\", "", ""},
        {"name.tar.gz", "", "", "name.tar", ".gz"},
        {"a/b\\c.d", "", "a/b\\", "c", ".d"},
        {"D:file", "D:", "", "file", ""},
        {"C:\\dir.x\\noext", "C:", "\\dir.x\\", "noext", ""},
        {"..", "", "", "..", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char fname[_MAX_FNAME];
    _splitpath("C:\\x\\y.z", nullptr, nullptr, fname, nullptr);
    EXPECT_STREQ(fname, "y");

    // Parts longer than their buffers are cut, never overrun.
    const std::string longName = std::string(250, 'd') + "\\" + std::string(255, 'n');
    char dir[_MAX_DIR];
    // The input has 250 + 1 + 255 = 506 characters and is cut to 259; the directory takes 251 with
    // its backslash, which leaves 8 for the name.
    _splitpath(longName.c_str(), nullptr, dir, fname, nullptr);
    EXPECT_EQ(std::string(dir), std::string(250, 'd') + "\\");
    EXPECT_EQ(std::string(fname).size(), 8u); // the input itself is cut at _MAX_PATH - 1
}

TEST(RunTime, MakePath)
{
    // Only missing punctuation is added: "c" gets its colon, "\prog" its backslash and "ini" its
    // dot. Null and empty parts add nothing.
    struct Case {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* path;
    } cases[] = {
        {"C:", "\\PROG\\", "CVDSKTOP", ".CTX", "C:\\PROG\\CVDSKTOP.CTX"},
        {"c", "\\prog", "deskdata", "ini", "c:\\prog\\deskdata.ini"},
        {"C:", "\\PROG\\", "", "", "C:\\PROG\\"},
        {nullptr, nullptr, "name", nullptr, "name"},
        {"", "dir/", "f", ".e", "dir/f.e"},
    };
    for (const Case& c : cases) {
        char path[_MAX_PATH];
        _makepath(path, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(path, c.path);
    }
    char path[_MAX_PATH];
    const std::string huge(_MAX_DIR - 1, 'x');
    _makepath(path, "C:", huge.c_str(), huge.c_str(), "ext");
    EXPECT_EQ(std::string(path).size(), static_cast<std::size_t>(_MAX_PATH - 1));
}

TEST(RunTime, NumberText)
{
    char buf[40];
    EXPECT_STREQ(_ltoa(1, buf, 36), "1");
    EXPECT_STREQ(_ltoa(36, buf, 36), "10");
    EXPECT_STREQ(_ltoa(1295, buf, 36), "zz");
    EXPECT_STREQ(_ltoa(-42, buf, 10), "-42");
    // Base 10 writes a minus sign, but base 16 shows the 32-bit pattern, so -1 has eight digits
    // even where long has 64 bits.
    EXPECT_STREQ(_ltoa(-1, buf, 16), "ffffffff");
    EXPECT_STREQ(_itoa(-2147483647 - 1, buf, 10), "-2147483648");
    EXPECT_STREQ(_ultoa(4294967295ul, buf, 10), "4294967295");
    EXPECT_STREQ(_ultoa(4294967295ul, buf, 2), std::string(32, '1').c_str());
    EXPECT_STREQ(_itoa(0, buf, 36), "0");
    // Bases run from 2 to 36; one outside that range gives an empty text.
    EXPECT_STREQ(_itoa(5, buf, 1), "");
    EXPECT_STREQ(_itoa(5, buf, 37), "");
}

TEST(RunTime, SearchMasks)
{
    TempDrives drives;
    drives.writeFile("d/DESKTOP.SET", "12345");
    drives.writeFile("d/_______1.FLD", "");
    drives.writeFile("d/______10.fld", "");
    drives.writeFile("d/readme", "");
    drives.writeFile("d/.hidden", "");
    drives.writeFile("d/sub/inner", "");
    drives.writeFile("d/odd:name", ""); // no DOS path can name it
    chmod(drives.hostPath("d/readme").c_str(), 0444);

    // Names come sorted as if in lower case: '1' (0x31), '_' (0x5F), then 'd' (0x64). By plain
    // bytes DESKTOP.SET, with 'D' at 0x44, would stand before _______1.FLD. The dot file and the
    // directory show up only when their attribute is asked for.
    EXPECT_EQ(found("C:\\d\\*.*", _A_NORMAL), (Names{"______10.fld", "_______1.FLD", "DESKTOP.SET", "readme"}));
    EXPECT_EQ(found("C:\\D\\*.fld", _A_NORMAL | _A_ARCH), (Names{"______10.fld", "_______1.FLD"}));
    EXPECT_EQ(found("C:\\d\\*.", _A_NORMAL), (Names{"readme"}));
    EXPECT_EQ(found("C:\\d\\*.*", _A_SUBDIR), (Names{".", "..", "______10.fld", "_______1.FLD", "DESKTOP.SET", "readme", "sub"}));
    EXPECT_EQ(found("C:\\d\\*.*", _A_HIDDEN), (Names{".hidden", "______10.fld", "_______1.FLD", "DESKTOP.SET", "readme"}));
    EXPECT_EQ(found("C:\\d\\desktop.*", _A_NORMAL), (Names{"DESKTOP.SET"}));
    // Six underscores and one ? cover seven characters, but both stems have eight. With seven
    // underscores, only the name ending in a single digit fits.
    EXPECT_EQ(found("C:\\d\\______?.FLD", _A_NORMAL), Names{});
    EXPECT_EQ(found("C:\\d\\_______?.FLD", _A_NORMAL), (Names{"_______1.FLD"}));
    EXPECT_EQ(found("C:\\d\\READ??????", _A_NORMAL), (Names{"readme"})); // trailing ? match nothing
    EXPECT_EQ(found("C:\\d\\*.*", _A_VOLID), Names{});
    EXPECT_EQ(found("C:\\*.*", _A_SUBDIR), (Names{"d"})); // no "." or ".." at a root

    find_t entry;
    ASSERT_EQ(_dos_findfirst("c:\\D\\desktop.set", _A_NORMAL, &entry), 0u);
    EXPECT_EQ(entry.size, 5);
    EXPECT_EQ(entry.attrib, _A_ARCH);
    EXPECT_NE(entry.wr_date, 0u);
    EXPECT_EQ(_dos_findnext(&entry), ERROR_NO_MORE_FILES);
    ASSERT_EQ(_dos_findfirst("C:\\d\\readme", _A_NORMAL, &entry), 0u);
    // Root may write in spite of mode 0444, so the read-only bit is checked for other users only.
    if (geteuid() != 0) {
        EXPECT_EQ(entry.attrib, _A_ARCH | _A_RDONLY);
    }
    ASSERT_EQ(_dos_findfirst("C:\\d\\sub", _A_SUBDIR, &entry), 0u);
    EXPECT_EQ(entry.attrib, _A_SUBDIR);
    EXPECT_EQ(_dos_findfirst("C:\\d\\sub", _A_NORMAL, &entry), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_dos_findfirst("C:\\d\\none.*", _A_NORMAL, &entry), ERROR_FILE_NOT_FOUND);
    // A missing directory has its own error, unlike a name with no match. The failed call also
    // leaves no search to carry on.
    EXPECT_EQ(_dos_findfirst("C:\\nodir\\*.*", _A_NORMAL, &entry), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(_dos_findnext(&entry), ERROR_NO_MORE_FILES);
}

TEST(RunTime, PatternMatchingStaysFastOnHostileInput)
{
    TempDrives drives;
    drives.writeFile(std::string(200, 'a'), "");
    // A matcher that tries every split among sixty stars would practically never finish on 200
    // letters without a b; with no time limit here, that shows as a hang.
    const std::string pattern = "C:\\" + std::string(60, '*') + "b";
    EXPECT_EQ(found(pattern.c_str(), _A_NORMAL), Names{});
}

TEST(RunTime, FileDateAndTime)
{
    TempDrives drives;
    const HFILE f = _lcreat("C:\\stamp", 0);
    ASSERT_NE(f, HFILE_ERROR);
    // 2024-03-15 13:45:30 local time.
    const unsigned date = ((2024 - 1980) << 9) | (3 << 5) | 15;
    // Hours start at bit 11 and minutes at bit 5; seconds are kept halved, so only an even number
    // comes back unchanged: 30 is stored as 15.
    const unsigned time = (13 << 11) | (45 << 5) | (30 / 2);
    ASSERT_EQ(_dos_setftime(f, date, time), 0u);
    unsigned d = 0, t = 0;
    ASSERT_EQ(_dos_getftime(f, &d, &t), 0u);
    EXPECT_EQ(d, date);
    EXPECT_EQ(t, time);
    _lclose(f);
    EXPECT_EQ(_dos_getftime(f, &d, &t), ERROR_INVALID_HANDLE);

    find_t entry;
    ASSERT_EQ(_dos_findfirst("C:\\STAMP", _A_NORMAL, &entry), 0u);
    EXPECT_EQ(entry.wr_date, date);
    EXPECT_EQ(entry.wr_time, time);

    // The DOS year field counts from 1980 and cannot go below it, so 1970 becomes 1 January 1980,
    // midnight.
    PdTimeToDosDateTime(0, &d, &t); // before 1980
    EXPECT_EQ(d, (0u << 9) | (1u << 5) | 1u);
    EXPECT_EQ(t, 0u);
}

TEST(RunTime, DirectoriesDeleteRename)
{
    TempDrives drives;
    EXPECT_EQ(_mkdir("C:\\Users"), 0);
    EXPECT_EQ(_mkdir("c:\\USERS"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(_mkdir("C:\\no\\deeper"), -1);
    EXPECT_TRUE(std::filesystem::is_directory(drives.hostPath("Users")));

    drives.writeFile("Users/DESKTEMP.ACC", "new");
    drives.writeFile("Users/DESKTOP.ACC", "old");
    EXPECT_EQ(_rmdir("C:\\users"), -1); // not empty
    // Renaming onto an existing file fails, as on DOS.
    EXPECT_EQ(_rename("C:\\users\\desktemp.acc", "C:\\users\\desktop.acc"), -1);
    // Replacing a file takes two steps: the old one must be deleted before the rename can succeed.
    EXPECT_EQ(_unlink("C:\\users\\desktop.acc"), 0);
    EXPECT_EQ(_unlink("C:\\users\\desktop.acc"), -1);
    EXPECT_EQ(_rename("C:\\users\\desktemp.acc", "C:\\users\\DESKTOP.ACC"), 0);
    EXPECT_EQ(drives.readFile("Users/DESKTOP.ACC"), "new");
    // A change of case only renames the entry itself.
    EXPECT_EQ(_rename("C:\\users\\desktop.acc", "C:\\users\\Desktop.acc"), 0);
    // The new name finds the very entry being renamed, which must not count as an existing target.
    EXPECT_EQ(drives.readFile("Users/Desktop.acc"), "new");

    drives.map('D');
    // Drives count as separate devices, so a rename between them fails instead of copying.
    EXPECT_EQ(_rename("C:\\users\\desktop.acc", "D:\\desktop.acc"), -1);
    EXPECT_EQ(errno, EXDEV);

    unsigned attrib = 0;
    ASSERT_EQ(_dos_getfileattr("C:\\USERS", &attrib), 0u);
    EXPECT_EQ(attrib, _A_SUBDIR);
    EXPECT_EQ(_dos_getfileattr("C:\\none", &attrib), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_access("C:\\users\\desktop.acc", _A_READ | _A_WRITE), 0);
    EXPECT_EQ(_access("C:\\users\\none", _A_EXIST), -1);
    if (geteuid() != 0) {
        ASSERT_EQ(_dos_setfileattr("C:\\users\\desktop.acc", _A_RDONLY), 0u);
        EXPECT_EQ(_unlink("C:\\users\\desktop.acc"), -1); // read-only files stay
        ASSERT_EQ(_dos_setfileattr("C:\\users\\desktop.acc", _A_NORMAL), 0u);
    }
    EXPECT_EQ(_unlink("C:\\users"), -1); // a directory is no file
    EXPECT_EQ(_unlink("C:\\users\\desktop.acc"), 0);

    ASSERT_EQ(_chdir("C:\\users"), 0);
    EXPECT_EQ(_rmdir("C:\\users"), -1); // the current directory stays
    // Leaving the directory, now empty, is what lets _rmdir remove it.
    ASSERT_EQ(_chdir("C:\\"), 0);
    EXPECT_EQ(_rmdir("C:\\users"), 0);
    EXPECT_EQ(_rmdir("C:\\"), -1);
}
