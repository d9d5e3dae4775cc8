/*
 * Tests reading and writing of INI files through the profile calls, on files laid out on temporary
 * drives. Small helpers wrap the string call so that a test can compare whole results, with lists
 * shown in readable form. Writing tests compare the host file byte for byte, because an edit must
 * leave the other lines alone. Calls without a file name work on WIN.INI in the Windows directory,
 * where the devices section also shows printers from a source that can be set.
 */
#include "platform/win/printers.h"
#include "platform/win/profile.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads in binary, so the line ends of the fixture reach the test unchanged. A file that cannot be
// opened gives an empty string.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(PD_FIXTURES_DIR) + "/files/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fills the buffer with 0x7f first, so bytes the call did not write cannot pass for text ends or
// zeros. The string is cut to the returned count, which leaves out the terminator.
std::string get(const char* section, const char* key, const char* def, const char* file, int size = 256)
{
    std::string buf(static_cast<std::size_t>(size), '\x7f');
    const int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
    return buf.substr(0, static_cast<std::size_t>(n));
}

// A list result with its 0 bytes shown as '|'.
std::string list(const char* section, int size, const char* file, int* result = nullptr)
{
    std::string buf(static_cast<std::size_t>(size), '\x7f');
    const int n = GetPrivateProfileString(section, nullptr, "unused", buf.data(), size, file);
    if (result)
        *result = n;
    // A list ends at its first pair of 0 bytes. Both are shown, so "One|Two||" means two names and
    // the end mark. If there is no pair, the whole buffer is shown.
    const std::size_t end = buf.find(std::string(2, '\0'));
    std::string shown = end == std::string::npos ? buf : buf.substr(0, end + 2);
    for (char& c : shown)
        if (c == '\0')
            c = '|';
    return shown;
}

} // namespace

TEST(Profile, ReadsWithWindowsRules)
{
    TempDrives drives;
    drives.writeFile("DATA/desk.ini", fixture("sample.ini"));
    const char* file = "C:\\data\\DESK.INI";
    EXPECT_EQ(get("switches", "DESKDATA", "", file), "C:\\DATA\\");
    EXPECT_EQ(get("SWITCHES", "cvcommand", "", file), "store=C:\\DMS"); // quotes removed
    EXPECT_EQ(get("Switches", "later", "", file), "duplicate section");
    EXPECT_EQ(get("settings", "echo programs", "dflt", file), ""); // present but empty
    EXPECT_EQ(get("settings", "missing", "dflt  ", file), "dflt"); // default, blanks off
    // A null default acts as an empty string.
    EXPECT_EQ(get("nosection", "programs", nullptr, file), "");
    EXPECT_EQ(get("settings", "; the DMS command", "no", file), "no"); // comments are no keys
    // A missing file or directory is no error when reading: the default comes back.
    EXPECT_EQ(get("switches", "deskdata", "", "C:\\data\\missing.ini"), "");
    EXPECT_EQ(get("switches", "deskdata", "d", "C:\\nodir\\x.ini"), "d");

    // The value is cut to the buffer: size - 1 characters and a terminator.
    char small[5];
    // Five bytes hold four characters and the terminator, so the value is cut to "C:\P" and 4 is
    // returned.
    EXPECT_EQ(GetPrivateProfileString("settings", "programs", "", small, sizeof small, file), 4);
    EXPECT_STREQ(small, "C:\\P");
    // A size of 0 leaves no room even for a terminator, and the result is 0.
    EXPECT_EQ(GetPrivateProfileString("settings", "programs", "", small, 0, file), 0);
}

TEST(Profile, ListsSectionsAndKeysWithTruncation)
{
    TempDrives drives;
    // Section One appears twice in different case, and its key a is repeated as A, to test how
    // duplicates are listed.
    drives.writeFile("t.ini", "[One]\na=1\nbb=2\n[Two]\nc=3\n[one]\nA=dup\nd=4\n");
    const char* file = "C:\\t.ini";
    int n = 0;
    EXPECT_EQ(list(nullptr, 64, file, &n), "One|Two||");
    // The count covers each name with its own 0 byte, 4 + 4 = 8, but not the extra 0 that ends the
    // list.
    EXPECT_EQ(n, 8);
    // Both occurrences of the section are joined: d comes from the second one, while A is left out
    // because a was already listed.
    EXPECT_EQ(list("ONE", 64, file, &n), "a|bb|d||");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(list("none", 64, file, &n), "||");
    EXPECT_EQ(n, 0);
    // Cut lists end with two 0 bytes and report size - 2.
    EXPECT_EQ(list(nullptr, 7, file, &n), "One|T||");
    // Size 7 leaves 5 bytes for names: "One", its 0 byte and "T". Two 0 bytes fill the rest.
    EXPECT_EQ(n, 5);
    // Size 6 leaves 4 bytes, "One" and its 0 byte. With the two closing 0 bytes there are three in
    // a row, of which the helper shows the first pair.
    EXPECT_EQ(list(nullptr, 6, file, &n), "One||");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(list("one", 4, file, &n), "a||");
    EXPECT_EQ(n, 2);
    // One byte has room for a single 0, so there is no pair to find and the helper shows the whole
    // buffer.
    EXPECT_EQ(list("one", 1, file, &n), "|");
    EXPECT_EQ(n, 0);
}

TEST(Profile, IntegerValues)
{
    TempDrives drives;
    drives.writeFile("n.ini", "[Size]\ntotalprogs=123456\nbad=abc\nmixed=42kb\nneg=-3\nquoted=\"7\"\n");
    const char* file = "C:\\n.ini";
    EXPECT_EQ(GetPrivateProfileInt("size", "TOTALPROGS", 0, file), 123456u);
    // The default stands in for a missing key only. A key that is present without leading digits
    // gives 0, and digits before other text count, as in 42kb.
    EXPECT_EQ(GetPrivateProfileInt("size", "bad", 9, file), 0u);
    EXPECT_EQ(GetPrivateProfileInt("size", "mixed", 9, file), 42u);
    // The result is unsigned, so -3 arrives wrapped round and must be cast back by a caller who
    // expects a sign.
    EXPECT_EQ(GetPrivateProfileInt("size", "neg", 9, file), static_cast<UINT>(-3));
    // Quotes are taken off before the number is read.
    EXPECT_EQ(GetPrivateProfileInt("size", "quoted", 9, file), 7u);
    EXPECT_EQ(GetPrivateProfileInt("size", "missing", 9, file), 9u);
}

TEST(Profile, WritingKeepsTheRestOfTheFile)
{
    TempDrives drives;
    const std::string original = fixture("sample.ini");
    drives.writeFile("desk.ini", original);
    const char* file = "C:\\DESK.INI";

    // Changing a key touches its line only, in the file's own line ends.
    ASSERT_TRUE(WritePrivateProfileString("SETTINGS", "Programs", "D:\\BIN", file));
    std::string expected = original;
    // 16 is the length of "programs=C:\PROG". The key keeps the spelling it has in the file,
    // although the call passed "Programs".
    expected.replace(expected.find("programs=C:\\PROG"), 16, "programs=D:\\BIN");
    EXPECT_EQ(drives.readFile("desk.ini"), expected);

    // A new key goes to the end of its section, before the blank line.
    ASSERT_TRUE(WritePrivateProfileString("settings", "data", "C:\\DATA", file));
    // The + 2 steps over the line end of the section's last key, so the new line lands between
    // that key and the blank line.
    expected.insert(expected.find("\r\n\r\n[switches]") + 2, "data=C:\\DATA\r\n");
    EXPECT_EQ(drives.readFile("desk.ini"), expected);

    // A new section goes to the end of the file.
    ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", file));
    // A blank line is put before the new section, and the added lines use the CR LF ends of the
    // file.
    expected += "\r\n[New]\r\nk=v\r\n";
    EXPECT_EQ(drives.readFile("desk.ini"), expected);
    EXPECT_EQ(get("new", "K", "", file), "v");
}

TEST(Profile, DeletingKeysAndSections)
{
    TempDrives drives;
    drives.writeFile("desk.ini", fixture("sample.ini"));
    const char* file = "C:\\desk.ini";

    // A null value with a key given deletes that one key; its neighbours stay, as the check of
    // cvcommand shows.
    ASSERT_TRUE(WritePrivateProfileString("switches", "DESKDATA", nullptr, file));
    EXPECT_EQ(get("switches", "deskdata", "gone", file), "gone");
    EXPECT_EQ(get("switches", "cvcommand", "", file), "store=C:\\DMS");

    // A null key deletes the section, every occurrence of it.
    ASSERT_TRUE(WritePrivateProfileString("Switches", nullptr, nullptr, file));
    EXPECT_EQ(get("switches", "later", "gone", file), "gone");
    EXPECT_EQ(list(nullptr, 64, file), "Settings||");
    EXPECT_EQ(get("settings", "programs", "", file), "C:\\PROG");
    // rfind with position 0 tests for a prefix: the comment before the first section must survive
    // both deletions.
    EXPECT_EQ(drives.readFile("desk.ini").rfind("; Workstation settings\r\n", 0), 0u);

    // Deleting from a file that does not exist creates nothing.
    EXPECT_TRUE(WritePrivateProfileString("s", nullptr, nullptr, "C:\\none.ini"));
    EXPECT_FALSE(std::filesystem::exists(drives.hostPath("none.ini")));
}

TEST(Profile, CreatesFilesAndRefusesLineBreaks)
{
    TempDrives drives;
    ASSERT_TRUE(WritePrivateProfileString("Switches", "deskdata", "C:\\DATA", "C:\\deskdata.ini"));
    // A new file gets plain line feeds, and no blank line before its first section.
    EXPECT_EQ(drives.readFile("deskdata.ini"), "[Switches]\ndeskdata=C:\\DATA\n");
    // A missing file is created, but a missing directory is not.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "C:\\nodir\\x.ini"));

    // Nothing a caller passes may add lines, keys or sections of its own.
    EXPECT_FALSE(WritePrivateProfileString("Switches", "user", "x\n[boot]\nshell=evil", "C:\\deskdata.ini"));
    // Written as "a=b=v", this would read back as key a with value "b=v".
    EXPECT_FALSE(WritePrivateProfileString("Switches", "a=b", "v", "C:\\deskdata.ini"));
    EXPECT_FALSE(WritePrivateProfileString("Switches", "k\r", "v", "C:\\deskdata.ini"));
    // The bracket would end the section name early, leaving a section named a.
    EXPECT_FALSE(WritePrivateProfileString("a]b", "k", "v", "C:\\deskdata.ini"));
    // A key of blanks alone has no name left once the blanks are dropped.
    EXPECT_FALSE(WritePrivateProfileString("s", " ", "v", "C:\\deskdata.ini"));
    // All five refused writes must leave the file exactly as it was.
    EXPECT_EQ(drives.readFile("deskdata.ini"), "[Switches]\ndeskdata=C:\\DATA\n");
}

TEST(Profile, PlainNamesLiveInTheWindowsDirectory)
{
    TempDrives drives;
    drives.writeFile("WINDOWS/system.ini", "[boot]\nshell=progman.exe\n");
    // A name without a directory is looked up in the Windows directory, not in the current one.
    EXPECT_EQ(get("boot", "shell", "", "SYSTEM.INI"), "progman.exe");
    ASSERT_TRUE(WriteProfileString("devices", "Printer", "pdf,FILE:"));
    // WIN.INI did not exist here; the first write creates it inside the Windows directory.
    EXPECT_EQ(drives.readFile("WINDOWS/WIN.INI"), "[devices]\nPrinter=pdf,FILE:\n");
    char buf[32];
    EXPECT_EQ(GetProfileString("Devices", "printer", "", buf, sizeof buf), 9);
    EXPECT_STREQ(buf, "pdf,FILE:");
    EXPECT_EQ(GetProfileInt("devices", "none", 5), 5u);
}

TEST(Profile, HostileFilesAreHandled)
{
    TempDrives drives;
    // A long line of junk with 0 bytes, then a good section.
    std::string junk(200000, '\0');
    // 7919 is odd, so each run of 256 steps yields every byte value once, including 0, line feeds,
    // brackets and equals signs.
    for (std::size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919) % 256);
    // The length 12 is given because the text holds 0 bytes, at which a plain C string would stop:
    // 6 bytes for the section line and 6 for the key line.
    drives.writeFile("junk.ini", std::string("[a\0b]\nk\0x=1\n", 12) + junk + "\n[good]\nkey=value\n");
    EXPECT_EQ(get("good", "key", "", "C:\\junk.ini"), "value");
    EXPECT_EQ(get("a", "k", "none", "C:\\junk.ini"), "1"); // names end at a 0 byte
    ASSERT_TRUE(WritePrivateProfileString("good", "key", "new", "C:\\junk.ini"));
    EXPECT_EQ(get("good", "key", "", "C:\\junk.ini"), "new");
    EXPECT_NE(drives.readFile("junk.ini").find(junk), std::string::npos); // the junk line kept

    // Files over the size limit are neither read nor rewritten.
    drives.writeFile("huge.ini", "[s]\nk=v\n" + std::string(2u << 20, 'x'));
    EXPECT_EQ(get("s", "k", "dflt", "C:\\huge.ini"), "dflt");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "w", "C:\\huge.ini"));
    // 8 bytes for "[s]" and "k=v" with their line ends, plus 2 MiB of filler: the refused write
    // did not change the size.
    EXPECT_EQ(std::filesystem::file_size(drives.hostPath("huge.ini")), 8u + (2u << 20));

    // A FIFO or a directory under the name is no file: nothing waits, nothing is written.
    ASSERT_EQ(mkfifo(drives.hostPath("pipe.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(drives.hostPath("dir.ini"));
    for (const char* name : {"C:\\pipe.ini", "C:\\dir.ini"}) {
        // Opening a FIFO for reading normally waits for a writer, so a missing type check would
        // hang here.
        EXPECT_EQ(get("s", "k", "dflt", name), "dflt") << name;
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "w", name)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(drives.hostPath("pipe.ini")));
}

TEST(Profile, WritesThroughALinkAndKeepsPermissions)
{
    TempDrives drives;
    drives.writeFile("real.ini", "[s]\nk=v\n");
    // 0640 differs from the usual 0644 of a new file, so a rewrite that forgot to carry the
    // permissions over would show.
    std::filesystem::permissions(drives.hostPath("real.ini"), std::filesystem::perms(0640));
    std::filesystem::create_symlink(drives.hostPath("real.ini"), drives.hostPath("link.ini"));
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "w", "C:\\link.ini"));
    // The link must still be a link afterwards, with the new value in the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(drives.hostPath("link.ini")));
    EXPECT_EQ(drives.readFile("real.ini"), "[s]\nk=w\n");
    EXPECT_EQ(std::filesystem::status(drives.hostPath("real.ini")).permissions(), std::filesystem::perms(0640));
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.root()), {}), 2);
}

TEST(Profile, SystemPrintersReadAsInstalledDevices)
{
    TempDrives drives;
    // Office also gets an entry in WIN.INI below, to test which one wins. "Bad=Name" cannot be a
    // key because of its equals sign, so it is left out.
    PdSetSystemPrinterSource([] { return std::vector<std::string>{"CupsPDF", "Office", "Bad=Name"}; });
    ASSERT_TRUE(WriteProfileString("devices", "HP LaserJet", "HPPCL,LPT1:"));
    ASSERT_TRUE(WriteProfileString("devices", "Office", "OWN,LPT2:"));
    char buf[128];
    const int n = GetProfileString("Devices", nullptr, "", buf, sizeof buf);
    // The entries of the file come first and in its order, then the printers it does not name.
    // With a 0 byte after each, 12 + 7 + 8 = 27.
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), std::string("HP LaserJet\0Office\0CupsPDF\0", 27));
    GetProfileString("devices", "cupspdf", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "CUPS,CUPS:");
    GetProfileString("devices", "Office", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "OWN,LPT2:") << "WIN.INI's own entry wins";
    // 4 is the length of the default "none", so the printer was not found.
    EXPECT_EQ(GetProfileString("devices", "Bad=Name", "none", buf, sizeof buf), 4);
    // The source is shared by the whole process, so it is cleared before other tests read the
    // devices section.
    PdSetSystemPrinterSource({});
    // Nothing of them was written into the file.
    EXPECT_EQ(drives.readFile("WINDOWS/WIN.INI").find("CupsPDF"), std::string::npos);
}
