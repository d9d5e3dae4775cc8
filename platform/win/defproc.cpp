// DefWindowProc: Windows' default answers to the messages programs leave.
#include <cstring>

#include "platform/win/gdi_internal.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
LRESULT DefaultErase(HWND hwnd, HDC hdc);
LRESULT DefaultHitTest(WindowRecord& r, QPoint screen);
void DefaultPaintIcon(WindowRecord& r);
} // namespace pdwin

using namespace pdwin;

namespace {

// A null pointer gives an empty string, so WM_SETTEXT with no text clears the title.
std::string textFrom(LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    return text ? std::string(text) : std::string();
}

// Carries out WM_SYSCOMMAND. The mouse and key handlers below mostly send that message instead of
// calling this directly, so the window's own procedure sees the command first and may refuse or
// replace it.
void defaultSysCommand(HWND hwnd, WindowRecord& r, WPARAM cmd, LPARAM lParam)
{
    // The low four bits can carry a hit-test code and are masked off: SC_MOVE + HTCAPTION is
    // 0xF012, which has to match SC_MOVE, 0xF010.
    switch (cmd & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_CLOSE:
        // WM_CLOSE is sent instead of destroying the window here, so the program can still keep
        // the window open.
        if (!(r.cls->wc.style & CS_NOCLOSE))
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MOVE:
        TrackFrame(hwnd, HTCAPTION, QPoint(MAKEPOINT(lParam).x, MAKEPOINT(lParam).y));
        break;
    case SC_SIZE:
        // The command names no edge, so sizing starts from the bottom right corner.
        TrackFrame(hwnd, HTBOTTOMRIGHT, QPoint(MAKEPOINT(lParam).x, MAKEPOINT(lParam).y));
        break;
    case SC_KEYMENU:
        // lParam holds the character that defaultSysKey passes on: a space opens the system menu,
        // 0 the first menu, and any other value is looked up as a mnemonic. A letter without a
        // menu item only beeps.
        if (lParam == ' ') {
            RunSystemMenu(hwnd);
        } else if (lParam == 0) {
            RunMenuBar(hwnd, 0);
        } else {
            const int pos = MenuMnemonicPosition(r.menu, static_cast<char>(lParam));
            if (pos >= 0)
                RunMenuBar(hwnd, pos);
            else
                MessageBeep(0);
        }
        break;
    case SC_MOUSEMENU: RunSystemMenu(hwnd); break;
    default: break;
    }
}

// Handles a press outside the client area. The position in lParam is in screen coordinates and is
// made relative to the window where menus and scroll bars need it.
void defaultNcButtonDown(HWND hwnd, WindowRecord& r, WPARAM hit, LPARAM lParam)
{
    const QPoint screen(MAKEPOINT(lParam).x, MAKEPOINT(lParam).y);
    switch (static_cast<LRESULT>(hit)) {
    case HTCAPTION:
        // A child is never activated by its own caption, and a window that is already active is
        // not activated a second time.
        if (!r.isChild() && GetActiveWindow() != TopLevelOf(hwnd))
            SetActiveWindow(hwnd);
        // A maximized window cannot be dragged by its caption.
        if (!(r.style & WS_MAXIMIZE))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
        break;
    case HTSYSMENU:
        if (r.style & WS_SYSMENU)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
        break;
    case HTMENU: {
        // pos starts at -1, so a press that finds no menu item opens nothing. With the window at
        // (100,40), a press at screen (110,60) is looked up as (10,20).
        int pos = -1;
        MenuForHit(hwnd, screen - r.rect.topLeft(), &pos, nullptr);
        if (pos >= 0)
            RunMenuBar(hwnd, pos);
        break;
    }
    case HTMINBUTTON: SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
    case HTMAXBUTTON:
        SendMessage(hwnd, WM_SYSCOMMAND, (r.style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        break;
    case HTHSCROLL:
    case HTVSCROLL: {
        QPoint inWindow = screen;
        // GetWindowRect gives the window's screen position, so the subtraction turns the press
        // into a point inside the window.
        RECT wr;
        GetWindowRect(hwnd, &wr);
        inWindow -= QPoint(wr.left, wr.top);
        TrackScrollBar(hwnd, hit == static_cast<WPARAM>(HTHSCROLL) ? SB_HORZ : SB_VERT, inWindow);
        break;
    }
    default:
        // The codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the four edges and four
        // corners, so one range test is enough. A maximized window is not resized by its frame.
        if (static_cast<LRESULT>(hit) >= HTLEFT && static_cast<LRESULT>(hit) <= HTBOTTOMRIGHT &&
            !(r.style & WS_MAXIMIZE))
            TrackFrame(hwnd, static_cast<LRESULT>(hit), screen);
        break;
    }
}

// Opposite edges and corners share one cursor, because they resize along the same line. Any other
// hit gets the arrow.
HCURSOR sizeCursor(LRESULT hit)
{
    switch (hit) {
    case HTLEFT: case HTRIGHT: return PdStandardCursor(IDC_SIZEWE);
    case HTTOP: case HTBOTTOM: return PdStandardCursor(IDC_SIZENS);
    case HTTOPLEFT: case HTBOTTOMRIGHT: return PdStandardCursor(IDC_SIZENWSE);
    case HTTOPRIGHT: case HTBOTTOMLEFT: return PdStandardCursor(IDC_SIZENESW);
    default: return PdStandardCursor(IDC_ARROW);
    }
}

// Alt with a letter opens the menu bar item of that mnemonic; Alt+Space
// the system menu; F10 or Alt alone the first menu.
void defaultSysKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The key may arrive at a focused child, but the menus and the close command belong to the
    // top-level window.
    HWND top = TopLevelOf(hwnd);
    // Bit 29 of lParam is set while Alt is held, so F4 counts only together with Alt. The command
    // is posted, so the window closes after this key message has been dealt with.
    if (msg == WM_SYSKEYDOWN && wParam == static_cast<WPARAM>(VK_F4) && (lParam & (LPARAM(1) << 29))) {
        PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    if (msg == WM_SYSKEYUP && (wParam == static_cast<WPARAM>(VK_F10)))
        SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
    if (msg == WM_SYSCHAR) {
        // Characters below the space are control codes and select no menu.
        if (wParam == ' ')
            SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        else if (wParam > ' ')
            SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
    }
}

} // namespace

namespace {

// A top-level window's text is its title for the host too: task bars,
// window lists and tools that look for a window by its name.
void ShowTitleToHost(WindowRecord& r)
{
    if (r.isChild())
        return;
    if (QWidget* w = r.outer())
        w->setWindowTitle(PdAnsiToQString(r.text.c_str(), static_cast<int>(r.text.size())));
}

} // namespace

// An unknown handle, such as that of a window already destroyed, answers 0 to every message. Cases
// that leave the switch by return give the sender its result directly, so their values follow the
// Windows meaning of each message.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The name may be a resource number in place of a pointer. Reading that as text would
        // access a bad address, so the text is then left as it was.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            r->text = cs->lpszName;
        ShowTitleToHost(*r);
        // TRUE lets the creation go on; 0 would tell the creator to give up.
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        if (!lParam)
            return 0;
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        RECT& rc = p->rgrc[0];
        // DefaultClientRect works from the size alone, so its result is moved back to the window's
        // position. A window at (100,50) sized 200x150, with a client area at (4,23) sized
        // 192x123, gives (104,73)-(296,196). Width and height are added because QRect::right() and
        // bottom() lie one pixel short of a RECT's edges.
        const QRect c = DefaultClientRect(*r, QSize(rc.right - rc.left, rc.bottom - rc.top));
        const int left = rc.left;
        const int top = rc.top;
        rc = RECT{left + c.left(), top + c.top(), left + c.left() + c.width(), top + c.top() + c.height()};
        return 0;
    }
    case WM_NCHITTEST: return DefaultHitTest(*r, QPoint(MAKEPOINT(lParam).x, MAKEPOINT(lParam).y));
    case WM_NCPAINT: PaintNonClient(*r); return 0;
    case WM_NCACTIVATE:
        r->active = wParam != 0;
        if (!r->isChild())
            PaintNonClient(*r);
        return TRUE;
    case WM_ACTIVATE:
        // A minimized window gets no focus when it is activated.
        if (LOWORD(static_cast<DWORD>(wParam)) != WA_INACTIVE && !IsIconic(hwnd)) {
            HWND restore = r->focusChild;
            // The remembered child may have been destroyed or moved to another parent since, so it
            // is checked; otherwise the window itself takes the focus.
            SetFocus(Record(restore) && IsChild(hwnd, restore) ? restore : hwnd);
        }
        return 0;
    case WM_PAINT: {
        if (IsIconic(hwnd))
            DefaultPaintIcon(*r);
        // Nothing is drawn between the two calls, but the pair is needed: it validates the update
        // region, and without it WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return DefaultErase(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_ICONERASEBKGND: return DefaultErase(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
        r->text = textFrom(lParam);
        ShowTitleToHost(*r);
        if (r->frame && !r->isChild())
            PaintNonClient(*r);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0)
            return 0;
        // wParam is the buffer size including the closing zero. For "Notepad" and a size of 5,
        // four characters are copied, buf[4] becomes zero and the answer is 4.
        const std::size_t n = std::min(r->text.size(), static_cast<std::size_t>(wParam - 1));
        std::memcpy(buf, r->text.data(), n);
        buf[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(r->text.size());
    // Closing destroys the window at once, so a program that wants to ask about unsaved work has
    // to handle WM_CLOSE itself.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_QUERYOPEN: return TRUE;
    case WM_SYSCOMMAND: defaultSysCommand(hwnd, *r, wParam, lParam); return 0;
    case WM_NCLBUTTONDOWN: defaultNcButtonDown(hwnd, *r, wParam, lParam); return 0;
    case WM_NCLBUTTONDBLCLK:
        // The minimized case is tested before the maximize box, so a double click on an icon's
        // caption restores it and does not maximize it. On a scroll bar the second click of a fast
        // pair counts as a plain press, so quick clicking loses none.
        if (static_cast<LRESULT>(wParam) == HTSYSMENU && (r->style & WS_SYSMENU))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (static_cast<LRESULT>(wParam) == HTCAPTION && IsIconic(hwnd))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (static_cast<LRESULT>(wParam) == HTCAPTION && (r->style & WS_MAXIMIZEBOX))
            SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (static_cast<LRESULT>(wParam) == HTHSCROLL || static_cast<LRESULT>(wParam) == HTVSCROLL)
            defaultNcButtonDown(hwnd, *r, wParam, lParam);
        return 0;
    case WM_SETCURSOR: {
        // The hit code is signed: HTERROR is -2 and arrives as 0xFFFE. Without the cast through 16
        // bits it would read as 65534 and match nothing below.
        const LRESULT hit = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        // The parent may set the cursor for its children.
        if (r->isChild() && Record(r->parent) && SendMessage(r->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // Asked on behalf of a child: the child's own class cursor decides.
        if (reinterpret_cast<HWND>(wParam) != hwnd)
            return FALSE;
        if (hit == HTCLIENT) {
            SetCursor(r->cls->wc.hCursor ? r->cls->wc.hCursor : PdStandardCursor(IDC_ARROW));
            return TRUE;
        }
        if (hit == HTERROR) {
            SetCursor(PdStandardCursor(IDC_ARROW));
            return FALSE;
        }
        SetCursor(sizeCursor(hit));
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if (r->isChild() && Record(r->parent)) {
            // The parent is asked first, and so on up the chain; the first non-zero answer
            // decides. Only when none is given does the click activate the window.
            const LRESULT parentAnswer = SendMessage(r->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (parentAnswer)
                return parentAnswer;
        }
        return MA_ACTIVATE;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: defaultSysKey(hwnd, msg, wParam, lParam); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // A control's widget gets its keys only now, after the program's loop.
        if (r->isWidgetWindow())
            FeedKeyToWidget(hwnd, msg, wParam);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        // With both bits set the window neither moved nor changed size, and nothing is reported.
        // One missing bit is enough to report. A program that keeps this message from
        // DefWindowProc does not get the report made here.
        if (wp && (wp->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE) && r->visible)
            SendMoveSize(hwnd, IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED);
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // 0 means that no brush was chosen for the control.
    case WM_CTLCOLORSTATIC: return 0;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(r->cls->wc.hIcon);
    default: return 0;
    }
}
