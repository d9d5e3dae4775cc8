// The resource compiler on good and bad scripts, and the registry that
// reads what it writes.
#include "tests/platform/resources/script_runner.h"

#include "platform/win/dialogs.h"
#include "platform/win/dlgtemplate.h"
#include "platform/win/resources.h"
#include "platform/win/gdi.h"
#include "platform/win/user.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fixture for tests that read a registered set. SetUp compiles the sample script and registers the
// result, and TearDown empties the registry again, so a test neither sees nor leaves resources of
// another one.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The registry outlives a single test, so whatever was registered before is dropped first.
        PdClearResources();
        pdtest::RcRun run = pdtest::RunResourceCompiler(pdtest::DialogFixture("sample.rc"));
        // A fatal failure here makes gtest skip the test body, so the tests need not check again
        // that the set was registered. The compiler's messages are printed with the failure.
        ASSERT_EQ(run.status, 0) << run.messages;
        ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
        set = run.set;
    }
    void TearDown() override { PdClearResources(); }
    std::vector<unsigned char> set;
};

// Walks the loaded menu by position to get the popups, then checks ids, text and states of their
// items. The ASSERT lines guard the handles and counts that the later calls depend on.
TEST_F(ResourcesTest, LoadMenuBuildsPopupsWithIdsAndStates)
{
    HMENU menu = LoadMenu(nullptr, "samplemenu");  // names ignore case
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    EXPECT_EQ(GetMenuItemID(file, 1), 102u);
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);  // the separator
    EXPECT_EQ(GetMenuItemID(file, 3), 103u);
    char text[64];
    GetMenuString(file, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
    // With MF_BYCOMMAND the number is an item id, with MF_BYPOSITION a zero-based place. The
    // separator has id 0, so it is asked for by its place.
    EXPECT_TRUE(GetMenuState(file, 102, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(file, 103, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
    HMENU help = GetSubMenu(menu, 1);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(GetMenuState(help, 110, MF_BYCOMMAND) & MF_DISABLED);
    // Disabled and grayed are separate states: this item must carry MF_DISABLED alone, so the
    // script's two keywords must not end up as the same flags.
    EXPECT_FALSE(GetMenuState(help, 110, MF_BYCOMMAND) & MF_GRAYED);
    // Destroying the bar destroys its popups as well, so file and help must not be used after
    // this.
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenu(nullptr, "NOSUCHMENU"), nullptr);
}

// Checks the raw table byte by byte. An entry takes 5 packed bytes: one of flags, two of key and
// two of command, low byte first. Three entries give the 15 bytes, starting at 0, 5 and 10.
TEST_F(ResourcesTest, AcceleratorsKeepKeysAndFlags)
{
    HRSRC found = FindResource(nullptr, "SAMPLEACC", RT_ACCELERATOR);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(SizeofResource(nullptr, found), 15u);
    HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
    // "^O": control-O as a character.
    EXPECT_EQ(bytes[0], 0);
    // The letter O is 0x4F, and control takes away 0x40, which leaves character 15. No FVIRTKEY is
    // set for it, so the flag byte before it is 0.
    EXPECT_EQ(bytes[1] | bytes[2] << 8, 15);
    EXPECT_EQ(bytes[3] | bytes[4] << 8, 101);
    EXPECT_EQ(bytes[5], FVIRTKEY | FALT);
    EXPECT_EQ(bytes[6] | bytes[7] << 8, VK_F4);
    // Bit 0x80 is no key modifier but the end mark of the table, so it is set on the third entry
    // and not on the two before it.
    EXPECT_EQ(bytes[10], FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT | 0x80);  // the last entry
    EXPECT_EQ(bytes[11] | bytes[12] << 8, 'S');
    FreeResource(loaded);
    EXPECT_NE(LoadAccelerators(nullptr, "SAMPLEACC"), nullptr);
}

TEST_F(ResourcesTest, DialogTemplateHoldsStylesAndControls)
{
    HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(200), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    // The text "#200" and the integer name 200 mean the same resource, so both searches must give
    // the same handle.
    EXPECT_EQ(FindResource(nullptr, "#200", RT_DIALOG), found);
    HGLOBAL loaded = LoadResource(nullptr, found);
    auto t = pdwin::ParseDialogTemplate(LockResource(loaded), SizeofResource(nullptr, found));
    FreeResource(loaded);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->caption, "Every Control");
    EXPECT_TRUE(t->hasFont);
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->faceName, "Helv");
    // Masked first, so that further style bits in the script do not fail the test, while a missing
    // one of these four does.
    EXPECT_EQ(t->style & (WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT),
              WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(t->cx, 200);
    EXPECT_EQ(t->cy, 150);
    // Must be fatal: the checks below index items up to 13.
    ASSERT_EQ(t->items.size(), 14u);
    const pdwin::DialogItemTemplate& edit = t->items[1];
    EXPECT_EQ(edit.className, "EDIT");
    EXPECT_EQ(edit.id, 301);
    // The whole style is compared here, so a default bit that the compiler adds or forgets for an
    // edit control shows up.
    EXPECT_EQ(edit.style, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    EXPECT_EQ(t->items[0].style, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT);
    EXPECT_EQ(t->items[9].className, "STATIC");  // a known class named in CONTROL is the built-in one
    EXPECT_EQ(t->items[13].className, "SampleSwatch");  // others stay as written
    EXPECT_EQ(t->items[10].text, "APPICON");
    // The button kind is a number in the low bits, not a set of flags, so it is cut out with the
    // mask and compared as a value.
    EXPECT_EQ(t->items[11].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

// The same handle must come back for the same icon whatever the case of the name. As the icon is
// shared, the test does not destroy it.
TEST_F(ResourcesTest, IconFromScriptLoadsOnceAndIsShared)
{
    HICON icon = LoadIcon(nullptr, "APPICON");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, "appicon"), icon);
    EXPECT_NE(LoadIcon(nullptr, IDI_EXCLAMATION), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, "NOSUCHICON"), nullptr);
}

// Tries each shorter length from 0 to one byte less than the whole set. ASSERT stops at the first
// length that is accepted, so the failure names the smallest one.
TEST(ResourceRegistry, RefusesEveryCutOfAGoodSet)
{
    PdClearResources();
    pdtest::RcRun run = pdtest::RunResourceCompiler(pdtest::DialogFixture("sample.rc"));
    ASSERT_EQ(run.status, 0) << run.messages;
    for (std::size_t cut = 0; cut < run.set.size(); ++cut)
        ASSERT_FALSE(PdRegisterResources(run.set.data(), cut)) << "cut at " << cut;
    // A refused set must leave nothing behind, not even the entries that came whole before the
    // cut.
    EXPECT_EQ(FindResource(nullptr, "SAMPLEMENU", RT_MENU), nullptr);
    // A count that claims more entries than the bytes can hold.
    std::vector<unsigned char> lying = run.set;
    lying[6] = 0xFF;
    lying[7] = 0xFF;
    EXPECT_FALSE(PdRegisterResources(lying.data(), lying.size()));
    // The untouched set still registers, so the refusals above were due to the damage and did not
    // spoil the registry.
    EXPECT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    PdClearResources();
}

// Takes the dialog template and the menu out of the registry and feeds each shorter length of them
// straight to their parsers, past the checks made when a set is registered.
TEST(ResourceTemplates, DamagedTemplatesAndMenusFailCleanly)
{
    PdClearResources();
    pdtest::RcRun run = pdtest::RunResourceCompiler(pdtest::DialogFixture("sample.rc"));
    ASSERT_TRUE(PdRegisterResources(run.set.data(), run.set.size()));
    for (auto [name, type] : {std::pair{MAKEINTRESOURCE(200), RT_DIALOG}, std::pair{"SAMPLEMENU", RT_MENU}}) {
        HRSRC found = FindResource(nullptr, name, type);
        ASSERT_NE(found, nullptr);
        HGLOBAL loaded = LoadResource(nullptr, found);
        // Copied before the resource is freed. The two LockResource calls must give the same
        // address, since they bound one range.
        std::vector<unsigned char> bytes(static_cast<const unsigned char*>(LockResource(loaded)),
                                         static_cast<const unsigned char*>(LockResource(loaded)) + SizeofResource(nullptr, found));
        FreeResource(loaded);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            if (type == RT_DIALOG)
                ASSERT_FALSE(pdwin::ParseDialogTemplate(bytes.data(), cut).has_value()) << cut;
            else
                ASSERT_EQ(LoadMenuIndirect(bytes.data(), cut), nullptr) << cut;
        }
    }
    PdClearResources();
}

// One faulty script with the place and a piece of the text of the error it must cause.
struct BadScript {
    const char* text;
    // Counted from 1; 0 stands for an error that belongs to the file as a whole, such as an #ifdef
    // never closed.
    int line;
    const char* message;
};

class BadScripts : public testing::TestWithParam<BadScript> {};

// The messages are searched, not compared whole, because the script lies in a temporary directory
// whose name changes. Status 1 is an orderly refusal; the runner gives -1 when the compiler did
// not exit normally.
TEST_P(BadScripts, ReportFileLineAndFail)
{
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText("bad.rc", GetParam().text);
    EXPECT_EQ(run.status, 1);
    std::string expected = "bad.rc:" + std::to_string(GetParam().line) + ": error: ";
    EXPECT_NE(run.messages.find(expected), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find(GetParam().message), std::string::npos) << run.messages;
    // The runner reads the output file after a failure too, so this checks that no partial set was
    // written.
    EXPECT_TRUE(run.set.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadScripts,
    testing::Values(
        BadScript{"X DIALOG 1, 2, 3\nBEGIN\nEND\n", 2, "expected ','"},
        BadScript{"M MENU\nBEGIN\n  MENUITEM \"a\", 1\n  MENUITEM \"b\" 2\nEND\n", 4, "expected ','"},
        BadScript{"M MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n  END\nEND\n", 5, "empty menu"},
        BadScript{"A ACCELERATORS\nBEGIN\n  \"^O\", 1, SHIFT\nEND\n", 3, "need VIRTKEY"},
        BadScript{"D DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"x\", UNDEFINED_ID, 1, 1, 1, 1\nEND\n", 3, "unknown name"},
        BadScript{"D DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTONX \"x\", 1, 1, 1, 1, 1\nEND\n", 3, "unknown control"},
        BadScript{"I ICON \"missing.ico\"\n", 1, "cannot find file"},
        BadScript{"#include \"missing.h\"\n", 1, "cannot find include"},
        BadScript{"#ifdef X\n", 0, "without #endif"},
        BadScript{"M MENU\nBEGIN\n  MENUITEM \"a, 1\nEND\n", 3, "not closed"},
        BadScript{"M MENU\nBEGIN\n  MENUITEM \"a\", 1\n", 3, "missing END"},
        BadScript{"M MENU\nBEGIN\n MENUITEM \"a\", 1\nEND\nM MENU\nBEGIN\n MENUITEM \"b\", 2\nEND\n", 5, "defined twice"},
        BadScript{"S STRINGTABLE\n", 1, "unknown resource type"},
        BadScript{"D DIALOG 0, 0, 10, 10\nBEGIN\n EDITTEXT 1, 70000, 1, 1, 1\nEND\n", 3, "out of range"}));

} // namespace

namespace {

// Loads pictures that the script takes from files and checks size, row order and handle sharing.
TEST_F(ResourcesTest, BitmapsAndCursorsFromFiles)
{
    HBITMAP stripes = LoadBitmap(nullptr, "STRIPES");
    ASSERT_NE(stripes, nullptr);
    BITMAP info{};
    ASSERT_GT(GetObject(stripes, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(dc, stripes);
    // Rows 0 and 2 are the first and last of three, so a picture loaded upside down would swap red
    // and blue.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));  // the top row first
    EXPECT_EQ(GetPixel(dc, 1, 2), RGB(0, 0, 255));
    // The bitmap has to leave the device context before it is deleted. Unlike the icons and
    // cursors here, a loaded bitmap belongs to the caller.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(stripes);
    EXPECT_EQ(LoadBitmap(nullptr, "NOSUCHBITMAP"), nullptr);

    HCURSOR hand = LoadCursor(nullptr, "HANDCURSOR");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, "handcursor"), hand);
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), hand);
}

// Names an existing file of the wrong kind in each picture statement, so the error must be about
// the kind of file and not about a missing one.
TEST(ResourceCompiler, RefusesFilesThatAreNotPictures)
{
    pdtest::RcRun run = pdtest::RunResourceCompilerOnText("pic.rc", "#include \"x.h\"\n");
    EXPECT_EQ(run.status, 1);
    // The script is compiled in a temporary directory of its own, so it names the picture by the
    // fixture's path.
    std::string script = "B BITMAP \"" + pdtest::DialogFixture("app.ico").string() + "\"\n";
    run = pdtest::RunResourceCompilerOnText("pic.rc", script);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.messages.find("pic.rc:1: error: "), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("is not a bitmap file"), std::string::npos) << run.messages;
    script = "I ICON \"" + pdtest::DialogFixture("stripes.bmp").string() + "\"\n";
    run = pdtest::RunResourceCompilerOnText("pic.rc", script);
    EXPECT_NE(run.messages.find("is not an icon file"), std::string::npos) << run.messages;
}

} // namespace
