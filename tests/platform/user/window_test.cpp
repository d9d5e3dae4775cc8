// Window classes, records, relations, placement and the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <QImage>
#include <QWidget>

#include "platform/win/gdi.h"
#include "platform/win/window_internal.h"
#include "platform/win/wndrecord.h"
#include "recorder.h"

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST(WindowClass, RegistrationRulesAndInfo)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = plainProc;
    wc.style = CS_DBLCLKS;
    wc.cbWndExtra = 6;
    wc.lpszClassName = "ClassRules";
    EXPECT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0) << "a name is registered once";
    WNDCLASS bad = wc;
    // A name of its own, so that a refusal comes from the missing procedure and not from the name
    // being taken. Below, the procedure is put back and the negative extra size is the only thing
    // wrong.
    bad.lpszClassName = "ClassRulesBad";
    bad.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClass(&bad), 0);
    bad.lpfnWndProc = plainProc;
    bad.cbWndExtra = -1;
    EXPECT_EQ(RegisterClass(&bad), 0);
    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(nullptr, "classrules", &info)) << "names compare without case";
    EXPECT_EQ(info.style, CS_DBLCLKS);
    EXPECT_EQ(info.cbWndExtra, 6);
    // The name comes back as it was registered, not as it was asked for.
    EXPECT_STREQ(info.lpszClassName, "ClassRules");

    HWND h = CreateWindow("ClassRules", "x", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    char name[32];
    EXPECT_EQ(GetClassName(h, name, sizeof name), 10);
    EXPECT_STREQ(name, "ClassRules");
    // A buffer of 4 leaves room for three characters and the terminator, and the answer counts
    // only the characters.
    EXPECT_EQ(GetClassName(h, name, 4), 3);
    EXPECT_STREQ(name, "Cla");
    // The window has to be destroyed first; the same call succeeds after that.
    EXPECT_FALSE(UnregisterClass("ClassRules", nullptr)) << "a class in use stays";
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("ClassRules", nullptr));
    EXPECT_FALSE(GetClassInfo(nullptr, "ClassRules", &info));
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(WindowClass, ExtraBytesAreBoundedAndLittleEndian)
{
    Recorder rec("ExtraBytes", 0, 8);
    HWND h = CreateWindow(rec.name(), "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // The setters answer the former value, so these zeros also show that the extra bytes start
    // cleared.
    EXPECT_EQ(SetWindowWord(h, 0, 0x1234), 0);
    EXPECT_EQ(GetWindowWord(h, 0), 0x1234);
    EXPECT_EQ(SetWindowLong(h, 4, 0x0A0B0C0D), 0);
    // The long is stored low byte first, as 0D 0C 0B 0A from offset 4. The word at 4 is therefore
    // 0x0C0D and the one at 6 is 0x0A0B.
    EXPECT_EQ(GetWindowWord(h, 4), 0x0C0D);
    EXPECT_EQ(GetWindowWord(h, 6), 0x0A0B);
    EXPECT_EQ(GetWindowLong(h, 4), 0x0A0B0C0D);
    EXPECT_EQ(SetWindowLong(h, 4, -2), 0x0A0B0C0D);
    EXPECT_EQ(GetWindowLong(h, 4), -2);
    // Beyond the extra bytes nothing is read or written.
    EXPECT_EQ(SetWindowWord(h, 7, 1), 0);
    // A word at 7 would need bytes 7 and 8 and a long at 5 bytes 5 to 8, but the last extra byte
    // is 7. A value that fits only in part is refused as a whole.
    EXPECT_EQ(GetWindowWord(h, 7), 0);
    EXPECT_EQ(GetWindowLong(h, 5), 0);
    // The low half is the word 0x1234 with two untouched zero bytes above it, and the high half is
    // the -2 stored at offset 4.
    EXPECT_EQ(GetWindowLongPtr(h, 0), static_cast<LONG_PTR>(0xFFFFFFFE00001234ull)) << "8 bytes read as one pointer-wide value";
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, static_cast<LONG_PTR>(WS_CAPTION)) << "overlapped windows get a caption";
    DestroyWindow(h);
    // A destroyed window answers 0 even for an offset that held a value.
    EXPECT_EQ(GetWindowWord(h, 0), 0);
}

int subclassCalls = 0;
// The procedure that was replaced. It must be set before the next message arrives, since
// subclassProc forwards to it.
WNDPROC previousProc = nullptr;
LRESULT subclassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 9) {
        ++subclassCalls;
        return 99;
    }
    // What is not handled here goes to the old procedure through CallWindowProc, so the Recorder
    // goes on logging it.
    return CallWindowProc(previousProc, h, m, w, l);
}

TEST(WindowClass, SubclassingThroughTheWindowProcedure)
{
    Recorder rec("Subclassed");
    HWND h = CreateWindow(rec.name(), "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // Setting the procedure answers the old one in the same call, so there is no need to read it
    // first.
    previousProc = reinterpret_cast<WNDPROC>(SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
    ASSERT_NE(previousProc, nullptr);
    EXPECT_EQ(SendMessage(h, WM_USER + 9, 0, 0), 99);
    rec.clear();
    SendMessage(h, WM_USER + 10, 0, 0);
    EXPECT_EQ(rec.count(WM_USER + 10), 1) << "other messages reach the old procedure";
    // The count is still 1, so WM_USER + 10 went past the special case.
    EXPECT_EQ(subclassCalls, 1);
    DestroyWindow(h);
}

TEST(Window, TextAndRelations)
{
    Recorder rec("Relations");
    HWND top = CreateWindow(rec.name(), "Caption", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries its id, hence the casts of 11 and 12.
    // GetDlgItem and GetDlgCtrlID below read these back.
    HWND a = CreateWindow(rec.name(), "", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(11), nullptr, nullptr);
    HWND b = CreateWindow(rec.name(), "", WS_CHILD, 20, 0, 10, 10, top, reinterpret_cast<HMENU>(12), nullptr, nullptr);
    EXPECT_EQ(CreateWindow(rec.name(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr)
        << "a child needs a parent";
    char buf[8];
    EXPECT_EQ(GetWindowTextLength(top), 7);
    EXPECT_EQ(GetWindowText(top, buf, 4), 3);
    EXPECT_STREQ(buf, "Cap");
    SetWindowText(top, "New");
    EXPECT_EQ(GetWindowText(top, buf, sizeof buf), 3);
    EXPECT_EQ(GetParent(a), top);
    // Siblings are linked in the order they were created: `a` is the first child, `b` follows it,
    // and the chain ends in null.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgItem(top, 12), b);
    EXPECT_EQ(GetDlgCtrlID(a), 11);
    EXPECT_TRUE(IsChild(top, a));
    EXPECT_FALSE(IsChild(a, top));
    int seen = 0;
    // The callback is a plain function pointer and cannot capture, so the counter travels as its
    // LPARAM. Answering TRUE continues the enumeration.
    EnumChildWindows(top, [](HWND, LPARAM p) { ++*reinterpret_cast<int*>(p); return TRUE; }, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, 2);
    // A null argument matches anything, and class name and title both compare without case. When
    // both are given, both must match.
    EXPECT_EQ(FindWindow("relations", nullptr), top);
    EXPECT_EQ(FindWindow(nullptr, "new"), top);
    EXPECT_EQ(FindWindow("Relations", "other"), nullptr);
    // EnableWindow answers whether the window was disabled before the call: FALSE here, TRUE when
    // it is enabled again below.
    EXPECT_TRUE(EnableWindow(a, FALSE) == FALSE);
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_TRUE(EnableWindow(a, TRUE));
    DestroyWindow(top);
}

// One WM_SIZE: the type from wParam, and the width and height from the low and high words of
// lParam.
struct Size {
    WPARAM type;
    int cx, cy;
};

TEST(Window, MinimizeRestoreAndMaximizeSendSizeTypes)
{
    Recorder rec("MinMax");
    std::vector<Size> sizes;
    // Runs during creation too, so the limits are in place from the start. Answering false lets
    // the default handling go on after the values have been written.
    rec.hook = [&](HWND, UINT msg, WPARAM w, LPARAM l, LRESULT&) {
        if (msg == WM_SIZE)
            sizes.push_back({w, LOWORD(static_cast<DWORD>(l)), HIWORD(static_cast<DWORD>(l))});
        if (msg == WM_GETMINMAXINFO) {
            auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
            mmi->ptMaxSize = {400, 300};
            mmi->ptMaxPosition = {5, 6};
        }
        return false;
    };
    HWND h = CreateWindow(rec.name(), "w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 250, 150, nullptr, nullptr, nullptr, nullptr);
    RECT before;
    GetWindowRect(h, &before);
    // Drops the sizes sent while the window was created, so that the next entries belong to the
    // command under test. One change may send several, and the last one counts.
    sizes.clear();
    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(h));
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().type, SIZE_MINIMIZED);
    sizes.clear();
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(h));
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().type, SIZE_RESTORED);
    RECT after;
    GetWindowRect(h, &after);
    // Minimizing must keep the normal placement unchanged, so restoring brings back the exact
    // rectangle.
    EXPECT_TRUE(EqualRect(&before, &after));

    sizes.clear();
    SendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(h));
    GetWindowRect(h, &after);
    // Position and size come from the values the hook wrote, not from the screen.
    EXPECT_EQ(after.left, 5);
    EXPECT_EQ(after.top, 6);
    EXPECT_EQ(after.right - after.left, 400) << "WM_GETMINMAXINFO limits a maximize";
    EXPECT_EQ(after.bottom - after.top, 300);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().type, SIZE_MAXIMIZED);
    // This restore goes through ShowWindow instead of a system command, and must lead back to the
    // same placement.
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    DestroyWindow(h);
}

TEST(Window, ClientAreaFollowsFrameMenuAndScrollBars)
{
    Recorder rec("ClientArea");
    HWND h = CreateWindow(rec.name(), "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    RECT c;
    GetClientRect(h, &c);
    const int f = GetSystemMetrics(SM_CXFRAME);
    // The frame takes its width on both sides; below, the caption takes one row less than its
    // metric.
    EXPECT_EQ(c.right, 300 - 2 * f);
    EXPECT_EQ(c.bottom, 200 - 2 * f - (GetSystemMetrics(SM_CYCAPTION) - 1));
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    SetMenu(h, bar);
    RECT withMenu;
    GetClientRect(h, &withMenu);
    // A menu bar takes its metric and one row more from the client area, the opposite of the
    // caption.
    EXPECT_EQ(withMenu.bottom, c.bottom - GetSystemMetrics(SM_CYMENU) - 1);
    // The window was created without WS_VSCROLL; setting a range that is not empty is enough to
    // show the bar and narrow the client area.
    SetScrollRange(h, SB_VERT, 0, 50, TRUE);
    RECT withBar;
    GetClientRect(h, &withBar);
    EXPECT_EQ(withBar.right, c.right - GetSystemMetrics(SM_CXVSCROLL));
    // The answer is the former position, 0, while the new one is limited from 80 to 50.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 80, TRUE), 0);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 50) << "clamped to the range";
    SetScrollRange(h, SB_VERT, 0, 0, TRUE);
    GetClientRect(h, &withBar);
    EXPECT_EQ(withBar.right, c.right) << "an empty range hides the bar";
    EXPECT_FALSE(SetScrollRange(h, SB_HORZ, 0, 40000, TRUE));

    POINT p{0, 0};
    ClientToScreen(h, &p);
    // The window stands at 0,0, so the left edge of its client area on the screen is just the
    // frame width.
    EXPECT_EQ(p.x, f);
    // Screen points, which equal window points because the window is at the origin. They rely on
    // the menu set above and on the scroll bar being hidden again. 299,199 is the last pixel of a
    // window of 300 by 200, and 400,400 lies outside it.
    const LRESULT hits[][3] = {
        {p.x + 5, p.y + 5, HTCLIENT},
        {150, f + 3, HTCAPTION},
        {f + 3, f + 3, HTSYSMENU},
        {0, 100, HTLEFT},
        {299, 199, HTBOTTOMRIGHT},
        {150, f + GetSystemMetrics(SM_CYCAPTION) + 2, HTMENU},
        {400, 400, HTNOWHERE},
    };
    for (const auto& hit : hits)
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(hit[0]), static_cast<WORD>(hit[1])) ), hit[2])
            << "at " << hit[0] << "," << hit[1];
    DestroyWindow(h);
}

TEST(Window, PointsFindTheirWindowsAndScrollingMovesChildren)
{
    Recorder rec("Points");
    HWND top = CreateWindow(rec.name(), "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindow(rec.name(), "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, top, nullptr, nullptr, nullptr);
    HWND hidden = CreateWindow(rec.name(), "", WS_CHILD, 50, 50, 30, 30, top, nullptr, nullptr, nullptr);
    // The pop-up has no frame, so the child at 10,10 covers 110 to 139 on the screen in both
    // directions. The hidden one would cover 150 to 179, and 160,160 goes through it to `top`.
    EXPECT_EQ(WindowFromPoint(POINT{115, 115}), child);
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), top) << "hidden windows are skipped";
    // ChildWindowFromPoint takes client coordinates. A point on no child gives the parent itself,
    // and one outside the parent gives null.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{60, 60}), hidden) << "but not by ChildWindowFromPoint";
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{150, 150}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 5}), nullptr);
    // Children move with the contents: from 110,110 on the screen by -5 and 7 to 105,117.
    ScrollWindow(top, -5, 7, nullptr, nullptr);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 105);
    EXPECT_EQ(r.top, 117);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE)) << "the uncovered strip needs painting";
    DestroyWindow(top);
}

} // namespace

namespace {

TEST(Window, OwnedPopupsHideWhileTheOwnerIsMinimized)
{
    Recorder rec("OwnerMin");
    HWND owner = CreateWindow(rec.name(), "o", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    HWND popup = CreateWindow(rec.name(), "p", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 80, 60, owner, nullptr, nullptr, nullptr);
    ShowWindow(owner, SW_MINIMIZE);
    // The host's widget and the window record keep separate states. Minimizing the owner hides the
    // widget only, so a restore can tell which pop-ups to bring back.
    QWidget* w = PdWidgetFromHwnd(popup)->window();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(IsWindowVisible(popup)) << "its own state stays shown";
    ShowWindow(owner, SW_RESTORE);
    EXPECT_TRUE(w->isVisible());
    DestroyWindow(owner);
}

// Activating the owner brings its pop-ups along above it, in the order they had.
TEST(Window, OwnedPopupsKeepTheirOrderWhenTheOwnerIsActivated)
{
    Recorder rec("OwnerOrder");
    HWND owner = CreateWindow(rec.name(), "o", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    std::vector<HWND> popups;
    for (int i = 0; i < 3; ++i)
        popups.push_back(CreateWindow(rec.name(), "p", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20 * i, 20, 80, 60, owner,
                                      nullptr, nullptr, nullptr));
    // Each activation puts its window on top, so activating 1, 2 and 0 leaves 0, 2, 1 above the
    // owner. This differs from the order of creation, so a pop-up stack rebuilt in that order
    // would be noticed.
    for (HWND p : {popups[1], popups[2], popups[0]})
        SetActiveWindow(p);
    // Walks the windows from the topmost down and keeps only the four of this test, so others that
    // may be open do not matter.
    const auto order = [&] {
        std::vector<HWND> seen;
        for (HWND h = GetWindow(owner, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
            if (h == owner || std::find(popups.begin(), popups.end(), h) != popups.end())
                seen.push_back(h);
        return seen;
    };
    const std::vector<HWND> before{popups[0], popups[2], popups[1], owner};
    ASSERT_EQ(order(), before);
    SetActiveWindow(owner);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(order(), before);
    DestroyWindow(owner);
}

// The host's reports of which window is active come late: one about another
// window, sent before the program activated a window, must not undo that.
TEST(Window, LateHostReportsDoNotUndoAnActivation)
{
    Recorder rec("LateReport");
    HWND first = CreateWindow(rec.name(), "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    HWND second = CreateWindow(rec.name(), "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150, nullptr, nullptr, nullptr, nullptr);
    // The program's own request. Until the host confirms it, reports about another window count as
    // out of date.
    SetActiveWindow(second);
    pdwin::ActivateWindow(first, WA_CLICKACTIVE, true);  // the host: it is "first" now
    EXPECT_EQ(GetActiveWindow(), second) << "reported before the host took the request";
    pdwin::ActivateWindow(second, WA_CLICKACTIVE, true);  // the request arrived
    // The same call as the ignored one above. It takes effect now because the host has confirmed
    // `second` in between, so this report must be newer than the request.
    pdwin::ActivateWindow(first, WA_CLICKACTIVE, true);   // the user clicked "first"
    EXPECT_EQ(GetActiveWindow(), first);
    DestroyWindow(second);
    DestroyWindow(first);
}

TEST(Window, ProgramDrawsIntoTheCaptionAndScrollBarUpdatesKeepIt)
{
    Recorder rec("CaptionTab");
    const COLORREF tab = RGB(255, 0, 255);
    rec.hook = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
        if (msg != WM_NCPAINT)
            return false;
        // The default drawing has to come first, as it would cover the rectangle. Answering true
        // afterwards keeps it from running a second time.
        result = DefWindowProc(hwnd, msg, w, l);
        HDC dc = GetWindowDC(hwnd);
        HBRUSH b = CreateSolidBrush(tab);
        // A window DC counts from the corner of the window, not of the client area, so this
        // rectangle lies in the caption.
        RECT r{40, 6, 60, 16};
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(hwnd, dc);
        return true;
    };
    HWND h = CreateWindow(rec.name(), "t", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                          nullptr, nullptr, nullptr);
    Drain();
    QImage* image = PdBackingImage(h);
    ASSERT_NE(image, nullptr);
    // The point 50,10 is inside the rectangle, and the mask removes the alpha byte. Red and blue
    // are equal in this color, so the different byte order of COLORREF and QImage does not matter.
    EXPECT_EQ(image->pixel(50, 10) & 0xFFFFFF, 0xFF00FFu);
    // The first call asks for no redraw and the second one for a redraw. Neither may repaint the
    // caption.
    SetScrollRange(h, SB_VERT, 0, 10, FALSE);
    SetScrollPos(h, SB_VERT, 5, TRUE);
    EXPECT_EQ(image->pixel(50, 10) & 0xFFFFFF, 0xFF00FFu);
    // The hook leaves this message to the default procedure, which draws the caption directly. The
    // rectangle is not drawn again, so it is gone.
    SendMessage(h, WM_NCACTIVATE, FALSE, 0);
    EXPECT_NE(image->pixel(50, 10) & 0xFFFFFF, 0xFF00FFu) << "the default caption repaint covers it, as on Windows";
    DestroyWindow(h);
}

} // namespace
