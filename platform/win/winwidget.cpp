/*
 * Turns Qt mouse, key and wheel events into Windows messages, and paints windows from their
 * backing images. A mouse event finds its window through the capture, or else by position and hit
 * test; cursor and activation questions are sent at once, and the button message itself is queued.
 * Keys go to the focus window, whichever widget Qt gave them to. Sent messages run program code
 * that may destroy windows, so records are looked up again after them. The frame widget also
 * carries moves, sizes, activation and close requests of the window manager back to the window.
 */
#include "platform/win/winwidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>

#include "platform/win/gdi_internal.h"
#include "platform/win/wndrecord.h"

namespace pdwin {

// Implemented with the frame tracking: TRUE if the event belonged to a
// move, size or scroll bar drag in progress.
bool TrackingMouse(HWND hwnd, QPoint screenPos, bool released);

namespace {

// Shows `area` (widget coordinates) of a backing image whose pixel `offset`
// lies at the widget's origin; what lies beyond a bounded image is blank.
void drawBackingImage(QPainter& p, const QRect& area, const QImage& image, QPoint offset)
{
    // The image's rectangle in widget coordinates. With offset (4, 23), a 300 by 200 image covers
    // the widget up to x 295 and y 176; the rest of the area is filled white.
    const QRect shown = image.rect().translated(-offset);
    for (const QRect& beyond : QRegion(area) - QRegion(shown))
        p.fillRect(beyond, Qt::white);
    const QRect part = area & shown;
    if (!part.isEmpty())
        p.drawImage(part.topLeft(), image, part.translated(offset));
}

// Qt's button state already includes a button being pressed and no longer one being released,
// which is also what Windows puts into wParam.
WPARAM keyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM mk = 0;
    if (buttons & Qt::LeftButton)
        mk |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        mk |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        mk |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        mk |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        mk |= MK_CONTROL;
    return mk;
}

// Client message for a button event; the non-client one is
// WM_NC... = client - (WM_LBUTTONDOWN - WM_NCLBUTTONDOWN).
UINT buttonMessage(MouseAction action, Qt::MouseButton button)
{
    UINT base = WM_LBUTTONDOWN;
    if (button == Qt::RightButton)
        base = WM_RBUTTONDOWN;
    else if (button == Qt::MiddleButton)
        base = WM_MBUTTONDOWN;
    // Down, up and double click of a button are consecutive numbers, such as 0x201, 0x202 and
    // 0x203 for the left one. Hence the + 1 here and the + 2 in doubleClickOf.
    switch (action) {
    case MouseAction::Press: return base;
    case MouseAction::Release: return base + 1;
    default: return WM_MOUSEMOVE;
    }
}

// The fixed distance between the two families: 0x200 - 0xA0 = 0x160, so WM_LBUTTONDOWN 0x201
// becomes WM_NCLBUTTONDOWN 0xA1.
constexpr UINT clientToNonClient = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

// The last press that may still become the first half of a double click; a null window means there
// is none.
struct LastClick {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    QPoint pos;
};

LastClick& lastClick()
{
    static LastClick c;
    return c;
}

// A second press of the same button on the same window, soon and near
// enough, is a double click: for the client area only in CS_DBLCLKS classes.
UINT doubleClickOf(HWND hwnd, UINT down, bool client, QPoint screen)
{
    LastClick& last = lastClick();
    const DWORD t = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to 0. The message
    // compared is the client one even for presses on the frame, since MouseInput converts it only
    // when queueing.
    const bool repeat = last.hwnd == hwnd && last.message == down && t - last.time <= GetDoubleClickTime() &&
                        std::abs(screen.x() - last.pos.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(screen.y() - last.pos.y()) <= GetSystemMetrics(SM_CYDOUBLECLK);
    WindowRecord* r = Record(hwnd);
    const bool allowed = !client || (r && (r->cls->wc.style & CS_DBLCLKS));
    if (repeat && allowed) {
        // Forgetting the press makes a third quick one start afresh: four fast presses give down,
        // double, down, double.
        last = LastClick{};
        return down + 2;
    }
    last = LastClick{hwnd, down, t, screen};
    return down;
}

bool inputAllowed(HWND hwnd)
{
    // A disabled ancestor blocks its children as well. The walk ends at the first window that is
    // not a child, so owners are not asked.
    for (HWND h = hwnd; WindowRecord* r = Record(h); h = r->isChild() ? r->parent : nullptr)
        if (r->style & WS_DISABLED)
            return false;
    return Record(hwnd) != nullptr;
}

// Qt keys and the virtual keys they are, beyond letters, digits and
// function keys; the first pair of a virtual key is its Qt key.
struct KeyPair {
    int qtKey;
    int vk;
};
// Order matters for QtKeyOf, which takes the first match: VK_RETURN must give Key_Return rather
// than Key_Enter, and 0xBB Key_Plus rather than Key_Asterisk.
constexpr KeyPair kKeyPairs[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB}, {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_AltGr, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP}, {Qt::Key_Plus, 0xBB}, {Qt::Key_Asterisk, 0xBB}, {Qt::Key_Minus, 0xBD},
    {Qt::Key_Slash, 0xBF}, {Qt::Key_Period, 0xBE}, {Qt::Key_Comma, 0xBC}, {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
};
// The keypad's own virtual keys, for keys that also lie elsewhere.
constexpr KeyPair kKeypadPairs[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Slash, VK_DIVIDE},      {Qt::Key_Period, VK_DECIMAL},
};

int virtualKey(const QKeyEvent& e)
{
    const int key = e.key();
    const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    // Key_7 on the keypad gives VK_NUMPAD0 + 7, in the main row '7'.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    // Comes before the general table, which also lists these keys. Keypad keys without a code of
    // their own, such as Enter, fall through to it.
    if (keypad)
        for (const KeyPair& p : kKeypadPairs)
            if (p.qtKey == key)
                return p.vk;
    for (const KeyPair& p : kKeyPairs)
        if (p.qtKey == key)
            return p.vk;
    return 0;
}

// The characters a key makes, in the program's 8-bit character set; those
// it cannot hold and DEL (Windows makes no character of the Delete key) are
// left out.
std::string ansiCharacters(const QString& text)
{
    std::string out;
    for (QChar c : text) {
        // Converted one by one so that a single character can be dropped. A '?' that was not typed
        // as one is taken for the mark of a character the set lacks.
        const std::string one = PdQStringToAnsi(QString(c));
        if (one.size() == 1 && one[0] != '\x7F' && (one[0] != '?' || c == QLatin1Char('?')))
            out += one;
    }
    return out;
}

} // namespace

void MouseInput(HWND widgetWindow, MouseAction action, Qt::MouseButton button, QPoint screen,
                Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // A drag in progress takes the event before capture and hit test are considered.
    if (TrackingMouse(widgetWindow, screen, action == MouseAction::Release))
        return;
    const WPARAM mk = keyFlags(buttons, mods);
    UINT msg = buttonMessage(action, button);
    // The capture window gets everything as client messages, with no hit test, WM_SETCURSOR or
    // activation. The point may lie outside it, so coordinates can be negative: -5 is packed as
    // 0xFFFB and has to be read back as a signed 16-bit value.
    if (HWND capture = GetCapture()) {
        POINT pt{screen.x(), screen.y()};
        ScreenToClient(capture, &pt);
        if (action == MouseAction::Press)
            msg = doubleClickOf(capture, msg, true, screen);
        PostInput(MSG{capture, msg, mk, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), 0, {}});
        return;
    }
    HWND target = LightChildAt(widgetWindow, screen);
    if (!Record(target))
        return;
    const LPARAM screenLp = MAKELPARAM(static_cast<WORD>(screen.x()), static_cast<WORD>(screen.y()));
    LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, screenLp);
    // A transparent child passes the point to its parent, which is asked in turn. The record is
    // checked each time because the hit test handler may have destroyed the window.
    while (hit == HTTRANSPARENT && Record(target) && Record(target)->isChild()) {
        target = Record(target)->parent;
        hit = SendMessage(target, WM_NCHITTEST, 0, screenLp);
    }
    if (!Record(target))
        return;
    // A disabled window still gets its say on the cursor, with HTERROR as the hit code, but no
    // mouse message is queued for it.
    if (!inputAllowed(target)) {
        if (action == MouseAction::Press)
            MessageBeep(0);
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(msg)));
        return;
    }
    const bool client = hit == HTCLIENT;
    // Settled before WM_SETCURSOR and WM_MOUSEACTIVATE, which both carry the message number, so
    // that they name the double click too.
    if (action == MouseAction::Press)
        msg = doubleClickOf(target, msg, client, screen);
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
    if (!Record(target))
        return;
    if (action == MouseAction::Press) {
        HWND top = TopLevelOf(target);
        // Only a press on a window that is not yet active asks about activation. MA_NOACTIVATE
        // leaves the active window alone but still queues the press; MA_ACTIVATEANDEAT activates
        // and drops it.
        if (top != GetActiveWindow()) {
            const LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                           MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
            if (ma != MA_NOACTIVATE && Record(top))
                ActivateWindow(top, WA_CLICKACTIVE);
            if (ma == MA_ACTIVATEANDEAT || !Record(target))
                return;
        }
    }
    // Client messages carry client coordinates and the key flags, non-client ones screen
    // coordinates and the hit code. The point is converted only now, since the messages sent above
    // may have moved the window.
    if (client) {
        POINT pt{screen.x(), screen.y()};
        ScreenToClient(target, &pt);
        PostInput(MSG{target, msg, mk, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), 0, {}});
    } else {
        PostInput(MSG{target, msg - clientToNonClient, static_cast<WPARAM>(hit), screenLp, 0, {}});
    }
}

// Fills out and chars only when it returns true; a key without a virtual key, or a missing or
// disabled target, leaves both untouched.
bool MakeKeyMessage(HWND target, const QKeyEvent& e, bool down, bool system, MSG& out, std::string& chars)
{
    const int vk = virtualKey(e);
    if (!vk || !target || !inputAllowed(target))
        return false;
    const bool alt = (e.modifiers() & Qt::AltModifier) != 0;
    // System keys are those typed with Alt held, Alt itself, F10, and all keys while no window has
    // the focus.
    const bool sys = system || alt || vk == VK_F10 || vk == VK_MENU;
    // Bits of lParam: the repeat count 1 at the bottom, bit 29 for Alt held, bit 30 for a key that
    // was down before, bit 31 for a release. Releasing a key without Alt gives 0xC0000001.
    LPARAM lp = 1;
    if (alt)
        lp |= LPARAM(1) << 29;
    if (!down)
        lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    else if (e.isAutoRepeat())
        lp |= LPARAM(1) << 30;
    // Sign-extends from bit 31, so that a release is negative where LPARAM is wider than 32 bits
    // as well.
    lp = static_cast<LPARAM>(static_cast<LONG>(static_cast<DWORD>(lp)));
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out = MSG{target, msg, static_cast<WPARAM>(vk), lp, GetTickCount(), {}};
    chars.clear();
    // Return and the keypad's Enter both make a carriage return, whatever text Qt reports. A
    // release makes no characters.
    if (down)
        chars = vk == VK_RETURN ? std::string(1, '\r') : ansiCharacters(e.text());
    NoteKey(out, chars, e.modifiers());
    return true;
}

// The way back from virtualKey. It only adds the keypad modifier to modifiers and never clears a
// flag.
Qt::Key QtKeyOf(int vk, Qt::KeyboardModifiers& modifiers)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return static_cast<Qt::Key>(vk);  // Qt's codes for them are ASCII too
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        modifiers |= Qt::KeypadModifier;
        return static_cast<Qt::Key>(Qt::Key_0 + (vk - VK_NUMPAD0));
    }
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return static_cast<Qt::Key>(Qt::Key_F1 + (vk - VK_F1));
    // Keypad codes are tried first: VK_ADD gives Key_Plus with the keypad modifier, 0xBB gives it
    // without.
    for (const KeyPair& p : kKeypadPairs)
        if (p.vk == vk) {
            modifiers |= Qt::KeypadModifier;
            return static_cast<Qt::Key>(p.qtKey);
        }
    for (const KeyPair& p : kKeyPairs)
        if (p.vk == vk)
            return static_cast<Qt::Key>(p.qtKey);
    return Qt::Key_unknown;
}

void KeyInput(HWND, const QKeyEvent& e, bool down)
{
    // A key handed on to a control's widget and left by it comes back up
    // through the windows around it; it was reported already.
    if (FeedingKey())
        return;
    // Keys go to the focus window; without one, to the active window as
    // system keys.
    HWND target = GetFocus();
    const bool system = !target;
    if (!target)
        target = GetActiveWindow();
    MSG m;
    std::string chars;
    if (MakeKeyMessage(target, e, down, system, m, chars))
        PostInput(m);
}

void WheelInput(HWND widgetWindow, const QWheelEvent& e)
{
    // Qt counts 120 for one notch of a usual wheel. A delta of 240 gives 2 steps, so six line
    // messages and then one SB_ENDSCROLL.
    const int steps = e.angleDelta().y() / 120;
    if (steps == 0)
        return;
    const bool horizontal = (e.modifiers() & Qt::ShiftModifier) != 0;
    const DWORD wanted = horizontal ? WS_HSCROLL : WS_VSCROLL;
    HWND h = widgetWindow;
    // Takes the nearest window, going up through the parents, that has the wanted scroll bar. If
    // none has, the wheel does nothing.
    while (WindowRecord* r = Record(h)) {
        if (r->style & wanted)
            break;
        h = r->isChild() ? r->parent : nullptr;
    }
    if (!Record(h))
        return;
    const UINT msg = horizontal ? WM_HSCROLL : WM_VSCROLL;
    const WORD code = steps > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < std::abs(steps) * 3; ++i)
        PostMessage(h, msg, MAKELONG(code, 0), 0);
    PostMessage(h, msg, MAKELONG(SB_ENDSCROLL, 0), 0);
}

WindowPartWidget::WindowPartWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), hwnd_(hwnd)
{
    // Qt does not clear the background then, so each paintEvent must cover its whole rectangle,
    // even while there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking Qt reports moves only while a button is held, and WM_MOUSEMOVE and
    // WM_SETCURSOR are needed for the others too.
    setMouseTracking(true);
    // A click must not move Qt's focus here; the program decides about the focus with SetFocus.
    setFocusPolicy(Qt::NoFocus);
}

void WindowPartWidget::mousePressEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Press, e->button(), e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
// Qt sends this in place of the second press. It is handled as a plain press, and doubleClickOf
// decides by the window's class and the Windows limits.
void WindowPartWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }
void WindowPartWidget::mouseReleaseEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Release, e->button(), e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void WindowPartWidget::mouseMoveEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Move, Qt::NoButton, e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void WindowPartWidget::keyPressEvent(QKeyEvent* e) { KeyInput(hwnd_, *e, true); }
void WindowPartWidget::keyReleaseEvent(QKeyEvent* e) { KeyInput(hwnd_, *e, false); }
void WindowPartWidget::wheelEvent(QWheelEvent* e) { WheelInput(hwnd_, *e); }

FrameWidget::FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : WindowPartWidget(hwnd, parent, flags)
{
    hide();
}

void FrameWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    WindowRecord* r = Record(hwnd());
    if (!r || r->image.isNull()) {
        p.fillRect(e->rect(), Qt::lightGray);
        return;
    }
    drawBackingImage(p, e->rect(), r->image, QPoint(0, 0));
    // With clientArea set, the light children are left to ClientWidget::paintEvent.
    if (!r->clientArea)
        PaintLightChildren(p, *r, e->rect());
}


// Moves and sizes made by the window manager reach the program as on
// Windows; the platform's own are reported where it makes them.
void FrameWidget::moveEvent(QMoveEvent*)
{
    WindowRecord* r = Record(hwnd());
    // Passes over the platform's own moves, widgets that are not top-level, and positions the
    // record already holds.
    if (placing || !r || !isWindow() || r->rect.topLeft() == pos())
        return;
    r->rect.moveTopLeft(pos());
    // The normal rectangle is the one to restore to, so a minimized or maximized position must not
    // overwrite it.
    if (!(r->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        r->normalRect = r->rect;
    // WM_MOVE reports the client area's origin on the screen: a window at (100, 50) whose client
    // area starts at (4, 23) sends (104, 73).
    const QPoint c = r->rect.topLeft() + r->client.topLeft();
    SendMessage(hwnd(), WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.x()), static_cast<WORD>(c.y())));
}

void FrameWidget::resizeEvent(QResizeEvent*)
{
    WindowRecord* r = Record(hwnd());
    if (placing || !r || !isWindow() || r->rect.size() == size())
        return;
    r->rect.setSize(size());
    if (!(r->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        r->normalRect = r->rect;
    // The frame is recalculated from the new size first, so that the program finds the new client
    // rectangle when it is told of the size.
    RecalcFrame(*r);
    InvalidateAll(*r, true);
    SendMoveSize(hwnd(), (r->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

void FrameWidget::closeEvent(QCloseEvent* e)
{
    // Qt must not close the widget by itself. The request is queued as SC_CLOSE, and the program
    // may refuse it.
    e->ignore();
    if (Record(hwnd()))
        PostMessage(hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FrameWidget::changeEvent(QEvent* e)
{
    // Acts only when the window manager activated the widget and the Windows side does not know
    // yet; the comparison with GetActiveWindow keeps the platform's own activation from coming
    // back. A disabled window is not made active.
    if (e->type() == QEvent::ActivationChange && isWindow() && isActiveWindow() && Record(hwnd()) &&
        GetActiveWindow() != hwnd() && IsWindowEnabled(hwnd()))
        ActivateWindow(hwnd(), WA_CLICKACTIVE, true);
    QWidget::changeEvent(e);
}

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : WindowPartWidget(hwnd, parent) {}

void ClientWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    WindowRecord* r = Record(hwnd());
    if (!r || r->image.isNull()) {
        p.fillRect(e->rect(), Qt::white);
        return;
    }
    // The image covers the whole window, so the client widget starts reading at the client area's
    // corner, where the frame widget starts at (0, 0).
    drawBackingImage(p, e->rect(), r->image, r->client.topLeft());
    PaintLightChildren(p, *r, e->rect());
}


namespace {

// Reports focus changes of a widget window's widget as WM_SETFOCUS and
// WM_KILLFOCUS.
class WidgetWatcher : public QObject {
public:
    WidgetWatcher(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The comparison stops a loop: when SetFocus itself gave the widget Qt's focus, the window
        // already has it.
        if (e->type() == QEvent::FocusIn && Record(hwnd_) && GetFocus() != hwnd_)
            SetFocus(hwnd_);
        return false;
    }

private:
    HWND hwnd_;
};

} // namespace

void WatchWidgetWindow(HWND hwnd, QWidget* widget)
{
    // The widget owns the filter, which goes away with it. The window may be gone earlier, hence
    // the filter's check of the record.
    widget->installEventFilter(new WidgetWatcher(hwnd, widget));
    RouteControlKeys();
}

} // namespace pdwin
