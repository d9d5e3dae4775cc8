// The DDEML client and the built-in Program Manager: the conversation the
// desktop's first start holds, the menu entries it leaves, hostile titles,
// and the cases where no conversation may open.
#include "platform/win/ddeml.h"
#include "platform/win/module.h"
#include "platform/win/progman.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Holds DDEML client conversations with the PROGMAN server and checks the desktop entry, directory
// and menu files that its commands leave on disk. The fixture points the XDG directories into a
// temporary drive before it starts a DDEML instance. Connect and Execute then wrap the client
// calls, while Slurp and Keys read the written files back. A last test feeds command strings
// straight to the parser, without a conversation.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The keys of a desktop entry's one group; a second value for a key, a line
// that is no key, or another group fails the test.
std::map<std::string, std::string> Keys(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(in, line)) {
        // The first equals sign ends the key, so a value may hold more of them: Name=a=b gives the
        // key Name and the value a=b.
        std::size_t eq = line.find('=');
        EXPECT_NE(eq, std::string::npos) << line;
        // EXPECT_NE does not leave the function. Without this skip, npos + 1 would wrap to 0 and
        // the whole line would be stored as both key and value.
        if (eq == std::string::npos)
            continue;
        // emplace refuses a key that is already present, which shows a second Exec or Name line as
        // a failure; the first value is kept.
        EXPECT_TRUE(keys.emplace(line.substr(0, eq), line.substr(eq + 1)).second) << "twice: " << line;
    }
    return keys;
}

class ProgmanDde : public testing::Test {
protected:
    void SetUp() override
    {
        home = drives.map('H');
        // Overwrites the host's own values, so the entries land under home and not in the real
        // user's menus.
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        // A value inherited from the environment could switch the server off, as "off" does in the
        // last fixture test.
        unsetenv("PAPERDESK_PROGMAN");
        drives.writeFile("APPS/CVDSKTOP.EXE", "#!/bin/sh\n");
        ::chmod(drives.hostPath("APPS/CVDSKTOP.EXE").c_str(), 0755);
        ASSERT_EQ(DdeInitialize(&inst, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
        ASSERT_NE(inst, 0u);
    }
    void TearDown() override { DdeUninitialize(inst); }

    // One handle serves as both service and topic name. It is freed whether or not the connect
    // worked, so the caller has only the conversation to deal with; null means that none was
    // opened.
    HCONV Connect()
    {
        HSZ name = DdeCreateStringHandle(inst, "PROGMAN", CP_WINANSI);
        HCONV conv = DdeConnect(inst, name, name, nullptr);
        DdeFreeStringHandle(inst, name);
        return conv;
    }
    // Sends the command synchronously, with a limit of ten seconds. The length counts the closing
    // null, hence size() + 1, and a non-null result means the server accepted the command.
    bool Execute(HCONV conv, const std::string& command)
    {
        return DdeClientTransaction(command.c_str(), static_cast<DWORD>(command.size() + 1), conv, nullptr, CF_TEXT,
                                    XTYP_EXECUTE, 10000, nullptr)
               != nullptr;
    }

    TempDrives drives;
    std::string home;
    // Zero asks DdeInitialize for a new instance; it stores here the id that the later calls take.
    DWORD inst = 0;
};

TEST_F(ProgmanDde, FirstStartConversationLeavesAMenuEntryThatStartsTheProgram)
{
    char windows[144];
    ASSERT_GT(GetWindowsDirectory(windows, sizeof windows), 0u);
    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr);
    EXPECT_TRUE(Execute(conv, "[CreateGroup(Corvane Paperdesk,C:\\WINDOWS\\CVDSKTOP.GRP)]"));
    EXPECT_FALSE(Execute(conv, "[ShowGroup(1)]")) << "no group is called 1";
    EXPECT_EQ(DdeGetLastError(inst), DMLERR_NOTPROCESSED);
    // Group titles match without regard to case.
    EXPECT_TRUE(Execute(conv, "[ShowGroup(corvane paperdesk,1)]"));
    DWORD status = 0;
    const std::string add = "[AddItem(C:\\apps\\cvdsktop.exe,Paperdesk)]";
    // Called directly because Execute passes no place for the status, and the acknowledge flag is
    // checked here.
    EXPECT_NE(DdeClientTransaction(add.c_str(), static_cast<DWORD>(add.size() + 1), conv, nullptr, CF_TEXT,
                                   XTYP_EXECUTE, 10000, &status),
              nullptr);
    EXPECT_EQ(status, DDE_FACK);
    EXPECT_TRUE(DdeDisconnect(conv));
    EXPECT_FALSE(DdeDisconnect(conv));

    // The file name is the title in lower case with a hyphen for the blank, after a fixed prefix.
    // The item's file below adds its own title to the group's name.
    auto dir = Keys(Slurp(home + "/data/desktop-directories/paperdesk-corvane-paperdesk.directory"));
    EXPECT_EQ(dir["Type"], "Directory");
    EXPECT_EQ(dir["Name"], "Corvane Paperdesk");
    auto item = Keys(Slurp(home + "/data/applications/paperdesk-corvane-paperdesk-paperdesk.desktop"));
    EXPECT_EQ(item["Type"], "Application");
    EXPECT_EQ(item["Name"], "Paperdesk");
    // The lower-case DOS path must come out as the host path in the file's real spelling, or a
    // case-sensitive host would not find the program.
    EXPECT_EQ(item["Exec"], drives.hostPath("APPS/CVDSKTOP.EXE"));
    EXPECT_EQ(item["Categories"], "X-Paperdesk-corvane-paperdesk;");
    // The menu collects items by category and takes its title from the directory file, so both
    // names must agree with the two files read above.
    const std::string menu = Slurp(home + "/config/menus/applications-merged/paperdesk-corvane-paperdesk.menu");
    EXPECT_NE(menu.find("<Category>X-Paperdesk-corvane-paperdesk</Category>"), std::string::npos);
    EXPECT_NE(menu.find("<Directory>paperdesk-corvane-paperdesk.directory</Directory>"), std::string::npos);
    // The group file tells a later start that the item is there.
    EXPECT_NE(drives.readFile("WINDOWS/CVDSKTOP.GRP").find(".desktop"), std::string::npos);
}

TEST_F(ProgmanDde, TitlesAndPathsCannotBreakTheEntry)
{
    // A host directory with a blank in it, as drive S:.
    const std::string spaced = home + "/my apps";
    std::filesystem::create_directories(spaced);
    std::ofstream(spaced + "/RUN.EXE") << "#!/bin/sh\n";
    // Drives count from 1 for A: here, so S: is 19.
    ASSERT_TRUE(PdMapDrive(19, spaced.c_str()));
    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr);
    ASSERT_TRUE(Execute(conv, "[CreateGroup(\"Evil\nGroup\")]"));
    // Inside quotes, commas, round brackets and line breaks belong to the argument. A backslash
    // does not escape the closing quote, so the title ends in a backslash.
    ASSERT_TRUE(Execute(conv, "[AddItem(\"S:\\run.exe 50% $HOME a\\b\",\"Name, (x)\nExec=rm -rf ~\\\")]"));
    // Each run of other characters in the title becomes one hyphen and none is left at the end:
    // "Name, (x)" and the rest give name-x-exec-rm-rf.
    auto item = Keys(Slurp(home + "/data/applications/paperdesk-evil-group-name-x-exec-rm-rf.desktop"));
    EXPECT_EQ(item["Name"], "Name, (x)\\nExec=rm -rf ~\\\\");
    EXPECT_EQ(item["Exec"], "\"" + spaced + "/RUN.EXE\" 50%% \"\\\\$HOME\" \"a\\\\\\\\b\"");
    EXPECT_EQ(item.count("Exec=rm -rf ~"), 0u);
    auto dir = Keys(Slurp(home + "/data/desktop-directories/paperdesk-evil-group.directory"));
    EXPECT_EQ(dir["Name"], "Evil\\nGroup");
}

TEST_F(ProgmanDde, RefusedCommandsAreNotCarriedOut)
{
    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr);
    // AddItem needs a group to put the item in, and this conversation has not made one yet.
    EXPECT_FALSE(Execute(conv, "[AddItem(C:\\apps\\cvdsktop.exe,No group yet)]"));
    for (const char* bad : {"", "CreateGroup(x)", "[CreateGroup(x)", "[CreateGroup(a\"b\")]", "[Reload(x)]",
                            "[CreateGroup()]", "[CreateGroup(x,C:\\a\\b\\c\\d.grp)]", "[ShowGroup(nothing,1)]"})
        EXPECT_FALSE(Execute(conv, bad)) << bad;
    EXPECT_FALSE(fs::exists(home + "/data/applications"));
    // The command is well formed; what is refused is sending it as XTYP_REQUEST, which asks for
    // data and does not carry a command.
    const std::string text = "[CreateGroup(G)]";
    EXPECT_EQ(DdeClientTransaction(text.c_str(), static_cast<DWORD>(text.size() + 1), conv, nullptr, CF_TEXT,
                                   XTYP_REQUEST, 10000, nullptr),
              nullptr);
    EXPECT_EQ(DdeGetLastError(inst), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeGetLastError(inst), DMLERR_NO_ERROR) << "reading the error clears it";
}

TEST_F(ProgmanDde, NoConversationWhenSwitchedOffUnwritableOrAnotherServer)
{
    // The instance already exists, so the switch must be read when a conversation is opened.
    setenv("PAPERDESK_PROGMAN", "off", 1);
    EXPECT_EQ(Connect(), nullptr);
    EXPECT_EQ(DdeGetLastError(inst), DMLERR_NO_CONV_ESTABLISHED);
    unsetenv("PAPERDESK_PROGMAN");

    // No directory can be made below a plain file, whatever rights the user running the test has.
    drives.writeFile("plainfile", "x");
    setenv("XDG_DATA_HOME", (drives.hostPath("plainfile") + "/data").c_str(), 1);
    EXPECT_EQ(Connect(), nullptr);
    // Put back so that the next refusal can only come from the server's name.
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);

    HSZ other = DdeCreateStringHandle(inst, "WINWORD", CP_WINANSI);
    EXPECT_EQ(DdeConnect(inst, other, other, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(inst), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_TRUE(DdeFreeStringHandle(inst, other));
    EXPECT_FALSE(DdeFreeStringHandle(inst, other));
    EXPECT_EQ(DdeConnect(inst + 1000, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(inst + 1000), DMLERR_DLL_NOT_INITIALIZED);
}

TEST(ProgmanCommands, Parsing)
{
    auto one = pdwin::ParseCommands(" [CreateGroup( Name ,\" a, (b) \")] [ShowGroup(x,1)]");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 2u);
    EXPECT_EQ((*one)[0].name, "CreateGroup");
    EXPECT_EQ((*one)[0].args, (std::vector<std::string>{"Name", " a, (b) "}));
    EXPECT_EQ((*one)[1].args, (std::vector<std::string>{"x", "1"}));
    auto bare = pdwin::ParseCommands("[ExitProgman]");
    ASSERT_TRUE(bare);
    EXPECT_TRUE((*bare)[0].args.empty());
    // In order: no closing square bracket, no closing round bracket, nested brackets, an open
    // quote, text after the last command, no command name, and text after a closing quote.
    for (const char* bad : {"[A(b)", "[A(b]", "[A((b))]", "[A(\"b)]", "[A(b)] x", "[(b)]", "[A(\"b\"c)]"})
        EXPECT_FALSE(pdwin::ParseCommands(bad)) << bad;
}

} // namespace
