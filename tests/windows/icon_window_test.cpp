// Icon windows: icons where the folder keeps them, selection by click,
// Shift, rubber band and arrow keys, scroll ranges, geometry written back,
// and which folder window holds the desktop's focus.
#include "core/dtmsgs.h"
#include "platform/owl/scroller.h"
#include "tests/windows/window_world.h"

namespace {

using IconWindowTest = WindowWorld;

TEST_F(IconWindowTest, IconsSitAtTheirPositionsLessTheScrollPosition)
{
    main->AddFolderDetail(10, 20, Document("a"));
    main->AddFolderDetail(300, 250, Document("b"));
    auto* removed = Document("gone");
    // A removed object still counts as a detail of the folder, but the window makes no icon for
    // it, so IconOf gives null. Code that walks the details must expect that.
    removed->StIconDisplayMode(cvModeRemoved);
    main->AddFolderDetail(50, 50, removed);
    main->StScrollYPos(20);
    cvWindow* w = OpenMain();
    cvVisibleIcon* a = w->IconOf(main->GtDetailIcon(0));
    // The details follow their positions, not the order in which they were added: "gone" at (50,
    // 50) lies between the two others, which makes "b" number 2.
    cvVisibleIcon* b = w->IconOf(main->GtDetailIcon(2));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(w->IconOf(removed), nullptr);
    EXPECT_EQ(ClientPos(a).x, 10);
    // Stored y less scroll position: 20 - 20 = 0 for "a" and 250 - 20 = 230 for "b". The x values
    // stay, as just the vertical position was set.
    EXPECT_EQ(ClientPos(a).y, 0);
    EXPECT_EQ(ClientPos(b).x, 300);
    EXPECT_EQ(ClientPos(b).y, 230);
    RECT r{};
    GetClientRect(a->HWindow, &r);
    EXPECT_EQ(r.right, 72);
    EXPECT_EQ(r.bottom, 64);
    EXPECT_EQ(a->isA(), 258);
    EXPECT_EQ(w->isA(), 256);
    // The icon window's id is the id of its object's detail, which ties the two together.
    EXPECT_EQ(a->GetId(), main->GtDetailIcon(0)->GtDetailId());
}

TEST_F(IconWindowTest, ClicksShiftAndRubberBandSelect)
{
    // Four icons named a to d, with left edges at 10, 110, 210 and 310.
    for (int i = 0; i < 4; ++i)
        main->AddFolderDetail(10 + 100 * i, 10, Document(std::string(1, static_cast<char>('a' + i)).c_str()));
    cvWindow* w = OpenMain();
    cvVisibleIcon* icon[4];
    for (int i = 0; i < 4; ++i)
        icon[i] = IconAt(w, i);

    Click(icon[1]->HWindow, {5, 5});
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"b"}));
    EXPECT_EQ(icon[1]->GtIconDisplayMode(), cvModeSelected);  // one selected: no focus mark
    // With two icons selected, the one added last carries the focus mark. Shift on an icon that is
    // already selected takes it out, as the next Shift-click does with "b".
    Click(icon[3]->HWindow, {5, 5}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(icon[3]->GtIconDisplayMode(), cvModeSelected | cvModeFocus);
    Click(icon[1]->HWindow, {5, 5}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"d"}));
    Click(icon[0]->HWindow, {5, 5});
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"a"}));
    EXPECT_EQ(icon[3]->GtIconDisplayMode(), cvModeNormal);

    // A band over b and c (from the background) replaces the selection; with
    // Shift it adds; a band over nothing changes nothing.
    Mouse(w->HWindow, QEvent::MouseButtonPress, {105, 150});
    // The band is drawn upwards, so its end lies above its start and the corners must be put in
    // order. It covers x 105 to 250 and y 60 to 150, which touches b (110 to 182) and c (210 to
    // 282), whose lower edges are at 74; a ends at 82 and d starts at 310.
    Mouse(w->HWindow, QEvent::MouseMove, {250, 60});
    Mouse(w->HWindow, QEvent::MouseButtonRelease, {250, 60});
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"b", "c"}));
    Mouse(w->HWindow, QEvent::MouseButtonPress, {20, 150}, Qt::ShiftModifier);
    Mouse(w->HWindow, QEvent::MouseMove, {30, 40}, Qt::ShiftModifier);
    Mouse(w->HWindow, QEvent::MouseButtonRelease, {30, 40}, Qt::ShiftModifier);
    // The selection keeps the order in which icons joined it, so "a" comes last although it is the
    // leftmost.
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"b", "c", "a"}));
    Mouse(w->HWindow, QEvent::MouseButtonPress, {20, 200});
    // This band starts at y = 200, below all the icons. It has no Shift, yet it must not clear the
    // selection.
    Mouse(w->HWindow, QEvent::MouseMove, {300, 300});
    Mouse(w->HWindow, QEvent::MouseButtonRelease, {300, 300});
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(IconWindowTest, BackgroundClickDeselectsOnlyUnderTheFocusLostSetting)
{
    main->AddFolderDetail(10, 10, Document("a"));
    cvWindow* w = OpenMain();
    Click(IconAt(w, 0)->HWindow, {5, 5});
    Click(w->HWindow, {300, 300});
    // With the setting off, a click on the background leaves the selection alone; once it is
    // switched on, the same kind of click empties it.
    EXPECT_EQ(Selected(w).size(), 1u);
    cvDesktopSettingFlags().StDeselFocusLost(1);
    Click(w->HWindow, {100, 200});
    EXPECT_TRUE(Selected(w).empty());
}

TEST_F(IconWindowTest, ArrowKeysMoveTheFocusAndShiftExtends)
{
    // a b
    // c
    main->AddFolderDetail(10, 10, Document("a"));
    main->AddFolderDetail(110, 10, Document("b"));
    main->AddFolderDetail(10, 110, Document("c"));
    cvWindow* w = OpenMain();
    // The key commands are sent here as messages of their own, with the command number repeated in
    // wParam. Further down the same command arrives through WM_COMMAND.
    SendMessage(w->HWindow, CM_KEYRIGHT, CM_KEYRIGHT, 0);  // no focus: the first object
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"a"}));
    SendMessage(w->HWindow, CM_KEYRIGHT, CM_KEYRIGHT, 0);
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"b"}));
    // Goes back to "a", since the Shift step starts from the focus icon. Extending downwards adds
    // "c" and moves the focus there, so "up" then returns to an icon that is already selected.
    SendMessage(w->HWindow, CM_KEYLEFT, CM_KEYLEFT, 0);
    SendMessage(w->HWindow, CM_KEYSHIFTDOWN, CM_KEYSHIFTDOWN, 0);
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(w->GtFocusIcon()->GtObject()->GtIconText(), std::string("c"));
    SendMessage(w->HWindow, CM_KEYUP, CM_KEYUP, 0);  // c leaves, a takes the focus
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"a"}));
    // An accelerator command at any folder window goes to the focus window.
    SendMessage(w->HWindow, WM_COMMAND, CM_KEYRIGHT, 0);
    EXPECT_EQ(Selected(w), (std::vector<std::string>{"b"}));
}

TEST_F(IconWindowTest, ScrollRangesFollowTheIconsAndShiftNegativeOnes)
{
    main->AddFolderDetail(-30, 10, Document("left"));
    main->AddFolderDetail(900, 700, Document("far"));
    cvWindow* w = OpenMain();
    // The contents moved so that the leftmost sits at 2.
    EXPECT_EQ(main->GtFolderDetail(0)->x, 2);
    // All contents move by the same 32 that takes -30 to 2, so 900 becomes 932 and the icons keep
    // their distances.
    EXPECT_EQ(main->GtFolderDetail(1)->x, 932);
    // The scroll position takes up the same 32. On the screen nothing moves: 2 - 32 is still -30.
    EXPECT_EQ(main->GtScrollXPos(), 32);
    EXPECT_EQ(w->Scroller->XPos, 32);
    EXPECT_GT(w->Scroller->XRange, 0);
    EXPECT_GT(w->Scroller->YRange, 0);
    EXPECT_EQ(ClientPos(IconAt(w, 0)).x, -30);  // still where it was on the screen
    // Scrolling moves the icons and goes into the folder; at its end, with
    // nothing above the view, the contents move up instead.
    const int y = ClientPos(IconAt(w, 1)).y, stored = main->GtFolderDetail(1)->y;
    // One line is 5 pixels: the scroll position goes from 0 to 5, and the icon's window moves up
    // by as much while the stored position stays.
    SendMessage(w->HWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(main->GtScrollYPos(), 5);
    EXPECT_EQ(ClientPos(IconAt(w, 1)).y, y - 5);
    SendMessage(w->HWindow, WM_VSCROLL, SB_ENDSCROLL, 0);
    // The topmost icon is stored at y = 10, so nothing lies above a view that starts at 5. The 5
    // goes from the scroll position into the stored places (700 becomes 695), and the icon stays
    // where it was on the screen, as 700 - 5 equals 695 - 0.
    EXPECT_EQ(main->GtScrollYPos(), 0);
    EXPECT_EQ(main->GtFolderDetail(1)->y, stored - 5);
    EXPECT_EQ(ClientPos(IconAt(w, 1)).y, y - 5);

    // Everything within view and nothing left of it: no ranges, position 0.
    w->ClearListDetail();
    EXPECT_EQ(main->GtNumFldrDtls(), 0);
    w->AddWindowDtl(Document("x"), 0, 50, 50, 0, 0);
    // The horizontal position stood at 32 before the folder was emptied. With a single icon at
    // (50, 50), inside the view, both ranges and both positions must come out as 0, or the icon
    // would be shown shifted.
    w->CalcScrollBars();
    EXPECT_EQ(w->Scroller->XRange, 0);
    EXPECT_EQ(w->Scroller->YRange, 0);
    EXPECT_EQ(main->GtScrollXPos(), 0);
    EXPECT_EQ(main->GtScrollYPos(), 0);
}

TEST_F(IconWindowTest, GeometryAndOpenStatusGoBackIntoTheFolder)
{
    cvWindow* m = OpenMain();
    cvFolderIcon* sub = SubFolder(*main, "Sub", 10, 10, {200, 150});
    cvDocumentIcon* inside = Document("inside");
    sub->AddFolderDetail(5, 5, inside);
    cvWindow* w = OpenFolder(m, sub);
    EXPECT_EQ(sub->cvGetOpenStatus(), cvFolderOpen);
    // While the folder is shown, its objects name that window as their parent. The link must go
    // when the window closes, as the last check of this test shows, or the object would keep a
    // pointer to a closed window.
    EXPECT_EQ(inside->GtParentPtr(), w);
    MoveWindow(w->HWindow, 220, 160, 350, 250, TRUE);
    // The new place and size reach the folder through the window's handling of the move, so the
    // messages are drained before the folder is asked.
    DrainMessages();
    EXPECT_EQ(sub->GtLastOpenPos().x, 220);
    EXPECT_EQ(sub->GtLastOpenPos().y, 160);
    EXPECT_EQ(sub->GtLastOpenSize().x, 350);
    EXPECT_EQ(sub->GtLastOpenSize().y, 250);
    SendMessage(w->HWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    DrainMessages();
    EXPECT_TRUE(IsZoomed(w->HWindow));
    // Maximized: the main window's client area, and the normal place stays.
    RECT client{}, zoomed{};
    GetClientRect(m->HWindow, &client);
    GetWindowRect(w->HWindow, &zoomed);
    POINT origin{0, 0};
    // GetWindowRect answers in screen coordinates, so the corner of the main window's client area
    // is converted before the two are compared.
    ClientToScreen(m->HWindow, &origin);
    EXPECT_EQ(zoomed.left, origin.x);
    EXPECT_EQ(zoomed.top, origin.y);
    EXPECT_EQ(zoomed.right - zoomed.left, client.right);
    EXPECT_EQ(sub->GtLastOpenPos().x, 220);
    SendMessage(w->HWindow, WM_CLOSE, 0, 0);
    DrainMessages();
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(sub->GtFolderNum()), nullptr);
    // The folder remembers that its window was maximized when it closed, while its stored position
    // is still the normal one.
    EXPECT_EQ(sub->cvGetOpenStatus(), cvFolderMaximized);
    EXPECT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    EXPECT_EQ(inside->GtParentPtr(), nullptr);  // no window left to name
}

TEST_F(IconWindowTest, MinimizingAFolderWindowClosesIt)
{
    cvWindow* m = OpenMain();
    cvFolderIcon* sub = SubFolder(*main, "Sub", 10, 10);
    cvWindow* w = OpenFolder(m, sub);
    // The same system command has two meanings: a folder's window is closed by it, while the main
    // window below survives and becomes an icon.
    SendMessage(w->HWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    DrainMessages();
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(sub->GtFolderNum()), nullptr);
    SendMessage(m->HWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    DrainMessages();
    EXPECT_TRUE(IsWindow(m->HWindow));
    EXPECT_TRUE(IsIconic(m->HWindow));
}

TEST_F(IconWindowTest, AWindowSavedOffTheScreenOpensReachableAndKeepsItsSavedPlace)
{
    cvWindow* m = OpenMain();
    cvFolderIcon* far = SubFolder(*main, "Far", 10, 10, {3000, 2500});
    cvWindow* w = OpenFolder(m, far);
    RECT r{};
    GetWindowRect(w->HWindow, &r);
    // The saved corner (3000, 2500) is beyond the screen. The window's own corner must be on it,
    // and not above its top edge, where the caption could not be grabbed.
    EXPECT_LT(r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LT(r.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(r.top, 0);
    // The corrected place is used for showing the window and must not be written back as if the
    // user had chosen it. A real move, as below, does replace the saved place.
    EXPECT_EQ(far->GtLastOpenPos().x, 3000);
    EXPECT_EQ(far->GtLastOpenPos().y, 2500);
    MoveWindow(w->HWindow, 40, 50, r.right - r.left, r.bottom - r.top, TRUE);
    DrainMessages();
    EXPECT_EQ(far->GtLastOpenPos().x, 40);
    EXPECT_EQ(far->GtLastOpenPos().y, 50);

    // Partly on the screen: exactly as saved.
    cvFolderIcon* edge = SubFolder(*main, "Edge", 100, 10, {-200, 30});
    cvWindow* e = OpenFolder(m, edge);
    GetWindowRect(e->HWindow, &r);
    // A negative left edge alone is no reason to correct the place, as long as a part of the
    // window can be seen.
    EXPECT_EQ(r.left, -200);
    EXPECT_EQ(r.top, 30);
}

TEST_F(IconWindowTest, TheFocusWindowFollowsClicksAndItsSelectionGoesInactive)
{
    main->AddFolderDetail(10, 10, Document("m1"));
    main->AddFolderDetail(110, 10, Document("m2"));
    cvWindow* m = OpenMain();
    EXPECT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    cvFolderIcon* sub = SubFolder(*main, "Sub", 210, 10, {300, 300});
    sub->AddFolderDetail(10, 10, Document("s1"));
    cvWindow* w = OpenFolder(m, sub);
    Click(IconAt(m, 0)->HWindow, {5, 5});
    Click(IconAt(m, 1)->HWindow, {5, 5}, Qt::ShiftModifier);
    EXPECT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    // The pointer refers to the selection that belongs to the focus window, not to a copy. It has
    // to change together with lastfocuson, and before that window's object goes away.
    EXPECT_EQ(cvIconWindow::actvfldrsel, &m->GtSelection());
    Click(IconAt(w, 0)->HWindow, {5, 5});
    EXPECT_EQ(cvIconWindow::lastfocuson, w->HWindow);
    EXPECT_EQ(cvIconWindow::actvfldrsel, &w->GtSelection());
    EXPECT_EQ(IconAt(m, 0)->GtIconDisplayMode(), cvModeSelectedUnfocused);
    // The icon that had the focus keeps a mark of it while its window is inactive. Without it, the
    // click that returns to the main window could not give the focus back to m2 rather than m1.
    EXPECT_EQ(IconAt(m, 1)->GtIconDisplayMode(), cvModeSelectedUnfocused | cvModeHadFocus);
    Click(m->HWindow, {400, 300});
    EXPECT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    EXPECT_EQ(IconAt(m, 1)->GtIconDisplayMode(), cvModeSelected | cvModeFocus);
    EXPECT_EQ(cvIconWindow::menuavailable, 1);

    // Closing the focus window hands the focus to the folder's parent window
    // and nothing points at its selection any more.
    Click(IconAt(w, 0)->HWindow, {5, 5});
    SendMessage(w->HWindow, WM_CLOSE, 0, 0);
    DrainMessages();
    EXPECT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    EXPECT_EQ(cvIconWindow::actvfldrsel, &m->GtSelection());
}

TEST_F(IconWindowTest, ComingBackFromAnotherProgramRestoresTheFocusWindow)
{
    cvWindow* m = OpenMain();
    cvFolderIcon* sub = SubFolder(*main, "Sub", 10, 10);
    cvWindow* w = OpenFolder(m, sub);
    Click(w->HWindow, {200, 200});
    DrainMessages();
    ASSERT_EQ(cvIconWindow::lastfocuson, w->HWindow);
    // A plain top-level window plays the other program: activating it takes the activation away
    // from the desktop's windows.
    HWND other = CreateWindow("Button", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                              nullptr, nullptr);
    SetActiveWindow(other);
    DrainMessages();
    EXPECT_EQ(cvIconWindow::uniqueactivate, 1);
    // The main window is the one activated, but the activation must be passed on to the folder
    // window that had the focus before, so both lastfocuson and the active window end up as w.
    SetActiveWindow(m->HWindow);
    DrainMessages();
    EXPECT_EQ(cvIconWindow::uniqueactivate, 0);
    EXPECT_EQ(cvIconWindow::lastfocuson, w->HWindow);
    EXPECT_EQ(GetActiveWindow(), w->HWindow);
    DestroyWindow(other);
}

TEST_F(IconWindowTest, OpeningAFolderTwiceActivatesItsWindow)
{
    cvFolderIcon* sub = SubFolder(*main, "Sub", 10, 10);
    cvWindow* m = OpenMain();
    cvWindow* w = OpenFolder(m, sub);
    // Takes the focus away from the folder's window first; otherwise the check after the
    // double-click would hold even if the double-click did nothing.
    Click(m->HWindow, {400, 300});
    ASSERT_EQ(cvIconWindow::lastfocuson, m->HWindow);
    // A double-click arrives as press, release, double-click and release: the third event takes
    // the place of a second press.
    Mouse(IconAt(m, 0)->HWindow, QEvent::MouseButtonPress, {5, 5});
    Mouse(IconAt(m, 0)->HWindow, QEvent::MouseButtonRelease, {5, 5});
    Mouse(IconAt(m, 0)->HWindow, QEvent::MouseButtonDblClick, {5, 5});
    Mouse(IconAt(m, 0)->HWindow, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(cvIconWindow::lastfocuson, w->HWindow);
    int folderWindows = 0;
    // Folder windows are children of the main window. The comparison adds 1 for a child of that
    // class and 0 for others, so a second window for the same folder would give 2.
    for (TWindow* child : m->ChildList)
        folderWindows += child->isA() == cvWindowClass;
    EXPECT_EQ(folderWindows, 1);
}

} // namespace

namespace {

// The main window's shut-down destroys the windows, then deletes the
// objects, then the window objects.
TEST_F(IconWindowTest, WindowObjectsMayOutliveTheirWindowsAndObjects)
{
    main->AddFolderDetail(10, 10, Document("a"));
    cvFolderIcon* sub = SubFolder(*main, "Sub", 110, 10);
    sub->AddFolderDetail(10, 10, Document("b"));
    cvWindow* m = OpenMain();
    OpenFolder(m, sub);
    // Makes sure that a selection exists when the windows go down, so that the pointer to it has
    // something to let go of.
    Click(IconAt(m, 0)->HWindow, {5, 5});
    DestroyWindow(m->HWindow);
    DrainMessages();
    main->FlushFolderDetail();
    // The test deletes the window object itself, so the fixture's list must no longer hold it. By
    // then the icons' objects have been deleted, and the destructor must not reach for them.
    windows.clear();
    delete m;
    EXPECT_EQ(cvIconWindow::actvfldrsel, nullptr);
}

} // namespace
