/*
 * Drives the file calls and the helpers for new and replaced files against real host files on a
 * temporary drive C:. Apart from the test of foreign handles, a test first makes a TempDrives,
 * whose host files the calls then reach by DOS path, often in another letter case. Results are
 * checked from both sides: the return value and the OFSTRUCT on one, the host file read back on
 * the other. An OFSTRUCT filled by a parse can be handed to a later OF_REOPEN, which takes the
 * path from it.
 */
#include "platform/win/files.h"
#include "platform/win/dosruntime.h"
#include "platform/win/filesync.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(Files, OpensSystemIniWithoutRegardToCase)
{
    TempDrives drives;
    // The host name is lower case and the DOS path below upper case, so the open succeeds only if
    // the lookup folds case.
    drives.writeFile("windows/system.ini", "[boot]\n");
    OFSTRUCT of;
    const HFILE f = OpenFile("C:\\WINDOWS\\SYSTEM.INI", &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[16] = {};
    // The file holds 7 bytes, "[boot]" and a line feed, so a read of 16 comes back short. The
    // zeroed rest of buf ends the string for the next check.
    EXPECT_EQ(_lread(f, buf, sizeof buf), 7u);
    EXPECT_STREQ(buf, "[boot]\n");
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(of.nErrCode, 0);
    // The record keeps the spelling the caller passed, not the lower-case name found on the host.
    EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\SYSTEM.INI");

    const HFILE g = _lopen("c:\\Windows\\System.Ini", READ | OF_SHARE_DENY_NONE);
    ASSERT_NE(g, HFILE_ERROR);
    EXPECT_EQ(_lclose(g), 0);
}

TEST(Files, ParseGivesTheFullPathAndOpensNothing)
{
    TempDrives drives;
    // Writing prog/x is just a way to get the directory prog, which _chdir needs.
    drives.writeFile("prog/x", "");
    ASSERT_EQ(_chdir("\\prog"), 0);
    OFSTRUCT of;
    // A successful parse returns 0 and not a handle, so there is nothing to close.
    EXPECT_EQ(OpenFile("cvdsktop.ctx", &of, OF_PARSE), 0);
    // The relative name is completed with the current drive and that drive's current directory.
    EXPECT_STREQ(of.szPathName, "C:\\prog\\cvdsktop.ctx");
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(of.fFixedDisk, 1);
    // An empty result could also mean an empty file, so the next line checks that the name itself
    // is absent.
    EXPECT_TRUE(drives.readFile("prog/cvdsktop.ctx").empty());
    EXPECT_FALSE(std::filesystem::exists(drives.hostPath("prog/cvdsktop.ctx")));

    // Missing directories and wildcards parse too; only the drive must exist.
    EXPECT_EQ(OpenFile("C:\\no\\such\\*.*", &of, OF_PARSE), 0);
    EXPECT_STREQ(of.szPathName, "C:\\no\\such\\*.*");
}

TEST(Files, ErrorCodes)
{
    TempDrives drives;
    drives.writeFile("dir/file", "");
    // A missing last name gives "file not found" and a missing directory before it "path not
    // found", also when creating. A directory opened as a file gives "access denied".
    struct Case {
        const char* path;
        UINT style;
        WORD error;
    } cases[] = {
        {"C:\\dir\\missing.txt", OF_READ, ERROR_FILE_NOT_FOUND},
        {"C:\\nodir\\missing.txt", OF_READ, ERROR_PATH_NOT_FOUND},
        {"C:\\dir", OF_READ, ERROR_ACCESS_DENIED},
        {"C:\\dir\\missing.txt", OF_EXIST, ERROR_FILE_NOT_FOUND},
        {"C:\\dir\\missing.txt", OF_DELETE, ERROR_FILE_NOT_FOUND},
        {"C:\\nodir\\new.txt", OF_CREATE, ERROR_PATH_NOT_FOUND},
        {"Q:\\x", OF_PARSE, ERROR_INVALID_DRIVE},
        {"C:\\dir\\*.txt", OF_READ, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        OFSTRUCT of;
        // The marker text shows that a failed call leaves szPathName alone. The record is
        // otherwise uninitialized, so the 0 in cBytes and the code in nErrCode must come from the
        // call.
        std::strcpy(of.szPathName, "unchanged");
        EXPECT_EQ(OpenFile(c.path, &of, c.style), HFILE_ERROR) << c.path;
        EXPECT_EQ(of.nErrCode, c.error) << c.path;
        EXPECT_STREQ(of.szPathName, "unchanged") << c.path;
        EXPECT_EQ(of.cBytes, 0) << c.path;
    }
}

TEST(Files, PathsBeyondTheRecordFailCleanly)
{
    TempDrives drives;
    OFSTRUCT of;
    // 3 + 130 = 133 characters, more than the 128 bytes of szPathName.
    const std::string longName = "C:\\" + std::string(130, 'a');
    EXPECT_EQ(OpenFile(longName.c_str(), &of, OF_PARSE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ERROR_FILENAME_EXCED_RANGE);
    // 3 + 124 = 127, which with the terminator fills szPathName exactly: the longest path that
    // still parses.
    const std::string fits = "C:\\" + std::string(124, 'a'); // 127 characters
    EXPECT_EQ(OpenFile(fits.c_str(), &of, OF_PARSE), 0);

    // A reopen record without a terminator is refused, not overrun.
    std::memset(of.szPathName, 'x', sizeof of.szPathName);
    // With OF_REOPEN the name argument is not needed and may be null; the path is read from the
    // record, which here holds 'x' in all its bytes.
    EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ERROR_FILENAME_EXCED_RANGE);
    // Without a record there is no place for an error code, so the return value alone reports the
    // failure.
    EXPECT_EQ(OpenFile("x", nullptr, OF_PARSE), HFILE_ERROR);
}

TEST(Files, ReopenCreateExistDelete)
{
    TempDrives drives;
    OFSTRUCT of;
    // Unlike a parse, OF_CREATE returns an open handle that the caller must close. The new host
    // file takes the case given here, as the read of "New.Dat" below shows.
    HFILE f = OpenFile("C:\\New.Dat", &of, OF_CREATE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(drives.readFile("New.Dat"), "abc");

    // Parse once, reopen many times from the record (the string file pattern).
    OFSTRUCT record;
    ASSERT_EQ(OpenFile("c:\\new.dat", &record, OF_PARSE), 0);
    for (int i = 0; i < 3; ++i) {
        // OF_READ is the zero access mode, so leaving it out still opens for reading. Each round
        // closes its handle, and the record stays usable for the next.
        f = OpenFile(nullptr, &record, OF_REOPEN | OF_SHARE_DENY_NONE);
        ASSERT_NE(f, HFILE_ERROR);
        // Three bytes are read into four, so the last zero ends the string.
        char buf[4] = {};
        EXPECT_EQ(_lread(f, buf, 3), 3u);
        EXPECT_STREQ(buf, "abc");
        EXPECT_EQ(_lclose(f), 0);
    }

    // OF_EXIST opens the file to test it and closes it again. The value returned says "found" but
    // is no longer a usable handle.
    f = OpenFile("C:\\NEW.DAT", &of, OF_EXIST);
    EXPECT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lclose(f), HFILE_ERROR); // already closed
    // A successful delete returns 1, again no handle. The upper-case name removes the host file
    // New.Dat.
    EXPECT_EQ(OpenFile("C:\\NEW.DAT", &of, OF_DELETE), 1);
    EXPECT_FALSE(std::filesystem::exists(drives.hostPath("New.Dat")));
}

TEST(Files, ReadWriteSeekTruncate)
{
    TempDrives drives;
    // The handle from _lcreat reads as well as writes; the _lread calls below use the same one.
    HFILE f = _lcreat("C:\\data.bin", 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "0123456789", 10), 10u);
    EXPECT_EQ(_llseek(f, 0, FILE_CURRENT), 10);
    // 10 bytes less 4 puts the position at 6.
    EXPECT_EQ(_llseek(f, -4, FILE_END), 6);
    // A write of zero bytes is not a no-op: it ends the file at the position, so 10 bytes shrink
    // to 6 and "6789" is lost.
    EXPECT_EQ(_lwrite(f, "", 0), 0u); // truncates at the position
    EXPECT_EQ(_llseek(f, 0, FILE_END), 6);
    EXPECT_EQ(_llseek(f, -1, FILE_BEGIN), HFILE_ERROR);
    // The origins are 0, 1 and 2 (begin, current, end), so 7 is refused just as a position before
    // the start is.
    EXPECT_EQ(_llseek(f, 0, 7), HFILE_ERROR);
    EXPECT_EQ(_llseek(f, 2, FILE_BEGIN), 2);
    char buf[16] = {};
    // From position 2 to the end at 6 leaves 4 bytes. The next read, at the end, gives 0 and not
    // an error.
    EXPECT_EQ(_lread(f, buf, sizeof buf), 4u); // short at the end
    EXPECT_STREQ(buf, "2345");
    EXPECT_EQ(_lread(f, buf, sizeof buf), 0u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(drives.readFile("data.bin"), "012345");

    // _lcreat empties an existing file; _lopen for reading cannot write.
    f = _lcreat("C:\\DATA.BIN", 0);
    // An end position of 0 shows that the six bytes are gone, and that DATA.BIN matched the
    // existing data.bin.
    EXPECT_EQ(_llseek(f, 0, FILE_END), 0);
    _lclose(f);
    f = _lopen("C:\\data.bin", READ);
    // _lwrite and _lread return UINT, so HFILE_ERROR (-1) must be cast before the comparison.
    EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));
    _lclose(f);
    // The access modes are 0 to 2 (read, write, both); 3 names none of them.
    EXPECT_EQ(_lopen("C:\\data.bin", 3), HFILE_ERROR);
}

TEST(Files, ForeignHandlesAreRefused)
{
    // Descriptors the file functions did not open (stdout here) are no HFILEs.
    char c;
    // 0, 1 and 2 are descriptors the process really has open, so a plain pass-through to the host
    // calls could succeed on them.
    EXPECT_EQ(_lwrite(1, "x", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lread(0, &c, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_llseek(2, 0, FILE_BEGIN), HFILE_ERROR);
    EXPECT_EQ(_lclose(1), HFILE_ERROR);
    EXPECT_EQ(_lclose(HFILE_ERROR), HFILE_ERROR);
}

// Only regular files open, also through a link; a FIFO is refused without
// waiting for its other end.
TEST(Files, OnlyRegularFilesOpen)
{
    TempDrives drives;
    drives.writeFile("PLAIN", "x");
    // An empty path gives the host directory behind C:, needed here because FIFOs and links are
    // made with host calls.
    const std::string root = drives.hostPath("");
    ASSERT_EQ(mkfifo((root + "/PIPE").c_str(), 0600), 0);
    ASSERT_EQ(symlink((root + "/PIPE").c_str(), (root + "/TOPIPE").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (root + "/TONULL").c_str()), 0);
    ASSERT_EQ(symlink((root + "/PLAIN").c_str(), (root + "/TOPLAIN").c_str()), 0);
    std::filesystem::create_directory(root + "/DIR");
    for (const char* name : {"C:\\PIPE", "C:\\TOPIPE", "C:\\TONULL", "C:\\DIR"}) {
        EXPECT_EQ(_lopen(name, READ), HFILE_ERROR) << name;
        // Opening a FIFO for writing normally waits for a reader, so a missing type check would
        // hang the test here and not just fail it.
        EXPECT_EQ(_lopen(name, WRITE), HFILE_ERROR) << name;
        OFSTRUCT record;
        EXPECT_EQ(OpenFile(name, &record, OF_READ), HFILE_ERROR) << name;
        EXPECT_EQ(record.nErrCode, ERROR_ACCESS_DENIED) << name;
    }
    const HFILE plain = _lopen("C:\\TOPLAIN", READ);
    EXPECT_NE(plain, HFILE_ERROR);
    _lclose(plain);
}

// New files only under new names; a replacement takes a link's name, not
// its target.
TEST(Files, CreateNewAndReplace)
{
    TempDrives drives;
    const std::string root = drives.hostPath("");
    drives.writeFile("TARGET", "kept");
    ASSERT_EQ(symlink((root + "/TARGET").c_str(), (root + "/LINK").c_str()), 0);
    // DANGLING points at a name that does not exist, yet the link itself takes up its own name.
    ASSERT_EQ(symlink((root + "/NOWHERE").c_str(), (root + "/DANGLING").c_str()), 0);
    // A name counts as taken in another letter case, as a link, and as a link without a target.
    for (const char* taken : {"C:\\TARGET", "C:\\target", "C:\\LINK", "C:\\DANGLING"}) {
        EXPECT_EQ(PdCreateNewFile(taken), HFILE_ERROR) << taken;
        EXPECT_TRUE(PdNameExists(taken)) << taken;
    }
    // Trying to create DANGLING must not have made its target, as an ordinary create through the
    // link would.
    EXPECT_FALSE(PdNameExists("C:\\NOWHERE"));
    const HFILE f = PdCreateNewFile("C:\\NEW");
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    EXPECT_EQ(_lclose(f), 0);
    // The lower-case "link" matches LINK. The new file takes over that directory entry, so TARGET
    // keeps its content.
    EXPECT_TRUE(PdReplaceFile("C:\\NEW", "C:\\link"));
    EXPECT_EQ(drives.readFile("LINK"), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(root + "/LINK"));
    EXPECT_EQ(drives.readFile("TARGET"), "kept");
    // The first replacement moved NEW away, so a second one has no source and fails.
    EXPECT_FALSE(PdReplaceFile("C:\\NEW", "C:\\OTHER"));  // gone by now
}
