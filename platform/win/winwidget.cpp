#include "platform/win/winwidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>

#include "platform/win/wndrecord.h"

namespace pdwin {

// Implemented with the frame tracking: TRUE if the event belonged to a
// move, size or scroll bar drag in progress.
bool TrackingMouse(HWND hwnd, QPoint screenPos, bool released);

namespace {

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
    switch (action) {
    case MouseAction::Press: return base;
    case MouseAction::Release: return base + 1;
    default: return WM_MOUSEMOVE;
    }
}

constexpr UINT clientToNonClient = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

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
    const bool repeat = last.hwnd == hwnd && last.message == down && t - last.time <= GetDoubleClickTime() &&
                        std::abs(screen.x() - last.pos.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(screen.y() - last.pos.y()) <= GetSystemMetrics(SM_CYDOUBLECLK);
    WindowRecord* r = Record(hwnd);
    const bool allowed = !client || (r && (r->cls->wc.style & CS_DBLCLKS));
    if (repeat && allowed) {
        last = LastClick{};
        return down + 2;
    }
    last = LastClick{hwnd, down, t, screen};
    return down;
}

bool inputAllowed(HWND hwnd)
{
    for (HWND h = hwnd; WindowRecord* r = Record(h); h = r->isChild() ? r->parent : nullptr)
        if (r->style & WS_DISABLED)
            return false;
    return Record(hwnd) != nullptr;
}

int virtualKey(const QKeyEvent& e)
{
    const int key = e.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (e.modifiers() & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Asterisk: return (e.modifiers() & Qt::KeypadModifier) ? VK_MULTIPLY : 0xBB;
    case Qt::Key_Plus: return (e.modifiers() & Qt::KeypadModifier) ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return (e.modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Slash: return (e.modifiers() & Qt::KeypadModifier) ? VK_DIVIDE : 0xBF;
    case Qt::Key_Period: return (e.modifiers() & Qt::KeypadModifier) ? VK_DECIMAL : 0xBE;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
    }
}

// The characters a key makes, in the program's 8-bit character set.
std::string latin1Text(const QString& text)
{
    std::string out;
    for (QChar c : text)
        if (c.unicode() < 256)
            out.push_back(static_cast<char>(c.unicode()));
    return out;
}

} // namespace

void MouseInput(HWND widgetWindow, MouseAction action, Qt::MouseButton button, QPoint screen,
                Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    if (TrackingMouse(widgetWindow, screen, action == MouseAction::Release))
        return;
    const WPARAM mk = keyFlags(buttons, mods);
    UINT msg = buttonMessage(action, button);
    if (HWND capture = GetCapture()) {
        POINT pt{screen.x(), screen.y()};
        ScreenToClient(capture, &pt);
        if (action == MouseAction::Press)
            msg = doubleClickOf(capture, msg, true, screen);
        PostInput(MSG{capture, msg, mk, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), 0, {}});
        return;
    }
    HWND target = widgetWindow;
    if (!Record(target))
        return;
    const LPARAM screenLp = MAKELPARAM(static_cast<WORD>(screen.x()), static_cast<WORD>(screen.y()));
    LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, screenLp);
    while (hit == HTTRANSPARENT && Record(target) && Record(target)->isChild()) {
        target = Record(target)->parent;
        hit = SendMessage(target, WM_NCHITTEST, 0, screenLp);
    }
    if (!Record(target))
        return;
    if (!inputAllowed(target)) {
        if (action == MouseAction::Press)
            MessageBeep(0);
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(msg)));
        return;
    }
    const bool client = hit == HTCLIENT;
    if (action == MouseAction::Press)
        msg = doubleClickOf(target, msg, client, screen);
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
    if (!Record(target))
        return;
    if (action == MouseAction::Press) {
        HWND top = TopLevelOf(target);
        if (top != GetActiveWindow()) {
            const LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                           MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
            if (ma != MA_NOACTIVATE && Record(top))
                ActivateWindow(top, WA_CLICKACTIVE);
            if (ma == MA_ACTIVATEANDEAT || !Record(target))
                return;
        }
    }
    if (client) {
        POINT pt{screen.x(), screen.y()};
        ScreenToClient(target, &pt);
        PostInput(MSG{target, msg, mk, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), 0, {}});
    } else {
        PostInput(MSG{target, msg - clientToNonClient, static_cast<WPARAM>(hit), screenLp, 0, {}});
    }
}

void KeyInput(HWND, const QKeyEvent& e, bool down)
{
    const int vk = virtualKey(e);
    if (!vk)
        return;
    HWND target = GetFocus();
    const bool alt = (e.modifiers() & Qt::AltModifier) != 0;
    bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    if (!target) {
        target = GetActiveWindow();
        sys = true;
    }
    if (!target || !inputAllowed(target))
        return;
    LPARAM lp = 1;
    if (alt)
        lp |= LPARAM(1) << 29;
    if (!down)
        lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    else if (e.isAutoRepeat())
        lp |= LPARAM(1) << 30;
    lp = static_cast<LPARAM>(static_cast<LONG>(static_cast<DWORD>(lp)));
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    MSG m{target, msg, static_cast<WPARAM>(vk), lp, GetTickCount(), {}};
    if (down) {
        std::string text = latin1Text(e.text());
        if (vk == VK_RETURN)
            text.assign(1, '\r');
        if (!text.empty())
            NoteKeyText(m, text);
    }
    PostInput(m);
}

void WheelInput(HWND widgetWindow, const QWheelEvent& e)
{
    const int steps = e.angleDelta().y() / 120;
    if (steps == 0)
        return;
    const bool horizontal = (e.modifiers() & Qt::ShiftModifier) != 0;
    const DWORD wanted = horizontal ? WS_HSCROLL : WS_VSCROLL;
    HWND h = widgetWindow;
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

FrameWidget::FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FrameWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (WindowRecord* r = Record(hwnd_); r && !r->image.isNull()) {
        p.drawImage(e->rect().topLeft(), r->image, e->rect());
        return;
    }
    p.fillRect(e->rect(), Qt::lightGray);
}

void FrameWidget::mousePressEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Press, e->button(), e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void FrameWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }
void FrameWidget::mouseReleaseEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Release, e->button(), e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void FrameWidget::mouseMoveEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Move, Qt::NoButton, e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void FrameWidget::keyPressEvent(QKeyEvent* e) { KeyInput(hwnd_, *e, true); }
void FrameWidget::keyReleaseEvent(QKeyEvent* e) { KeyInput(hwnd_, *e, false); }
void FrameWidget::wheelEvent(QWheelEvent* e) { WheelInput(hwnd_, *e); }

// Moves and sizes made by the window manager reach the program as on
// Windows; the platform's own are reported where it makes them.
void FrameWidget::moveEvent(QMoveEvent*)
{
    WindowRecord* r = Record(hwnd_);
    if (placing || !r || !isWindow() || r->rect.topLeft() == pos())
        return;
    r->rect.moveTopLeft(pos());
    if (!(r->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        r->normalRect = r->rect;
    const QPoint c = r->rect.topLeft() + r->client.topLeft();
    SendMessage(hwnd_, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.x()), static_cast<WORD>(c.y())));
}

void FrameWidget::resizeEvent(QResizeEvent*)
{
    WindowRecord* r = Record(hwnd_);
    if (placing || !r || !isWindow() || r->rect.size() == size())
        return;
    r->rect.setSize(size());
    if (!(r->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        r->normalRect = r->rect;
    RecalcFrame(*r);
    InvalidateAll(*r, true);
    SendMoveSize(hwnd_, (r->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

void FrameWidget::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (Record(hwnd_))
        PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FrameWidget::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isWindow() && isActiveWindow() && Record(hwnd_) &&
        GetActiveWindow() != hwnd_ && IsWindowEnabled(hwnd_))
        ActivateWindow(hwnd_, WA_CLICKACTIVE);
    QWidget::changeEvent(e);
}

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void ClientWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    WindowRecord* r = Record(hwnd_);
    if (!r || r->image.isNull()) {
        p.fillRect(e->rect(), Qt::white);
        return;
    }
    p.drawImage(e->rect().topLeft(), r->image, e->rect().translated(r->client.topLeft()));
}

void ClientWidget::mousePressEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Press, e->button(), e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }
void ClientWidget::mouseReleaseEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Release, e->button(), e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void ClientWidget::mouseMoveEvent(QMouseEvent* e)
{
    MouseInput(hwnd_, MouseAction::Move, Qt::NoButton, e->globalPosition().toPoint(), e->buttons(), e->modifiers());
}
void ClientWidget::keyPressEvent(QKeyEvent* e) { KeyInput(hwnd_, *e, true); }
void ClientWidget::keyReleaseEvent(QKeyEvent* e) { KeyInput(hwnd_, *e, false); }
void ClientWidget::wheelEvent(QWheelEvent* e) { WheelInput(hwnd_, *e); }

namespace {

// Reports focus changes of a widget window's widget as WM_SETFOCUS and
// WM_KILLFOCUS.
class WidgetWatcher : public QObject {
public:
    WidgetWatcher(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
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
    widget->installEventFilter(new WidgetWatcher(hwnd, widget));
}

} // namespace pdwin
