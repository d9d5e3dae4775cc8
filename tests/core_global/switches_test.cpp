// The configuration of the desktop: INI files, the command line and the
// check of the desk-data directory.
#include "core/resetstate.h"
#include "core/dtglob.h"
#include "platform/win/kernel.h"
#include "tests/core_global/desk_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null text pointer reads as "", so a setting that was never stored compares equal to an empty
// expectation; building a std::string from null would be undefined.
std::string Text(const cvText& t) { return t.GtTextPtr() != nullptr ? t.GtTextPtr() : ""; }

class Switches : public ::testing::Test {
protected:
    Switches()
    {
        PdResetDesktopState();
        world.drives.writeFile("PROG/CVDSKTOP.EXE", "");
        PdSetModuleFileName(world.drives.hostPath("PROG/CVDSKTOP.EXE").c_str());
        // Writing a file brings its directory into being. DATA/KEEP also serves DeskDataCheck as a
        // path that exists but is no directory.
        world.drives.writeFile("DATA/KEEP", "");
        world.drives.writeFile("OTHER/KEEP", "");
    }
    ~Switches() override
    {
        // The module name lies on this fixture's drives. It is withdrawn here because world, being
        // a member, is destroyed only after this body ends.
        PdSetModuleFileName(nullptr);
        PdResetDesktopState();
    }

    DeskWorld world;
};

TEST_F(Switches, CommandLineTokens)
{
    struct Case {
        const char* line;
        std::string deskDir, echoDir, user, command;
    };
    const Case cases[] = {
        // lower case, backslash added
        {"/DESKDATA=C:\\DATA", "c:\\data\\", "", "", ""},
        // a value is cut at '-' and '/'; a switch without '=' is skipped
        {"/deskdata=c:\\data\\ -user=ab-cd /user", "c:\\data\\", "", "ab", ""},
        // longer names match over the switch's own length
        {"/deskdata=c:\\data /usercode=x /echodatadir=c:\\other\\", "c:\\data\\", "c:\\other\\", "x", ""},
        // the text after the first '='
        {"cvcommand=store=c:\\st /deskdata=c:\\data", "c:\\data\\", "", "", "store=c:\\st"},
        // an empty value and unknown switches change nothing
        {"/deskdata=c:\\data /user= /unknown=1 plain", "c:\\data\\", "", "", ""},
    };
    for (const Case& c : cases) {
        // A switch that is absent leaves its setting alone, so without the reset the user "x" of
        // the third row would still be set in the fourth.
        PdResetDesktopState();
        EXPECT_EQ(cvGlobal::cvParseCommandLine(c.line), 0) << c.line;
        EXPECT_EQ(Text(cvGlobal::DeskDir), c.deskDir) << c.line;
        EXPECT_EQ(Text(cvGlobal::EchoDir), c.echoDir) << c.line;
        EXPECT_EQ(Text(cvGlobal::UserCode), c.user) << c.line;
        EXPECT_EQ(Text(cvGlobal::CorvaneCommand), c.command) << c.line;
    }
    EXPECT_TRUE(world.boxes.empty());
    // The last row has no cvcommand, and the getter then gives null rather than an empty string.
    EXPECT_EQ(cvGlobal::cvGetCVCommand(), nullptr);
}

TEST_F(Switches, OnlyTheFirst128CharactersCount)
{
    // 120 blanks and the 6 characters of "/user=" leave room for 2 more, hence "ab". The deskdata
    // switch lies wholly beyond the limit, so DeskDir stays empty and the result is -1.
    const std::string padding(120, ' ');
    EXPECT_EQ(cvGlobal::cvParseCommandLine((padding + "/user=abcdefgh /deskdata=c:\\data").c_str()), -1);
    EXPECT_EQ(Text(cvGlobal::UserCode), "ab");
    EXPECT_TRUE(cvGlobal::DeskDir.GtTextStrLen() == 0);
}

TEST_F(Switches, IniFileThenCommandLine)
{
    world.drives.writeFile("PROG/DESKDATA.INI", "[switches]\ndeskdata=C:\\OTHER\nuser=FROMPROG\n");
    cvGlobal::cvReadIniFile();
    EXPECT_EQ(Text(cvGlobal::DeskDir), "C:\\OTHER\\");
    EXPECT_EQ(Text(cvGlobal::UserCode), "FROMPROG");

    // The Windows directory's file, once there, is the one read; values are
    // taken as written, and empty ones leave the setting alone.
    world.drives.writeFile("WINDOWS/CVDSKTOP.INI",
                           "[switches]\ndeskdata=C:\\Data\\\necho data=x\nuser=\ncvcommand=store=C:\\CV\n");
    // No reset before this second read: the empty user= must keep FROMPROG, and "echo data" with
    // its blank must not match the echo switch. A path that ends in a backslash already gets no
    // second one.
    cvGlobal::cvReadIniFile();
    EXPECT_EQ(Text(cvGlobal::DeskDir), "C:\\Data\\");
    EXPECT_EQ(Text(cvGlobal::UserCode), "FROMPROG");
    EXPECT_EQ(Text(cvGlobal::CorvaneCommand), "store=C:\\CV");
    EXPECT_EQ(Text(cvGlobal::EchoDir), "");

    // The command line comes last and wins over the INI file, with its values in lower case.
    // DeskDir is not named in it, so it keeps the value and the capitals of the file.
    EXPECT_EQ(cvGlobal::cvParseCommandLine("/user=Me /echodata=C:\\Other"), 0);
    EXPECT_EQ(Text(cvGlobal::UserCode), "me");
    EXPECT_EQ(Text(cvGlobal::EchoDir), "c:\\other\\");
    EXPECT_EQ(Text(cvGlobal::DeskDir), "C:\\Data\\");
    EXPECT_STREQ(cvGlobal::cvGetUserCode(), "me");
}

TEST_F(Switches, DeskDataCheck)
{
    struct Case {
        const char* deskDir;
        int result;
        const char* text;  // of the message, "" for none
    };
    // An empty setting gives 3003, an absent path 3018 and a path that names a file 3020. The
    // final backslash is optional, and a drive's root counts as a directory.
    const Case cases[] = {
        {"", -1, "3003"},
        {"C:\\MISSING\\", -1, "3018"},
        {"C:\\DATA\\KEEP\\", -1, "3020"},
        {"C:\\DATA\\", 0, ""},
        {"C:\\DATA", 0, ""},
        {"C:\\", 0, ""},
    };
    for (const Case& c : cases) {
        // Boxes of earlier rows would add up and spoil the count of one expected below.
        world.boxes.clear();
        // Stored directly and not through the parser, which would add the missing backslash before
        // the check sees it.
        cvGlobal::DeskDir.StTextStr(c.deskDir);
        EXPECT_EQ(cvGlobal::cvCheckSwitches(), c.result) << c.deskDir;
        if (*c.text == '\0') {
            EXPECT_TRUE(world.boxes.empty()) << c.deskDir;
            continue;
        }
        ASSERT_EQ(world.boxes.size(), 1u) << c.deskDir;
        EXPECT_EQ(world.boxes[0].caption, "3000");
        EXPECT_EQ(world.boxes[0].text, c.text);
        EXPECT_EQ(world.boxes[0].style, 0x2030u);
    }
}

TEST_F(Switches, OverlongDeskDataPathIsNotCutToAnother)
{
    // Cut to 128 characters this would name C:\DATA.
    const std::string longPath = "C:\\DATA\\" + std::string(125, 'x') + "\\";
    cvGlobal::DeskDir.StTextStr(longPath.c_str());
    EXPECT_EQ(cvGlobal::cvCheckSwitches(), -1);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0].text, "3018");
}

TEST_F(Switches, ProgramFiles)
{
    struct Case {
        const char* extension;
        const char* name;
        const char* path;
    };
    // The extension is passed before the name. The name is cut to 8 characters and the extension
    // to 4, so LONGERTHANEIGHT and HLPXX become LONGERTH.HLPX; with both empty the directory comes
    // back without a dot.
    const Case cases[] = {
        {"EXE", "CVDSKTOP", "C:\\PROG\\CVDSKTOP.EXE"},
        {"INI", "DESKDATA", "C:\\PROG\\DESKDATA.INI"},
        {"", "", "C:\\PROG\\"},
        {"HLPXX", "LONGERTHANEIGHT", "C:\\PROG\\LONGERTH.HLPX"},
    };
    for (const Case& c : cases) {
        cvText out;
        cvGlobal::cvGetProgFile(out, c.extension, c.name);
        EXPECT_EQ(Text(out), c.path);
    }
    cvText strings;
    cvGlobal::cvGetDeskStringsFile(strings);
    EXPECT_EQ(Text(strings), "C:\\PROG\\CVDSKTOP.CTX");
}

}  // namespace
