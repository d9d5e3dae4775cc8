// The access rights dialog: marking the tree, saving per group, the menu a
// member gets afterwards, the right that guards it, and the preview.
#include "access/accessids.h"
#include "access/accrightsdlg.h"
#include "access/acclist.h"
#include "access/dtaccess.h"
#include "core/dtmsgs.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "tests/core_desk/desk_files_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The desktop's own menu and dialog resources, compiled as the build does.
void RegisterDesktopResources()
{
    // The static local is filled once per process, so the resource compiler runs for the first
    // test alone. Registration below is repeated for each test, because the fixture's destructor
    // clears the registered resources.
    static const std::vector<std::string> blobs = [] {
        const std::string root = std::string(PD_FIXTURES_DIR) + "/../..";
        std::vector<std::string> all;
        for (const char* script : {"commands.rc", "access.rc"}) {
            const std::string out = std::filesystem::temp_directory_path() / (std::string(script) + ".rights_test.res");
            const std::string command =
                std::string(PD_BIN_DIR) + "/pdrc -I " + root + " --blob " + root + "/resources/" + script + " " + out;
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(out, std::ios::binary);
            all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }();
    PdClearResources();
    for (const std::string& blob : blobs)
        ASSERT_TRUE(PdRegisterResources(blob.data(), blob.size()));
}

// The captions of a menu, a popup's items in brackets.
std::string Listing(HMENU menu)
{
    std::string s;
    // A null menu ends the loop before its first count and gives an empty string, so callers can
    // pass GetMenu's result unchecked.
    for (int pos = 0; menu != nullptr && pos < GetMenuItemCount(menu); ++pos) {
        if (!s.empty())
            s += ' ';
        char text[64] = {};
        GetMenuString(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
        // The popup test has to come first. For a popup, GetMenuState returns the number of its
        // items in the high byte, so a popup of 8 items gives 0x0800, which is also the
        // MF_SEPARATOR bit.
        if (state & MF_POPUP)
            s += std::string(text) + "[" + Listing(GetSubMenu(menu, pos)) + "]";
        else if (state & MF_SEPARATOR)
            s += "-";
        else
            s += text;
    }
    return s;
}

// Searches depth first. A popup is entered and its own id is not compared, since GetMenuItemID
// gives no command id for one. A null menu holds no command.
bool HasCommand(HMENU menu, UINT id)
{
    for (int pos = 0; menu != nullptr && pos < GetMenuItemCount(menu); ++pos) {
        if (HMENU sub = GetSubMenu(menu, pos); sub != nullptr ? HasCommand(sub, id) : GetMenuItemID(menu, pos) == id)
            return true;
    }
    return false;
}

// Used both for the stored user and in MemberMenu; the two must agree for that login to lead to
// the group STAF.
constexpr char staffLogin[] = "staffer";

// Gives each test a group STAF with one member, and drives the dialog through the same window
// messages a user's clicks would cause. Everything goes through SendMessage, so the dialog has
// finished reacting when a helper returns and the next line can check the result.
class RightsDialog : public ::testing::Test {
protected:
    RightsDialog()
    {
        {
            // The inner block destroys the store before the menu and dialog code below starts to
            // run.
            cvstore::Store store(w.world.drives.hostPath("CORVANE"), true);
            store.addGroup({"STAF", "Staff"});
            cvstore::User user;
            user.code = "STAFFER";
            user.login = staffLogin;
            user.fullName = "Some Staff";
            user.group = "STAF";
            user.dataset = "MAIN";
            store.addUser(user);
        }
        RegisterDesktopResources();
        cvGlobalMenu::GtDefaultMenu();
        cvServices::CurrentDataset.StTextStr("MAIN");
        // Tests start as the manager, so the right that guards opening and saving does not stop
        // them. RightSixtyThreeGuardsOpenAndSave turns the flag off itself.
        cvGlobal::issysmgr = 1;
    }
    ~RightsDialog() override { PdClearResources(); }

    // A dialog made modeless, so the test can drive it; it deletes itself
    // when it closes.
    cvAccessRightsDlg* Open()
    {
        auto* dialog = new cvAccessRightsDlg(nullptr, nullptr);
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    static HWND Item(cvAccessRightsDlg* d, int id) { return GetDlgItem(d->HWindow, id); }
    static void Press(cvAccessRightsDlg* d, int id)
    {
        SendMessage(d->HWindow, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(d, id)));
    }
    static void SelectGroup(cvAccessRightsDlg* d, const std::string& code)
    {
        const HWND list = Item(d, IDC_GROUPLIST);
        // CB_FINDSTRING matches the start of an entry, so the group's code is enough even if more
        // text follows it. The -1 starts the search at the top.
        const int index = static_cast<int>(SendMessage(list, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                       reinterpret_cast<LPARAM>(code.c_str())));
        ASSERT_GE(index, 0) << code;
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE of its own. Without this message the dialog would go
        // on showing the group chosen before.
        SendMessage(d->HWindow, WM_COMMAND, MAKELONG(IDC_GROUPLIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    // A click on the rights list entry of a right (or any index).
    static void Click(cvAccessRightsDlg* d, int index)
    {
        const HWND list = Item(d, IDC_RIGHTSLIST);
        const BOOL selected = SendMessage(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
        // Toggles the entry as a mouse click does in a multiple-selection list, then the notice is
        // sent by hand because LB_SETSEL sends none. The index must be a real one: LB_SETSEL takes
        // -1 to mean every entry.
        SendMessage(list, LB_SETSEL, selected ? FALSE : TRUE, index);
        SendMessage(d->HWindow, WM_COMMAND, MAKELONG(IDC_RIGHTSLIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    static int IndexOfText(cvAccessRightsDlg* d, const std::string& text)
    {
        // The text must include its indentation, three spaces for each level below the top. The
        // result is LB_ERR, -1, when no entry matches.
        return static_cast<int>(SendMessage(Item(d, IDC_RIGHTSLIST), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(text.c_str())));
    }

    // The menu bar that the real code builds for a member of STAF.
    std::string MemberMenu(bool* hasSaveSettings = nullptr)
    {
        PdSetDmsLogin(staffLogin);
        CVEXITCORVANE();
        // The flag is kept because the next call reads another user's information. Putting it back
        // at the end leaves the caller a manager if it was one before.
        const BOOL manager = cvGlobal::issysmgr;
        ReadUserInformation(1);
        // Both the listing and the command search must read the menu while the member's login is
        // still set; the login goes back right after them.
        const std::string listing = Listing(cvGlobal::desktopmenu);
        if (hasSaveSettings != nullptr)
            *hasSaveSettings = HasCommand(cvGlobal::desktopmenu, CM_SAVESETTINGS);
        PdSetDmsLogin(DeskFilesWorld::login);
        CVEXITCORVANE();
        cvGlobal::issysmgr = manager;
        return listing;
    }

    // As a member it is built before the constructor body, which needs its drives, and destroyed
    // after the destructor has cleared the resources.
    DeskFilesWorld w;
};

TEST_F(RightsDialog, TreeMarksFollowPopups)
{
    cvAccessRightsDlg* d = Open();
    SelectGroup(d, "STAF");
    // Strings are their ids: "202" is New under "200" File; 1127 - 1024 = 103.
    const int file = IndexOfText(d, "200");
    const int newPopup = IndexOfText(d, "   202");
    const int newFolder = IndexOfText(d, "      103");
    const int profile = IndexOfText(d, "203");
    ASSERT_GE(file, 0);
    // Each index must be above the one before, which checks the tree order and also rules out a
    // text that was not found, as -1 is never above an index of 0 or more.
    ASSERT_GT(newPopup, file);
    ASSERT_GT(newFolder, newPopup);
    const HWND list = Item(d, IDC_RIGHTSLIST);
    const auto selected = [&](int i) { return SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0; };

    // Starts with nothing marked, so every mark seen below comes from the clicks.
    Press(d, IDC_NONE);
    Click(d, newFolder);  // one command marks its popups
    EXPECT_TRUE(selected(newFolder));
    EXPECT_TRUE(selected(newPopup));
    EXPECT_TRUE(selected(file));
    EXPECT_FALSE(selected(profile));

    Click(d, profile);  // a popup marks all it holds
    // The entry after the popup's own line is the first one it holds.
    EXPECT_TRUE(selected(profile + 1));
    Click(d, file);  // unmarking File clears what is below it only
    EXPECT_FALSE(selected(newFolder));
    EXPECT_FALSE(selected(newPopup));
    EXPECT_TRUE(selected(profile));
    EXPECT_TRUE(selected(profile + 1));
    d->CloseWindow(IDCANCEL);
}

TEST_F(RightsDialog, RemovedCommandLeavesTheMembersMenuOnly)
{
    cvAccessRightsDlg* d = Open();
    SelectGroup(d, "STAF");
    Press(d, IDC_ALL);
    // The entry's text is 1178 - 1024 = 154, indented by one level. All has just marked it, so
    // this click takes the mark away.
    Click(d, IndexOfText(d, "   154"));  // Options > Save Settings (1178)
    // Read from the open dialog, so it holds the marks as they stand before any save.
    const cvText marked = d->MarkedRights();

    // The preview shows what a member will get, before anything is saved.
    auto* preview = new cvMenuPreviewDlg(nullptr, "STAF", marked);
    ASSERT_TRUE(preview->Create());
    const std::string previewed = Listing(GetMenu(preview->HWindow));
    EXPECT_FALSE(HasCommand(GetMenu(preview->HWindow), CM_SAVESETTINGS));
    // Shows that the preview has commands at all; an empty menu would pass the line above too.
    EXPECT_TRUE(HasCommand(GetMenu(preview->HWindow), CM_TILE));
    preview->CloseWindow(IDOK);

    // Set before the press, because the question is asked and answered inside it.
    w.world.answer = IDYES;  // keep the changes when asked
    Press(d, IDC_CLOSE);
    ASSERT_TRUE(std::filesystem::exists(w.world.drives.hostPath("DESKDATA/DESKTOP.ACC")));
    // Saving writes the temporary file and renames it, so it must be gone once the stored file is
    // there.
    EXPECT_FALSE(std::filesystem::exists(w.world.drives.hostPath("DESKDATA/DESKTEMP.ACC")));

    // Starts as true so that the check below can pass only if MemberMenu wrote false.
    bool memberHasIt = true;
    EXPECT_EQ(MemberMenu(&memberHasIt), previewed);
    EXPECT_FALSE(memberHasIt);

    cvGlobal::issysmgr = 1;  // the manager keeps every command
    cvGlobalMenu::BuildMenuBar();
    EXPECT_TRUE(HasCommand(cvGlobal::desktopmenu, CM_SAVESETTINGS));
}

TEST_F(RightsDialog, SwitchingGroupsAsksAndNoDropsTheChange)
{
    cvAccessRightsDlg* d = Open();
    SelectGroup(d, "STAF");
    Press(d, IDC_ALL);
    // The box appears inside the next SelectGroup. No lets the switch go on and drops the marks
    // that All set.
    w.world.answer = IDNO;
    SelectGroup(d, "CLRK");
    ASSERT_FALSE(w.world.boxes.empty());
    EXPECT_EQ(w.world.boxes.back().text, "1010");
    SelectGroup(d, "STAF");
    EXPECT_EQ(SendMessage(Item(d, IDC_RIGHTSLIST), LB_GETSELCOUNT, 0, 0), 0);  // still the empty defaults
    Press(d, IDC_CLOSE);
    EXPECT_FALSE(std::filesystem::exists(w.world.drives.hostPath("DESKDATA/DESKTOP.ACC")));  // nothing to save
}

TEST_F(RightsDialog, NoneClearsListedBitsOnly)
{
    cvListToAccess entries;
    const HMENU menu = LoadMenu(nullptr, "COMMANDS");
    ASSERT_NE(menu, nullptr);
    int popups = 0;
    entries.FillFromMenu(menu, 0, 0, popups);
    // The menu can be destroyed here, as the remaining steps work from the entries alone.
    DestroyMenu(menu);
    entries.AddOtherRights();
    entries.MarkAll(false);
    const cvText rights = entries.RightsFromMarks(false);
    ASSERT_EQ(rights.GtTextStrLen(), cvRightsLength);
    for (int right = 1; right < 152; ++right) {
        const bool listed = entries.IndexOfRight(right) >= 0;
        // A right with an entry lost its mark through MarkAll and must be denied. One without an
        // entry cannot be marked in the dialog, so its bit must come out set and not be cleared
        // unseen.
        EXPECT_EQ(cvGlobal::DoIHaveAccess(right, rights.GtTextPtr(), rights.GtTextStrLen()) != 0, !listed) << right;
    }
    // Without at least one listed right the loop above would pass on an empty list.
    EXPECT_GE(entries.IndexOfRight(130), 0);
}

TEST_F(RightsDialog, RightSixtyThreeGuardsOpenAndSave)
{
    cvGlobal::issysmgr = 0;
    // With the manager flag off and no bit set in the rights string, the user holds no right, so
    // the call returns -1 and shows box 1029.
    cvGlobal::groupaccess = cvText(nullptr, cvRightsLength);
    EXPECT_EQ(cvRunAccessRights(nullptr, nullptr, nullptr), -1);
    ASSERT_EQ(w.world.boxes.size(), 1u);
    EXPECT_EQ(w.world.boxes[0].text, "1029");

    // Opened while allowed (a service icon reaches it without the menu),
    // then the right is gone at the save.
    cvGlobal::issysmgr = 1;
    cvAccessRightsDlg* d = Open();
    SelectGroup(d, "STAF");
    Press(d, IDC_ALL);
    // The rights string is still empty from above, so clearing the flag is enough to take the
    // right away. Answering yes must then end in the same refusal, with neither a stored nor a
    // temporary file left.
    cvGlobal::issysmgr = 0;
    w.world.answer = IDYES;
    Press(d, IDC_CLOSE);
    EXPECT_EQ(w.world.boxes.back().text, "1029");
    EXPECT_FALSE(std::filesystem::exists(w.world.drives.hostPath("DESKDATA/DESKTOP.ACC")));
    EXPECT_FALSE(std::filesystem::exists(w.world.drives.hostPath("DESKDATA/DESKTEMP.ACC")));
}

}  // namespace
