// Folder windows as the menu sees them: commands reach the focus window,
// the menu's enabling rules, add-service mode, opening and removing the
// selection, closing all folder windows, and the caption tab's areas.
#include "core/dtmsgs.h"
#include "dms/cvserv.h"

#include <algorithm>
#include "tests/windows/window_world.h"

namespace {

using CommandsTest = WindowWorld;

// Order and number of the boxes are kept, so comparing the result with a list also catches a
// missing, extra or early box. A box with caption 1510 and text 1511 becomes "1510/1511".
std::vector<std::string> Texts(const std::vector<CaughtBox>& boxes)
{
    std::vector<std::string> out;
    for (const CaughtBox& b : boxes)
        out.push_back(b.caption + "/" + b.text);
    return out;
}

// A menu bar with one pop-up holding the items the rules look at.
HMENU RulesMenu()
{
    // The caller owns the bar. Destroying it takes the attached pop-up along, so the pop-up's
    // handle needs no care of its own.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    // The Cascade item alone has a real label, with a mnemonic mark and a shortcut after \b. The
    // add-service test expects the name "Cascade" from this command, so a change of the label here
    // has to be followed there.
    for (UINT id : {CM_OPEN, CM_REMOVE, CM_PROPERTIES, CM_PRINT, CM_COMMENT, CM_ALIGN, CM_CASCADE, CM_ARRANGE})
        AppendMenu(file, MF_STRING, id, id == CM_CASCADE ? "&Cascade\bCtrl+F5" : "item");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    return bar;
}

// For an id that is not in the menu GetMenuState returns -1, which has all bits set, MF_GRAYED
// included. A missing item therefore reads as disabled, and an expectation of "disabled" can't
// tell the two apart.
bool Enabled(HMENU bar, UINT id) { return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED) == 0; }

TEST_F(CommandsTest, MenuCommandsRunInTheFocusWindowOrTheMainWindowWhenItIsGone)
{
    cvFolderIcon* sub = SubFolder(*main, "Sub", 10, 10, {300, 100});
    sub->AddFolderDetail(137, 91, Document("askew"));
    main->AddFolderDetail(143, 77, Document("main askew"));
    cvWindow* m = OpenMain();
    cvWindow* s = OpenFolder(m, sub);
    ASSERT_EQ(cvIconWindow::lastfocuson, s->HWindow);
    // The message goes to the main window's handle, yet the sub-folder must be straightened: the
    // command is passed on to the window in lastfocuson, which OpenFolder left on the sub-folder's
    // window.
    SendMessage(m->HWindow, WM_COMMAND, CM_STRAIGHTEN, 0);
    // The grid starts at 2. For x, 137 lies nearest to 2 + 2 * 80 = 162; for y, 91 lies nearest to
    // 2 + 1 * 70 = 72. The icon's window is checked as well as the folder, since both hold a
    // position.
    EXPECT_EQ(sub->GtFolderDetail(0)->x, 162);  // snapped to the 80 x 70 grid
    EXPECT_EQ(sub->GtFolderDetail(0)->y, 72);
    EXPECT_EQ(ClientPos(IconAt(s, 0)).x, 162);
    EXPECT_EQ(main->GtFolderDetail(1)->x, 143);  // the main folder untouched
    SendMessage(s->HWindow, WM_CLOSE, 0, 0);
    DrainMessages();
    // Closing a folder window hands the focus on to another window, so the pointer is cleared by
    // hand to get the case without a focus window. The command must then run in the main window
    // and make it the focus window again.
    cvIconWindow::lastfocuson = nullptr;
    SendMessage(m->HWindow, WM_COMMAND, CM_ARRANGE, 0);
    EXPECT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    // Arranging fills the first row from the left in steps of 80: "Sub" goes to 2 and "main askew"
    // to 82, both at y = 2.
    EXPECT_EQ(main->GtFolderDetail(0)->x, 2);
    EXPECT_EQ(main->GtFolderDetail(1)->x, 82);
    EXPECT_EQ(main->GtFolderDetail(1)->y, 2);
}

TEST(CommandTable, EveryMenuCommandHasAHandlerAndNoOtherNumberDoes)
{
    const std::vector<UINT> commands = {
        1126, 1127, 1128, 1129, 1130, 1131, 1132, 1133, 1134, 1135, 1136, 1137, 1138, 1140, 1141, 1142, 1143,
        1144, 1145, 1146, 1147, 1148, 1154, 1155, 1156, 1157, 1158, 1159, 1160, 1165, 1166, 1167, 1168, 1169,
        1174, 1175, 1176, 1178, 1179, 1184, 1185, 1187, 1189, 1194, 1195, 1196, 1197, 1198, 1199, 1204, 1206, 1207};
    // Walks the whole range, both ends included, so a handler that is missing from the list above
    // fails just as a listed command without a handler does. The number is printed because the
    // loop gives no other hint which one failed.
    for (UINT n = CM_FIRSTCOMMAND; n <= CM_LASTCOMMAND; ++n) {
        const bool listed = std::find(commands.begin(), commands.end(), n) != commands.end();
        EXPECT_EQ(cvWindow::CommandHandlerOf(n) != nullptr, listed) << n;
    }
}

TEST_F(CommandsTest, TheMenuFollowsTheFocusWindowsSelection)
{
    main->AddFolderDetail(10, 10, Document("d1"));
    main->AddFolderDetail(110, 10, Document("d2"));
    SubFolder(*main, "Sub", 210, 10);
    cvWindow* m = OpenMain();
    HMENU bar = RulesMenu();
    // Stands for the state in which no folder window offers its menu commands. The click further
    // down must be enough to end it; the test never sets the flag back itself.
    cvIconWindow::menuavailable = 0;
    // The item states are worked out while WM_INITMENU is handled, with the menu's handle in
    // wParam. That is why it is sent again after each change of selection or rights before the
    // states are read.
    SendMessage(m->HWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    for (UINT id : {CM_OPEN, CM_CASCADE, CM_ARRANGE})
        EXPECT_FALSE(Enabled(bar, id)) << id;

    Click(IconAt(m, 0)->HWindow, {5, 5});
    SendMessage(m->HWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    for (UINT id : {CM_OPEN, CM_REMOVE, CM_PROPERTIES, CM_PRINT, CM_COMMENT, CM_CASCADE})
        EXPECT_TRUE(Enabled(bar, id)) << id;
    // Aligning needs something to align with: one selected icon leaves the item grey, and the pair
    // selected below enables it.
    EXPECT_FALSE(Enabled(bar, CM_ALIGN));

    // Shift-clicking the selected d1 takes it out again, and the next click adds the folder.
    // Printing and commenting must go grey for a folder, while opening stays possible.
    Click(IconAt(m, 0)->HWindow, {5, 5}, Qt::ShiftModifier);
    Click(IconAt(m, 2)->HWindow, {5, 5}, Qt::ShiftModifier);  // only the folder
    SendMessage(m->HWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    EXPECT_TRUE(Enabled(bar, CM_OPEN));
    EXPECT_FALSE(Enabled(bar, CM_PRINT));
    EXPECT_FALSE(Enabled(bar, CM_COMMENT));
    Click(IconAt(m, 1)->HWindow, {5, 5}, Qt::ShiftModifier);
    SendMessage(m->HWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    EXPECT_TRUE(Enabled(bar, CM_ALIGN));

    // Without the rights to remove or see properties of any selected kind.
    cvGlobal::issysmgr = 0;
    cvGlobal::groupaccess.StTextStr("");
    SendMessage(m->HWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    EXPECT_FALSE(Enabled(bar, CM_REMOVE));
    EXPECT_FALSE(Enabled(bar, CM_PROPERTIES));
    DestroyMenu(bar);
}

TEST_F(CommandsTest, InAddServiceModeAnyCommandBecomesAServiceAndClicksAreIgnored)
{
    main->AddFolderDetail(10, 10, Document("d1"));
    cvWindow* m = OpenMain();
    HMENU bar = RulesMenu();
    // The bar is attached to the window this time, because the command is to be turned into a
    // service named after its menu item, without the mnemonic mark and the shortcut.
    SetMenu(m->HWindow, bar);
    m->StAddServiceMode(1);
    Click(IconAt(m, 0)->HWindow, {5, 5});
    EXPECT_TRUE(Selected(m).empty());
    SendMessage(m->HWindow, WM_COMMAND, CM_CASCADE, 0);
    ASSERT_EQ(Names(*main), (std::vector<std::string>{"Cascade", "d1"}));  // placed at the first free place
    // The new service comes before d1 in the folder although it was added later, so index 0 is
    // right. The ASSERT on the names guards the cast: with d1 at index 0 it would treat a document
    // as a service.
    auto* service = static_cast<cvServiceIcon*>(main->GtDetailIcon(0));
    EXPECT_EQ(service->GtIconType(), cvServiceType);
    EXPECT_EQ(service->GtMenuCommand(), CM_CASCADE);
    EXPECT_EQ(std::string(service->GtBmapDisk()), "70");  // desktop string 1194 - 1124
    EXPECT_EQ(Selected(m), (std::vector<std::string>{"Cascade"}));
    // Every menu item is enabled while the mode lasts.
    SendMessage(m->HWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    EXPECT_TRUE(Enabled(bar, CM_ALIGN));
    SendMessage(m->HWindow, DM_CEASESERVICESETUP, 0, 0);
    EXPECT_EQ(m->GtAddServiceMode(), 0);
    // A window destroys its attached menu along with itself. Taking the bar off first keeps the
    // window from holding a handle that the next line makes invalid.
    SetMenu(m->HWindow, nullptr);
    DestroyMenu(bar);
}

TEST_F(CommandsTest, OpeningTheSelectionFollowsItsKinds)
{
    main->AddFolderDetail(10, 10, Document("d1"));
    main->AddFolderDetail(110, 10, Document("d2"));
    cvFolderIcon* sub = SubFolder(*main, "Sub", 210, 10);
    cvWindow* m = OpenMain();
    // Three refusals follow, each with its own box: nothing selected gives 3015/3016, two
    // documents together give 3025/3029, and the same two while playingintcall is set give
    // 1900/1901.
    SendMessage(m->HWindow, CM_OPEN, 0, 0);
    Click(IconAt(m, 0)->HWindow, {5, 5});
    Click(IconAt(m, 1)->HWindow, {5, 5}, Qt::ShiftModifier);
    SendMessage(m->HWindow, CM_OPEN, 0, 0);
    cvServices::playingintcall = 1;
    SendMessage(m->HWindow, CM_OPEN, 0, 0);
    // The flag is static and would outlive this test, so it is reset before the folder is opened.
    cvServices::playingintcall = 0;
    EXPECT_EQ(Texts(desk.boxes), (std::vector<std::string>{"3015/3016", "3025/3029", "1900/1901"}));
    Click(IconAt(m, 2)->HWindow, {5, 5});
    SendMessage(m->HWindow, CM_OPEN, 0, 0);
    DrainMessages();
    // The window was opened by a command and not by the OpenFolder helper, so it has to be looked
    // up by the folder's number and added to the fixture's list here.
    HWND opened = cvFolderIcon::AlreadyOpenAs(sub->GtFolderNum());
    ASSERT_NE(opened, nullptr);
    windows.push_back(opened);
}

TEST_F(CommandsTest, RemovingLeavesOpenFoldersAndHidesTheRest)
{
    main->AddFolderDetail(10, 10, Document("d1"));
    cvFolderIcon* open = SubFolder(*main, "Open", 110, 10);
    SubFolder(*main, "Closed", 210, 10);
    cvWindow* m = OpenMain();
    OpenFolder(m, open);
    // Opening the folder moved the focus to its window; this click on the background brings it
    // back to the main window.
    Click(m->HWindow, {400, 300});
    // The band runs from (5, 5) to (400, 50). Icons are 72 by 64, so those at y = 10 reach down to
    // 74 and are covered just in part; touching them is enough to select all three.
    Mouse(m->HWindow, QEvent::MouseButtonPress, {5, 5});
    Mouse(m->HWindow, QEvent::MouseMove, {400, 50});
    Mouse(m->HWindow, QEvent::MouseButtonRelease, {400, 50});
    ASSERT_EQ(Selected(m).size(), 3u);
    desk.answer = IDCANCEL;
    SendMessage(m->HWindow, CM_REMOVE, 0, 0);
    EXPECT_EQ(Names(*main).size(), 3u);
    desk.answer = IDOK;
    SendMessage(m->HWindow, CM_REMOVE, 0, 0);
    EXPECT_EQ(Texts(desk.boxes), (std::vector<std::string>{"1510/1511", "1510/1511"}));
    // Both confirmations show the same box, and the folder whose window is open stays without a
    // further message. It also leaves the selection, which is why the next remove command finds
    // nothing selected and shows 1513/1512.
    EXPECT_EQ(Names(*main), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(main->GtNumActiveDtls(), 1);
    EXPECT_TRUE(Selected(m).empty());
    SendMessage(m->HWindow, CM_REMOVE, 0, 0);
    EXPECT_EQ(Texts(desk.boxes).back(), "1513/1512");
}

TEST_F(CommandsTest, CloseAllClosesEveryFolderWindowAndKeepsTheMainWindow)
{
    cvFolderIcon* a = SubFolder(*main, "A", 10, 10, {200, 100});
    cvFolderIcon* b = SubFolder(*main, "B", 110, 10, {250, 150});
    cvWindow* m = OpenMain();
    OpenFolder(m, a);
    cvWindow* wb = OpenFolder(m, b);
    SendMessage(m->HWindow, CM_CLOSEALL, 0, 0);
    // Lets anything that the closing has posted run before the state is checked.
    DrainMessages();
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(a->GtFolderNum()), nullptr);
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(b->GtFolderNum()), nullptr);
    EXPECT_EQ(a->cvGetOpenStatus(), 0);
    EXPECT_TRUE(IsWindow(m->HWindow));
    // B's window was opened last and had the focus, so it must have passed back to the main
    // window.
    EXPECT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    (void)wb;
}

TEST_F(CommandsTest, ResizingTheMainWindowKeepsMaximizedFolderWindowsFillingIt)
{
    cvFolderIcon* a = SubFolder(*main, "A", 10, 10);
    cvWindow* m = OpenMain();
    cvWindow* w = OpenFolder(m, a);
    SendMessage(w->HWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    MoveWindow(m->HWindow, 50, 60, 700, 500, TRUE);
    DrainMessages();
    RECT client{}, zoomed{};
    GetClientRect(m->HWindow, &client);
    GetWindowRect(w->HWindow, &zoomed);
    // A client rectangle starts at 0, so its right and bottom are the width and height. The folder
    // window's rectangle is in screen coordinates and needs the subtraction.
    EXPECT_EQ(zoomed.right - zoomed.left, client.right);
    EXPECT_EQ(zoomed.bottom - zoomed.top, client.bottom);
}

TEST_F(CommandsTest, TheTabIsAtLeastWideEnoughForShortNamesUnlessTheCaptionIsNarrower)
{
    cvFolderIcon* a = SubFolder(*main, "A", 10, 10, {100, 100});
    cvWindow* m = OpenMain();
    cvWindow* w = OpenFolder(m, a);
    RECT tab{}, rest{};
    w->cvGetCaptionAreas(" A ", tab, rest);
    // The short name gets the minimum width of 117, and the rest of the caption begins exactly
    // where the tab ends.
    EXPECT_EQ(tab.right - tab.left, 105 + 12);
    EXPECT_EQ(rest.left, tab.right);
    EXPECT_GT(rest.right, rest.left);
    MoveWindow(w->HWindow, 100, 100, 150, 200, TRUE);
    DrainMessages();
    w->cvGetCaptionAreas(" A ", tab, rest);
    EXPECT_LT(tab.right - tab.left, 105 + 12);
    // In a window 150 wide the caption can't hold the minimum, so the tab shrinks and takes all of
    // it. The rest becomes empty, never negative.
    EXPECT_EQ(rest.left, rest.right);
    w->cvDrawFolderTab(1);  // draws within the narrow caption
}

} // namespace
