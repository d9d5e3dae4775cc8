// Qt input turned into Windows messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/win/window_internal.h"
#include "recorder.h"

namespace {

// Sends the event straight to the window's widget, without the real mouse. The widget maps the
// client point to a global one, so both positions in the event agree.
void click(HWND hwnd, QPoint clientPos, QEvent::Type type = QEvent::MouseButtonPress,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* w = PdWidgetFromHwnd(hwnd);
    ASSERT_NE(w, nullptr);
    // Qt's set of held buttons describes the state after the event, so a release no longer
    // contains the left button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(clientPos), QPointF(w->mapToGlobal(clientPos)), Qt::LeftButton, held, mods);
    QApplication::sendEvent(w, &e);
}

// text is what the key types; it is empty for keys such as the arrows, which produce no character.
void key(HWND hwnd, Qt::Key k, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* w = PdWidgetFromHwnd(hwnd);
    QKeyEvent down(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &up);
}

// Keeps the order of the log but leaves out hit tests, cursor messages and moves, which would
// otherwise stand between the button messages.
std::vector<UINT> buttonMessages(const Recorder& rec)
{
    std::vector<UINT> out;
    for (const Recorded& m : rec.log)
        if (m.msg == WM_LBUTTONDOWN || m.msg == WM_LBUTTONDBLCLK || m.msg == WM_LBUTTONUP)
            out.push_back(m.msg);
    return out;
}

TEST(Input, DoubleClickOnlyForClassesThatAskForIt)
{
    for (const bool dblclks : {true, false}) {
        Recorder rec(dblclks ? "DblYes" : "DblNo", dblclks ? CS_DBLCLKS : 0);
        HWND h = CreateWindow(rec.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        Drain();
        rec.clear();
        click(h, {10, 10});
        click(h, {10, 10}, QEvent::MouseButtonRelease);
        // An ordinary press, not Qt's own double click event, one pixel from the first and right
        // after it. The pair must be recognised from time and distance.
        click(h, {11, 10});
        click(h, {11, 10}, QEvent::MouseButtonRelease);
        Drain();
        // The double click message takes the place of the second WM_LBUTTONDOWN and does not come
        // in addition to it, so both lists have four entries.
        const std::vector<UINT> expected = dblclks
            ? std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}
            : std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
        EXPECT_EQ(buttonMessages(rec), expected) << (dblclks ? "CS_DBLCLKS" : "no CS_DBLCLKS");
        DestroyWindow(h);
    }
}

TEST(Input, MouseMessagesCarryClientPointsAndKeyFlagsAfterHitTestAndCursor)
{
    Recorder rec("MouseParams");
    HWND h = CreateWindow(rec.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    Drain();
    rec.clear();
    click(h, {25, 30}, QEvent::MouseButtonPress, Qt::ShiftModifier);
    Drain();
    const int down = rec.indexOf(WM_LBUTTONDOWN);
    ASSERT_GE(down, 0);
    // The hit test finds the part of the window under the mouse, the cursor is set for that part,
    // and only then does the button message follow.
    EXPECT_LT(rec.indexOf(WM_NCHITTEST), rec.indexOf(WM_SETCURSOR));
    EXPECT_LT(rec.indexOf(WM_SETCURSOR), down);
    const Recorded& m = rec.log[static_cast<std::size_t>(down)];
    // wParam holds the button that went down as well as the modifier keys.
    EXPECT_EQ(m.wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(MAKEPOINT(m.lParam).x, 25);
    EXPECT_EQ(MAKEPOINT(m.lParam).y, 30);
    click(h, {25, 30}, QEvent::MouseButtonRelease);
    DestroyWindow(h);
}

TEST(Input, CaptureSendsMouseMessagesToTheCapturingWindow)
{
    Recorder rec("Capture");
    HWND top = CreateWindow(rec.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindow(rec.name(), "", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, top, nullptr, nullptr, nullptr);
    Drain();
    // The click below goes to the parent's widget at a point outside the child, so only the
    // capture can bring it to the child.
    SetCapture(child);
    EXPECT_EQ(GetCapture(), child);
    rec.clear();
    click(top, {10, 20});
    Drain();
    const int down = rec.indexOf(WM_LBUTTONDOWN);
    ASSERT_GE(down, 0);
    EXPECT_EQ(rec.log[static_cast<std::size_t>(down)].hwnd, child);
    // The child starts at x = 100 in its parent and the click is at x = 10, so 10 - 100 = -90. The
    // coordinates in lParam are signed for this reason.
    EXPECT_EQ(MAKEPOINT(rec.log[static_cast<std::size_t>(down)].lParam).x, -90) << "in the capturing window's coordinates";
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    click(top, {10, 20}, QEvent::MouseButtonRelease);
    DestroyWindow(top);
}

TEST(Input, KeysGoToTheFocusAndTranslateToCharacters)
{
    Recorder rec("Keys");
    HWND h = CreateWindow(rec.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetFocus(h);
    EXPECT_EQ(GetFocus(), h);
    Drain();
    rec.clear();
    key(h, Qt::Key_A, "a");
    key(h, Qt::Key_Left, "");
    Drain();
    std::vector<std::pair<UINT, WPARAM>> keys;
    // The range from WM_KEYFIRST to WM_KEYLAST includes WM_CHAR as well as the key messages.
    for (const Recorded& m : rec.log)
        if (m.msg >= WM_KEYFIRST && m.msg <= WM_KEYLAST)
            keys.emplace_back(m.msg, m.wParam);
    // Key messages carry the virtual key, 'A' whatever the case, while WM_CHAR carries the typed
    // 'a'. The character comes before the key's release, and the left arrow yields none.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}};
    EXPECT_EQ(keys, expected);
    DestroyWindow(h);
}

TEST(Input, FocusMessagesPairUp)
{
    Recorder rec("Focus");
    HWND top = CreateWindow(rec.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND a = CreateWindow(rec.name(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindow(rec.name(), "", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, nullptr, nullptr, nullptr);
    SetFocus(a);
    // Setting the focus to a has logged messages of its own; without clearing, the count of two
    // below would fail.
    rec.clear();
    EXPECT_EQ(SetFocus(b), a);
    // No Drain is needed, as focus messages are sent directly and have arrived when SetFocus
    // returns.
    ASSERT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(rec.log[0].msg, WM_KILLFOCUS);
    EXPECT_EQ(rec.log[0].hwnd, a);
    // Each message names the other window in wParam: the loser is told who gets the focus, the
    // winner who had it.
    EXPECT_EQ(reinterpret_cast<HWND>(rec.log[0].wParam), b);
    EXPECT_EQ(rec.log[1].msg, WM_SETFOCUS);
    EXPECT_EQ(rec.log[1].hwnd, b);
    EXPECT_EQ(reinterpret_cast<HWND>(rec.log[1].wParam), a);
    DestroyWindow(top);
    // Destroying the parent takes its children with it, so the focus must not stay on b.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(Input, ActivationMessagesBetweenTopLevelWindows)
{
    Recorder rec("Activation");
    HWND a = CreateWindow(rec.name(), "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindow(rec.name(), "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Both windows are created visible, and the one shown last becomes the active one.
    EXPECT_EQ(GetActiveWindow(), b);
    rec.clear();
    SetActiveWindow(a);
    EXPECT_EQ(GetActiveWindow(), a);
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Recorded& m : rec.log)
        if (m.msg == WM_NCACTIVATE || m.msg == WM_ACTIVATE)
            seen.emplace_back(m.hwnd, m.msg);
    // The old window is fully deactivated before the new one hears anything, and for each the
    // frame's message comes before WM_ACTIVATE.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {b, WM_NCACTIVATE}, {b, WM_ACTIVATE}, {a, WM_NCACTIVATE}, {a, WM_ACTIVATE}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GetFocus(), a) << "DefWindowProc gives the activated window the focus";
    DestroyWindow(b);
    DestroyWindow(a);
}

} // namespace

namespace {

TEST(Input, ChildClassCursorWinsUnlessTheParentTakesWmSetCursor)
{
    Recorder rec("CursorParent");
    WNDCLASS wc{};
    // The child uses DefWindowProc directly, as its handling of WM_SETCURSOR is what is tested: it
    // asks the parent first and sets the class cursor only if the parent does not answer TRUE.
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = PdStandardCursor(IDC_CROSS);
    wc.lpszClassName = "CursorChild";
    RegisterClass(&wc);
    HWND top = CreateWindow(rec.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindow("CursorChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
    // Starts with no cursor, so the cross found below can only come from the message.
    SetCursor(nullptr);
    SendMessage(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), PdStandardCursor(IDC_CROSS));
    rec.hook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_SETCURSOR)
            return false;
        SetCursor(PdStandardCursor(IDC_WAIT));
        result = TRUE;
        return true;
    };
    SendMessage(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), PdStandardCursor(IDC_WAIT)) << "a parent that answers TRUE sets it for its children";
    DestroyWindow(top);
    // A class can be unregistered only when none of its windows is left, hence after
    // DestroyWindow.
    UnregisterClass("CursorChild", nullptr);
}

TEST(Cursor, CreateCursorChecksItsSizes)
{
    // One bit for each pixel: 16 pixels are 2 bytes a row, times 4 rows is 8 bytes for each mask.
    const BYTE andBits[4 * 2] = {0xFF, 0xFF, 0x00, 0x00, 0xF0, 0x0F, 0x00, 0xFF};
    const BYTE xorBits[4 * 2] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x00};
    HCURSOR c = CreateCursor(nullptr, 1, 1, 16, 4, andBits, xorBits);
    ASSERT_TRUE(c);
    // A width of zero, a width of 300 and a missing mask must each give null rather than a cursor.
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 4, andBits, xorBits), nullptr);
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 300, 4, andBits, xorBits), nullptr);
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 16, 4, nullptr, xorBits), nullptr);
    // Keeps the cursor that was set before, so that it can be put back and c is no longer in use
    // when it is destroyed.
    HCURSOR old = SetCursor(c);
    EXPECT_FALSE(DestroyCursor(c)) << "not while it is the current cursor";
    SetCursor(old);
    EXPECT_TRUE(DestroyCursor(c));
    // Standard cursors are shared by the whole program, so they are not the caller's to destroy.
    EXPECT_FALSE(DestroyCursor(PdStandardCursor(IDC_ARROW)));
    // ShowCursor returns a counter, not a state: hiding takes it from 0 to -1 and showing brings
    // it back to 0, so later tests find it unchanged.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

} // namespace

namespace {

// A press and release at a window point (window coordinates) on the frame.
void clickFrame(HWND hwnd, QPoint windowPos, bool twice = false)
{
    // The window's own widget is the client area, and its parent widget is the frame with caption,
    // boxes and scroll bars. Points are therefore counted from the frame's corner.
    QWidget* frame = PdWidgetFromHwnd(hwnd)->parentWidget();
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(windowPos), QPointF(frame->mapToGlobal(windowPos)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(windowPos), QPointF(frame->mapToGlobal(windowPos)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &up);
    }
    Drain();
}

TEST(Input, FrameClicksRunTheirSystemCommands)
{
    Recorder rec("FrameClicks");
    std::vector<WPARAM> scrolls;
    // Only the low word of wParam is the scroll code, so the rest is cut off before comparing.
    rec.hook = [&](HWND, UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (msg == WM_VSCROLL)
            scrolls.push_back(LOWORD(static_cast<DWORD>(w)));
        return false;
    };
    HWND h = CreateWindow(rec.name(), "Frame", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
    Drain();
    const int f = GetSystemMetrics(SM_CXFRAME);
    const int size = GetSystemMetrics(SM_CXSIZE);
    RECT client;
    GetClientRect(h, &client);
    // The lower arrow of the vertical bar.
    clickFrame(h, QPoint(f + client.right + 5, f + GetSystemMetrics(SM_CYCAPTION) - 1 + client.bottom - 5));
    // The press scrolls by one line and the release ends the scrolling.
    EXPECT_EQ(scrolls, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
    // A double click on the caption maximizes, another restores.
    clickFrame(h, QPoint(150, f + 5), true);
    EXPECT_TRUE(IsZoomed(h));
    RECT wr;
    GetWindowRect(h, &wr);
    // Maximizing has moved the window's corner. Taking it off keeps the click at the same place on
    // the screen: with a left edge of -4, x becomes 154.
    clickFrame(h, QPoint(150 - wr.left, f + 5 - wr.top), true);
    EXPECT_FALSE(IsZoomed(h));
    // The minimize box, left of the maximize box.
    GetWindowRect(h, &wr);
    // The window is 300 wide again. 300 - f - size is the left edge of the maximize box, and half
    // a box further left is the middle of the minimize box.
    clickFrame(h, QPoint(300 - f - size - size / 2, f + 5));
    EXPECT_TRUE(IsIconic(h));
    DestroyWindow(h);
}

} // namespace
