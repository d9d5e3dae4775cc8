// Real starts of the desktop program on bad and good configurations: what
// the user is told, and how the program ends.
#include <gtest/gtest.h>

#include "desktop_process.h"
#include "platform/win/user.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

namespace {

// Runs the desktop program as a separate process and judges it from outside: by its exit code, the
// message boxes it showed, its windows and the files it left. Each test builds a DesktopWorld and
// puts directories, files and switches in place before it starts the program. Tests that reach a
// main window close it before they take the exit code. A refused start ends with failed, unless
// the program runs as the shell; a normal end gives 0.
constexpr int failed = -1;

// Polls every 10 ms until the condition holds or the timeout has passed. The condition runs once
// more for the result, so one that turns true during the last sleep still counts, and it must bear
// being called again after it succeeded.
template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < timeoutMs)
        QThread::msleep(10);
    return condition();
}

// The box with that caption and text id was shown.
::testing::AssertionResult Shown(const DesktopWorld& world, int captionId, int textId)
{
    // Caption and text are parted by a tab in a line of boxes; the substring match lets the line
    // carry more around them.
    const std::string wanted = DesktopWorld::Text(captionId) + "\t" + DesktopWorld::Text(textId);
    for (const std::string& line : world.boxes())
        if (line.find(wanted) != std::string::npos)
            return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& line : world.boxes())
        all += "\n  " + line;
    return ::testing::AssertionFailure() << "no box " << captionId << "/" << textId << " among:" << all;
}

struct BadDeskData {
    // Becomes the last part of the test's name, as in
    // Start/DeskDataChecks.NameTheFaultAndEndTheStart/Missing, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    const char* switches;
    int textId;
};

class DeskDataChecks : public ::testing::TestWithParam<BadDeskData> {};

TEST_P(DeskDataChecks, NameTheFaultAndEndTheStart)
{
    DesktopWorld world;
    world.write("C:\\PLAIN.TXT", "not a directory");
    world.switches(GetParam().switches);
    world.start();
    EXPECT_EQ(world.finish(), failed);
    EXPECT_TRUE(Shown(world, 3000, GetParam().textId));
    EXPECT_EQ(world.boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Start, DeskDataChecks,
                         ::testing::Values(BadDeskData{"NotConfigured", "user=tester\n", 3003},
                                           BadDeskData{"Missing", "deskdata=C:\\NOWHERE\nuser=tester\n", 3018},
                                           BadDeskData{"AFile", "deskdata=C:\\PLAIN.TXT\nuser=tester\n", 3020}),
                         [](const auto& p) { return std::string(p.param.name); });

// The configuration lacks deskdata just as in the NotConfigured case and gives the same box 3003,
// but with the program named as shell in system.ini the exit code is 0 instead of -1.
TEST(Start, AsTheShellAFailedStartEndsTheSession)
{
    DesktopWorld world;
    world.write("C:\\WINDOWS\\system.ini", "[boot]\nshell=cvdsktop.exe\n");
    world.switches("user=tester\n");
    world.start();
    EXPECT_EQ(world.finish(), 0) << "the session ends as after ExitWindows";
    EXPECT_TRUE(Shown(world, 3000, 3003));
}

TEST(Start, CommandLineWinsOverTheIniFile)
{
    DesktopWorld world;
    world.mkdir("C:\\DESK");
    world.switches("deskdata=C:\\DESK\nuser=tester\n");
    // The ini file names a directory that exists, the command line one that does not. Text 3018,
    // which the Missing case also expects, therefore shows that the command line's value was used.
    world.start({"/deskdata=c:\\elsewhere"});
    EXPECT_EQ(world.finish(), failed);
    EXPECT_TRUE(Shown(world, 3000, 3018));
}

TEST(Start, AStoreThatCannotBeOpenedEndsTheStart)
{
    DesktopWorld world;
    world.mkdir("C:\\DESK");
    world.write("C:\\STOREFILE", "a file where the store should be");
    // deskdata is valid here, so the start gets past the directory checks and fails at the store,
    // whose path is a plain file.
    world.switches("deskdata=C:\\DESK\nuser=tester\ncvcommand=store=C:\\STOREFILE\n");
    world.start();
    EXPECT_EQ(world.finish(), failed);
    EXPECT_TRUE(Shown(world, 3000, 3001));
}

TEST(Start, ANewUserWhoDeclinesGetsNoDesktop)
{
    DesktopWorld world;
    world.standard();
    world.start({}, "no");
    EXPECT_EQ(world.finish(), failed);
    EXPECT_TRUE(Shown(world, 1529, 1530));
    EXPECT_FALSE(std::filesystem::exists(world.host("C:\\DESK\\tester")));
}

// A desktop that runs is closed again through its exit dialog.
void StartsWithDefaults(DesktopWorld& world, const std::string& answer)
{
    world.start({}, answer);
    HWND main = world.waitForMainWindow();
    ASSERT_NE(main, nullptr) << "the main window opened";
    EXPECT_EQ(world.closeThroughExitDialog(main), 0);
}

// The menu entries the Program Manager item became.
std::vector<std::string> MenuEntries(const DesktopWorld& world)
{
    std::vector<std::string> out;
    std::error_code ignored;
    // With the error code a missing directory yields an end iterator and so an empty list, where
    // the constructor without it would throw. The second user's check needs this after the
    // directory was removed.
    for (const auto& e : std::filesystem::directory_iterator(world.home("share/applications"), ignored))
        out.push_back(e.path().filename().string());
    return out;
}

TEST(Start, ANewUserWhoAcceptsGetsDirectoriesTheDefaultDesktopAndAMenuEntry)
{
    DesktopWorld world;
    world.standard();
    StartsWithDefaults(world, "yes");
    EXPECT_TRUE(Shown(world, 1529, 1530));
    EXPECT_EQ(world.boxes().size(), 1u) << "no message for the missing desktop of a new user";
    EXPECT_TRUE(std::filesystem::exists(world.host("C:\\DESK\\tester\\DESKTOP.SET"))) << "the exit dialog saved";
    const std::vector<std::string> entries = MenuEntries(world);
    ASSERT_EQ(entries.size(), 1u);
    std::ifstream entry(world.home("share/applications/" + entries[0]));
    const std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Name=" + DesktopWorld::Text(1625)), std::string::npos) << text;
    EXPECT_NE(text.find(BuiltProgram("desktop")), std::string::npos) << "it starts this program: " << text;
    EXPECT_TRUE(std::filesystem::exists(world.host("C:\\WINDOWS\\CVDSKTOP.GRP")));

    // Another new user of the same workstation: the group file says the
    // item is there.
    world.switches("deskdata=C:\\DESK\nuser=second\n");
    // With the entries gone but CVDSKTOP.GRP kept, a new entry would show that the start had
    // ignored the group file.
    std::filesystem::remove_all(world.home("share/applications"));
    StartsWithDefaults(world, "yes");
    EXPECT_TRUE(std::filesystem::exists(world.host("C:\\DESK\\second")));
    EXPECT_TRUE(MenuEntries(world).empty());
}

TEST(Start, WithoutProgramManagerTheNewUserIsSetUpWithoutAMessage)
{
    DesktopWorld world;
    world.standard();
    world.setVariable("PAPERDESK_PROGMAN", "off");
    StartsWithDefaults(world, "yes");
    EXPECT_EQ(world.boxes().size(), 1u) << "only the question";
    EXPECT_TRUE(std::filesystem::exists(world.host("C:\\DESK\\tester\\DESKTOP.SET")));
    EXPECT_TRUE(MenuEntries(world).empty());
}

TEST(Start, AsTheShellNoMenuEntryIsMade)
{
    DesktopWorld world;
    world.standard();
    world.write("C:\\WINDOWS\\system.ini", "[boot]\nshell=cvdsktop.exe\n");
    world.start({}, "yes");
    HWND main = world.waitForMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(MenuEntries(world).empty());
    PostMessage(main, WM_CLOSE, 0, 0);
    HWND dialog = nullptr;
    // PostMessage returns at once, so the dialog is looked for until it exists. The lambda stores
    // the handle on each try, and WaitUntil's last call leaves it set for the IDOK below.
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindWindow(nullptr, DesktopWorld::Text(1532).c_str())) != nullptr; }));
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(world.finish(), 0);
}

TEST(Start, AMissingDesktopGivesTheDefaultsAndSaysSo)
{
    DesktopWorld world;
    world.standard();
    // The user's directory exists without a DESKTOP.SET, so this is not a new user: no answer is
    // prepared for the question, and the missing file is reported instead.
    world.mkdir("C:\\DESK\\TESTER");
    StartsWithDefaults(world, "");
    EXPECT_TRUE(Shown(world, 3030, 3031));
}

TEST(Start, ADamagedDesktopGivesTheDefaultsAndSaysSo)
{
    // The lengths are given because the second string holds zero bytes: two bytes, four zeros and
    // the seven of "garbage" make 13, while a string built from the bare literal would stop after
    // 2.
    for (const std::string& damage : {std::string("\x90\x01", 2), std::string("\x90\x01\0\0\0\0garbage", 13),
                                     std::string("\x91\x01\x10\x20\x30\x40", 6)}) {
        SCOPED_TRACE(damage.size());
        // A fresh world for each file, since Shown searches all boxes of its world and would
        // accept one from an earlier round.
        DesktopWorld world;
        world.standard();
        world.write("C:\\DESK\\TESTER\\DESKTOP.SET", damage);
        StartsWithDefaults(world, "");
        EXPECT_TRUE(Shown(world, 3040, 3041));
    }
}

TEST(SecondStart, BringsTheRunningDesktopBackFromAnIconAndEnds)
{
    DesktopWorld world;
    SaveDesktop(world, 0);
    world.start();
    HWND main = world.waitForMainWindow();
    ASSERT_NE(main, nullptr);
    ShowWindow(main, SW_MINIMIZE);
    // The icon state must be seen before the second start; otherwise the later wait for IsIconic
    // to be 0 could pass without anything having been restored.
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main) != 0; }));
    EXPECT_EQ(world.startAnother(), 0);
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(main) == 0; })) << "restored";
    EXPECT_EQ(FindWindow("DesktopWindow", nullptr), main) << "still the one desktop";
    PostMessage(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(world.finish(), 0);
}

TEST(Close, WithoutConfirmationTheDesktopSavesAndEnds)
{
    DesktopWorld world;
    SaveDesktop(world, 0);
    const auto before = std::filesystem::last_write_time(world.host("C:\\DESK\\tester\\DESKTOP.SET"));
    world.start();
    HWND main = world.waitForMainWindow();
    ASSERT_NE(main, nullptr);
    PostMessage(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(world.finish(), 0) << "no dialog held it";
    EXPECT_GT(std::filesystem::last_write_time(world.host("C:\\DESK\\tester\\DESKTOP.SET")), before) << "saved";
    EXPECT_TRUE(world.boxes().empty());
}

TEST(Close, AsTheShellTheExitDialogIsAlwaysShown)
{
    DesktopWorld world;
    // The same saved desktop closes without a dialog in the test above; only the shell line in
    // system.ini differs.
    SaveDesktop(world, 0);
    world.write("C:\\WINDOWS\\system.ini", "[boot]\nshell=c:\\paperdesk\\cvdsktop.exe\n");
    world.start();
    HWND main = world.waitForMainWindow();
    ASSERT_NE(main, nullptr);
    PostMessage(main, WM_CLOSE, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindWindow(nullptr, DesktopWorld::Text(1532).c_str())) != nullptr; }))
        << "the exit dialog, titled for ending Windows";
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(world.finish(), 0) << "the session ended";
}

}  // namespace
