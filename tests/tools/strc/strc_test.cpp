// The string-file compiler, run as the build runs it, and its output read
// back through the desktop's own look-up.
#include "core/dtstring.h"
#include "platform/win/dosdrives.h"
#include "platform/win/msgbox.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace std::string_literals;

// What one run of pdstrc left behind, read back before the next run can overwrite it.
struct CompileResult {
    // The raw result of std::system, not a decoded exit status, so the tests only compare it with
    // 0.
    int status;
    std::string output; // the compiled file, "" when none was written
    // Tells an empty output file from a missing one, since readFile gives "" for both.
    bool wroteOutput;
    std::string errors;
};

// Each test gets a fresh fixture and so an empty drive C:, but several runs inside one test share
// OUT.CTX and stderr.txt.
class Compiler : public ::testing::Test {
protected:
    std::string dir() const { return drives_.root('C'); }

    // Writes source (verbatim bytes) and runs pdstrc on it.
    CompileResult Compile(const std::string& source, const std::string& name = "src.txt")
    {
        drives_.writeFile(name, source);
        return RunOn(dir() + "/" + name);
    }

    // Runs pdstrc through the shell and collects its results. The paths are quoted because one
    // test uses a name with spaces; extraArgs is appended as it stands, so it must begin with a
    // space and bring its own quotes. The shell truncates stderr.txt on every run, so errors never
    // holds messages of an earlier one.
    CompileResult RunOn(const std::string& sourcePath, const std::string& extraArgs = {})
    {
        const std::string out = dir() + "/OUT.CTX";
        const std::string err = dir() + "/stderr.txt";
        std::string command = "'" PD_BIN_DIR "/pdstrc' '" + sourcePath + "' '" + out + "'" + extraArgs + " 2>'" + err + "'";
        int status = std::system(command.c_str());
        CompileResult r{status, drives_.readFile("OUT.CTX"), false, drives_.readFile("stderr.txt")};
        r.wroteOutput = std::ifstream(out).good();
        return r;
    }

    TempDrives drives_;
};

// The low bytes of v, least significant first, as the file stores its numbers: Le(24, 4) gives 18
// 00 00 00 in hex.
std::string Le(unsigned long v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// Covers entries out of order, mixed line ends, a comment inside an entry, an entry without text
// and a # that belongs to the text. "Hello" and "world" are joined by one space, while no space
// comes between the tab and the newline escape that starts the next line.
TEST_F(Compiler, CompilesEntriesContinuationsAndEscapesToTheFileLayout)
{
    const CompileResult r = Compile("# a comment\r\n"
                          "2 Hello\r\n"
                          "  # not text: a comment inside an entry\n"
                          "    world  \n"
                          "0\n"
                          "\n"
                          "5 A\\nB\\\\C\\x41\\t\n"
                          "  \\n\\nnext # kept\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string two = "Hello world";
    const std::string five = "A\nB\\CA\t\n\nnext # kept";
    // One 4-byte offset for each id from 0 to the highest, here 5, so the texts start at byte 24.
    const unsigned long body = 6 * 4;
    // Ids without an entry hold 0xFFFFFFFF. Each text has a 2-byte length before it and they
    // follow in id order, not source order: id 0 is at 24 with length 0, id 2 at 26 with 11 bytes,
    // so id 5 starts at 26 + 2 + 11 = 39.
    const std::string expected = Le(body, 4) + Le(0xFFFFFFFF, 4) + Le(body + 2, 4) + Le(0xFFFFFFFF, 4) +
                                 Le(0xFFFFFFFF, 4) + Le(body + 2 + 2 + two.size(), 4) + Le(0, 2) +
                                 Le(two.size(), 2) + two + Le(five.size(), 2) + five;
    EXPECT_EQ(r.output, expected);
}

TEST_F(Compiler, EmptySourceGivesAnEmptyFile)
{
    const CompileResult r = Compile("# nothing here\n\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The output is "" either way, so only this check shows that a file was made.
    EXPECT_TRUE(r.wroteOutput);
    EXPECT_EQ(r.output, "");
}

TEST_F(Compiler, RejectsBadSourcesNamingTheLine)
{
    struct Case {
        std::string source;
        // The start of the message after the directory; it may stop before the message's end.
        std::string error;
    };
    // Many cases sit on a limit: 8191 is the last id, 99999999999999999999 does not fit in 64
    // bits, and 70000 bytes exceed what the 2-byte length can hold. A blank line ends an entry, so
    // an indented line after it has nothing to continue.
    const Case cases[] = {
        {"8192 too far\n", "src.txt:1: string id 8192 is outside 0..8191"},
        {"99999999999999999999 x\n", "src.txt:1: string id 99999999999999999999 is outside"},
        {"1 one\n\n1 again\n", "src.txt:3: duplicate string id 1 (first given on line 1)"},
        {"  orphan\n", "src.txt:1: continuation line without a string id"},
        {"1 one\n\n  after a blank line\n", "src.txt:3: continuation line without a string id"},
        {"abc\n", "src.txt:1: expected a string id"},
        {"-1 negative\n", "src.txt:1: expected a string id"},
        {"12x text\n", "src.txt:1: expected a string id"},
        {"1 bad \\q escape\n", "src.txt:1: unknown escape \\q"},
        {"1 \\x4\n", "src.txt:1: \\x needs two hex digits"},
        {"1 \\x00\n", "src.txt:1: \\x00 cannot be part of a text"},
        {"1 ends in\\\n", "src.txt:1: a backslash ends the line"},
        {"1 caf\xC3\xA9\n", "src.txt:1: byte 0xC3 is not printable ASCII; write it as \\xC3"},
        {"1 ok\n  bad \\z\n", "src.txt:2: unknown escape \\z"},
        {"1:9lives text\n", "src.txt:1: the name of a string id must be a C identifier, not '9lives'"},
        {"1:A-B text\n", "src.txt:1: the name of a string id must be a C identifier, not 'A-B'"},
        {"1: text\n", "src.txt:1: the name of a string id must be a C identifier, not ''"},
        {"1:Same one\n2:Same two\n", "src.txt:2: duplicate name Same (first given to string id 1)"},
        {"1 " + std::string(70000, 'a') + "\n", "src.txt:1: the text of string id 1 is longer than 65535 bytes"},
    };
    for (const Case& c : cases) {
        // Planted before each run, so a compiler that merely stopped early would leave this file
        // and fail the wroteOutput check.
        drives_.writeFile("OUT.CTX", "stale");
        const CompileResult r = Compile(c.source);
        EXPECT_NE(r.status, 0) << c.error;
        EXPECT_NE(r.errors.find(dir() + "/" + c.error), std::string::npos) << r.errors;
        EXPECT_FALSE(r.wroteOutput) << "no output, and no stale one left: " << c.error;
    }
}

// A name follows the id directly after a colon. In "9 :a text" a space comes first, so the colon
// is part of the text and id 9 gets no define. The defines come out by id, 3, 5, 7, although the
// source lists 7, 3, 5.
TEST_F(Compiler, NamedIdsGoToTheHeaderAndChangeNothingInTheStringFile)
{
    const std::string header = dir() + "/ids.h";
    const CompileResult plain = Compile("7 Seven\n3 Three\n  more\n5\n9 :a text, not a name\n");
    drives_.writeFile("named.txt", "7:IDS_SEVEN Seven\n3:IdsThree Three\n  more\n5:IDS_EMPTY\n9 :a text, not a name\n");
    const CompileResult named = RunOn(dir() + "/named.txt", " '" + header + "'");
    ASSERT_EQ(named.status, 0) << named.errors;
    EXPECT_EQ(named.output, plain.output);
    EXPECT_EQ(drives_.readFile("ids.h"), "// The named string ids of named.txt, written by pdstrc: edit the source, not this.\n"
                                         "#ifndef PAPERDESK_IDS_H\n#define PAPERDESK_IDS_H\n\n"
                                         "#define IdsThree 3\n#define IDS_EMPTY 5\n#define IDS_SEVEN 7\n\n#endif\n");

    // Other texts under the same names leave the header as it was, time
    // included, so that nothing is recompiled for them.
    const auto written = std::filesystem::last_write_time(header);
    // Set back an hour so that a rewrite shows even where file times are coarse or the next run
    // follows at once.
    std::filesystem::last_write_time(header, written - std::chrono::hours(1));
    drives_.writeFile("named.txt", "7:IDS_SEVEN Seven again\n3:IdsThree Three\n5:IDS_EMPTY\n");
    ASSERT_EQ(RunOn(dir() + "/named.txt", " '" + header + "'").status, 0);
    EXPECT_EQ(std::filesystem::last_write_time(header), written - std::chrono::hours(1));
    // With the set of names changed the header has to be rewritten, and the dropped name must go
    // from it.
    drives_.writeFile("named.txt", "7:IDS_SEVEN Seven\n");
    ASSERT_EQ(RunOn(dir() + "/named.txt", " '" + header + "'").status, 0);
    EXPECT_EQ(drives_.readFile("ids.h").find("IdsThree"), std::string::npos);
}

TEST_F(Compiler, ReportsEveryBadLineAndUnreadableSources)
{
    const CompileResult several = Compile("x\n1 a\n1 b\n9000 c\n");
    EXPECT_NE(several.status, 0);
    for (const char* line : {":1:", ":3:", ":4:"})
        EXPECT_NE(several.errors.find(line), std::string::npos) << several.errors;

    const CompileResult missing = RunOn(dir() + "/no such file.txt");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos);

    // A third argument, the header, is accepted elsewhere; a fourth is one too many.
    const CompileResult usage = RunOn(dir() + "/x", " header extra");
    EXPECT_NE(usage.status, 0);
    EXPECT_NE(usage.errors.find("usage: pdstrc SOURCE OUTPUT"), std::string::npos);
}

TEST_F(Compiler, OutputReadsBackThroughTheStringLookUp)
{
    // Ids 0 and 8191 are the two ends of the allowed range, and id 3 has an entry without text.
    const CompileResult r = Compile("0 zero\n3\n7 line one\\nline two\n8191 last\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    cvStrings::PdResetStrings();
    // Any message box raised by the look-up becomes a test failure instead of waiting for an
    // answer.
    auto previous = PdSetMessageBoxHandler([](HWND, const char* text, const char*, UINT) {
        ADD_FAILURE() << "unexpected box: " << text;
        return IDOK;
    });
    cvStrings s;
    // TempDrives maps C: to the directory RunOn writes to, so this DOS path names the file just
    // compiled.
    ASSERT_EQ(s.cvInitStrings("C:\\OUT.CTX", nullptr), 0);
    EXPECT_STREQ(s.cvGetString(0), "zero");
    // An entry without text reads as "", whereas an id that has no entry gives a null pointer, as
    // the loop below checks in the gaps between the entries.
    EXPECT_STREQ(s.cvGetString(3), "");
    EXPECT_STREQ(s.cvGetString(7), "line one\nline two");
    EXPECT_STREQ(s.cvGetString(8191), "last");
    for (int none : {1, 2, 4, 6, 8, 8190})
        EXPECT_EQ(s.cvGetString(none), nullptr) << none;
    s.cvReleaseString();
    cvStrings::PdResetStrings();
    PdSetMessageBoxHandler(previous);
}

} // namespace
