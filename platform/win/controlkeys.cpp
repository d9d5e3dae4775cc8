// Keys typed into widget windows (edits, list boxes, combo boxes, buttons)
// go through the program's message loop as on Windows: the Qt key event is
// held back, WM_KEYDOWN/WM_KEYUP are queued for the control (WM_CHAR follows
// from TranslateMessage), so TranslateAccelerator and IsDialogMessage see
// them first; the widget gets the key only when the control's window
// procedure leaves the message to DefWindowProc. A key that makes
// characters reaches the widget with its WM_CHAR, so a loop that eats the
// key-down or a procedure that drops the character keeps it out.
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>

#include "platform/win/dialog_internal.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// A Qt key event waiting for its message to reach the control's DefWindowProc.
struct HeldKey {
    MSG msg;
    std::string chars;  // what TranslateMessage makes of it
    std::unique_ptr<QKeyEvent> event;
    QPointer<QObject> receiver;
};

std::deque<HeldKey>& heldKeys()
{
    static std::deque<HeldKey> keys;
    return keys;
}

int& feeding()
{
    static int depth = 0;
    return depth;
}

void hold(const MSG& msg, const std::string& chars, const QKeyEvent& event, QObject* receiver)
{
    auto& keys = heldKeys();
    keys.push_back({msg, chars, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event.clone())), receiver});
    // Messages a loop never dispatched leave their events behind.
    while (keys.size() > 64)
        keys.pop_front();
}

// The held event behind the message being handled, taken out of the list.
std::unique_ptr<HeldKey> takeHeld(HWND hwnd, UINT msg, WPARAM wParam)
{
    auto& keys = heldKeys();
    const DWORD time = static_cast<DWORD>(GetMessageTime());
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const MSG& m = it->msg;
        if (m.hwnd != hwnd || m.time != time)
            continue;
        bool match = false;
        if (msg == WM_CHAR)
            match = (m.message == WM_KEYDOWN || m.message == WM_CHAR) && it->chars.size() == 1 &&
                    static_cast<unsigned char>(it->chars[0]) == wParam;
        else
            match = m.message == msg && m.wParam == wParam;
        if (match) {
            auto held = std::make_unique<HeldKey>(std::move(*it));
            keys.erase(it);
            return held;
        }
    }
    return nullptr;
}

// The control whose widget (or a widget inside it, in the same window) a
// key event is for; 0 for the platform's ordinary windows, which turn keys
// into messages themselves, for pop-ups such as a combo box's list, and for
// widgets that are none of the platform's.
HWND controlOf(QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    HWND hwnd = PdHwndFromWidget(w);
    WindowRecord* r = Record(hwnd);
    if (!r || !r->isWidgetWindow() || w->window() != r->widget->window())
        return nullptr;
    return hwnd;
}

// A key message of a control in a dialog goes through the dialog manager.
void handleAsLoopWould(MSG& msg)
{
    HWND dlg = pdwin::DialogOf(msg.hwnd);
    if (dlg && IsDialogMessage(dlg, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// A key that arrives while no loop runs (nothing would fetch it: a host
// that sends Qt events straight to a widget) is handled at once as the
// control's dialog loop would, with the characters it makes. Such a host
// sends no key-up for the modifiers it names, so their state is put back.
void runNow(MSG msg)
{
    const ModifierKeys modifiers = SaveModifierKeys();
    TakeInputNow(msg);
    const MSG keyDown = msg;
    handleAsLoopWould(msg);
    MSG c;
    while (TakeCharacterOf(keyDown, c))
        handleAsLoopWould(c);
    RestoreModifierKeys(modifiers);
}

void route(HWND control, QObject* receiver, const QKeyEvent& e)
{
    const bool down = e.type() == QEvent::KeyPress;
    MSG msg;
    std::string chars;
    if (!MakeKeyMessage(control, e, down, false, msg, chars)) {
        // Text without a key (an input method, a synthetic event) arrives
        // as a character alone.
        const std::string text = down ? PdQStringToAnsi(e.text()) : std::string();
        if (text.size() != 1 || !IsWindowEnabled(control))
            return;
        chars = text;
        msg = MSG{control, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(text[0])), 1, GetTickCount(), {}};
    }
    hold(msg, chars, e, receiver);
    if (LoopRunning())
        PostInput(msg);
    else
        runNow(msg);
}

class ControlKeyRouter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* e) override
    {
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || feeding() > 0)
            return false;
        HWND control = controlOf(object);
        if (!control)
            return false;
        route(control, object, *static_cast<QKeyEvent*>(e));
        return true;
    }
};

class FeedScope {
public:
    FeedScope() { ++feeding(); }
    ~FeedScope() { --feeding(); }
    FeedScope(const FeedScope&) = delete;
    FeedScope& operator=(const FeedScope&) = delete;
};

// Where a key made up from a message goes: the focus widget inside the
// control's widget, else that widget.
QObject* keyTarget(QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus)) ? focus : widget;
}

Qt::KeyboardModifiers heldModifiers()
{
    Qt::KeyboardModifiers mods;
    if (GetKeyState(VK_SHIFT) < 0)
        mods |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        mods |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) < 0)
        mods |= Qt::AltModifier;
    return mods;
}

// The key event for a message the program made itself (or changed).
std::unique_ptr<QKeyEvent> madeUpKey(UINT msg, WPARAM wParam)
{
    Qt::KeyboardModifiers mods = heldModifiers();
    if (msg != WM_CHAR) {
        const Qt::Key key = QtKeyOf(static_cast<int>(wParam), mods);
        if (key == Qt::Key_unknown)
            return nullptr;
        return std::make_unique<QKeyEvent>(msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key, mods);
    }
    const char c = static_cast<char>(wParam);
    const QString text = PdAnsiToQString(&c, 1);
    int key = Qt::Key_unknown;
    switch (wParam) {
    case '\b': key = Qt::Key_Backspace; break;
    case '\t': key = Qt::Key_Tab; break;
    case '\r': case '\n': key = Qt::Key_Return; break;
    case 0x1B: key = Qt::Key_Escape; break;
    default:
        if (wParam >= 1 && wParam <= 26) {
            key = Qt::Key_A + static_cast<int>(wParam) - 1;
            mods |= Qt::ControlModifier;
        } else if (wParam >= ' ' && !text.isEmpty()) {
            key = text[0].toUpper().unicode();
        }
        break;
    }
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, mods, text);
}

} // namespace

void RouteControlKeys()
{
    static QPointer<ControlKeyRouter> router;
    if (router || !QCoreApplication::instance())
        return;
    router = new ControlKeyRouter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(router);
}

bool FeedingKey() { return feeding() > 0; }

void FeedKeyToWidget(HWND hwnd, UINT msg, WPARAM wParam)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !r->isWidgetWindow())
        return;
    QPointer<QWidget> widget = r->widget.data();
    std::unique_ptr<HeldKey> held = takeHeld(hwnd, msg, wParam);
    std::unique_ptr<QKeyEvent> event;
    QObject* target = nullptr;
    if (held) {
        // A key that makes characters waits for its WM_CHAR.
        if (msg == WM_KEYDOWN && !held->chars.empty()) {
            heldKeys().push_back(std::move(*held));
            return;
        }
        event = std::move(held->event);
        target = held->receiver ? held->receiver.data() : widget.data();
    } else {
        event = madeUpKey(msg, wParam);
        target = keyTarget(widget);
    }
    if (!event || !target)
        return;
    FeedScope feed;
    QCoreApplication::sendEvent(target, event.get());
}

} // namespace pdwin
