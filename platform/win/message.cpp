// The message queue: sending, posting, fetching in Windows order (posted
// messages, then input, then WM_PAINT, then WM_TIMER), translation and
// dispatch, and timers.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <array>
#include <deque>
#include <list>

#include "platform/win/scoped_depth.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// Times are in milliseconds: due is a point on the now() clock, elapse the period. SetTimer and
// KillTimer find a timer by hwnd and id together; hwnd is null for a timer that belongs to no
// window.
struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    qint64 due = 0;
};

// Holds what has to be stored between calls. WM_PAINT and WM_TIMER are not kept here as messages:
// fetch makes them on demand from NextWindowToPaint and timers, and turns quitPosted into a
// WM_QUIT.
struct Queue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::list<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    // The innermost loop blocked in waitForEvents, null when none is; WakeLoop quits it.
    QEventLoop* waiting = nullptr;
    // Qt loop levels at which our own loops take Qt's events, innermost last.
    std::vector<int> ownLevels;
    // Above 0 while a window procedure called by SendMessage is running; nested sends add up.
    int sendDepth = 0;
    // The message last taken, from which GetMessageTime and GetMessagePos answer.
    MSG last{};
    // One byte per virtual key: 0x80 means down, 0x01 flips at each new press. It changes when
    // input is fetched, not when it arrives, so key state keeps step with the messages a program
    // has taken.
    std::array<BYTE, 256> keys{};
    // What the Qt event behind a queued key message said: the characters
    // TranslateMessage makes of a key-down and the modifier keys held.
    struct KeyNote {
        DWORD time;
        UINT message;
        WPARAM vk;
        std::string text;
        Qt::KeyboardModifiers modifiers;
        // Set by NoteInputFetched; TranslateMessage looks for fetched notes.
        bool fetched = false;
        // Set once the characters are made, so that translating the same key-down again does not
        // type them twice.
        bool translated = false;
    };
    std::deque<KeyNote> keyNotes;
};

Queue& queue()
{
    static Queue q;
    return q;
}

// Starts at the first call, so times count from then and not from system start.
QElapsedTimer& clock()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

// Kept in 64 bits for timer arithmetic. Message times and GetTickCount cut it to 32 bits, which
// wrap after about 49.7 days.
qint64 now() { return clock().elapsed(); }

int qtLoopLevel() { return QThread::currentThread()->loopLevel(); }

// Marks the Qt loop level at which Qt's events are taken by one of our own
// loops, for as long as it waits.
class OwnLoopScope {
public:
    // Levels form a stack, so scopes must end in the reverse order of their making.
    explicit OwnLoopScope(int level) { queue().ownLevels.push_back(level); }
    ~OwnLoopScope() { queue().ownLevels.pop_back(); }
    OwnLoopScope(const OwnLoopScope&) = delete;
    OwnLoopScope& operator=(const OwnLoopScope&) = delete;
};

// The oldest note of a key message fetched (or not yet fetched); keys
// alike within one millisecond are told apart by their order.
Queue::KeyNote* keyNote(DWORD time, UINT message, WPARAM vk, bool fetched)
{
    // Notes are appended at the back, so the first match is the oldest. The pointer reaches into
    // keyNotes and holds until NoteKey drops that note.
    for (auto& note : queue().keyNotes)
        if (note.time == time && note.message == message && note.vk == vk && note.fetched == fetched &&
            !note.translated)
            return &note;
    return nullptr;
}

bool isKeyMessage(UINT msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

bool inRange(UINT msg, UINT first, UINT last)
{
    // A range of 0 to 0 means no filter.
    return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

bool forWindow(HWND target, HWND filter)
{
    // A filter window lets through messages for its child windows too; a null filter passes
    // everything, including messages without a window.
    return !filter || target == filter || IsChild(filter, target);
}

bool takeFrom(std::deque<MSG>& q, MSG& out, HWND filter, UINT first, UINT last, bool remove)
{
    // Takes the earliest match and leaves earlier messages that do not match in place. The erase
    // invalidates the iterator, so the loop must end right there.
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (forWindow(it->hwnd, filter) && inRange(it->message, first, last)) {
            out = *it;
            if (remove)
                q.erase(it);
            return true;
        }
    }
    return false;
}

bool paintMessage(MSG& out, HWND filter, UINT first, UINT last)
{
    if (!inRange(WM_PAINT, first, last))
        return false;
    // Nothing is marked as painted here, which is why there is no remove flag: the next call
    // simply asks NextWindowToPaint again.
    HWND hwnd = NextWindowToPaint(filter);
    if (!hwnd)
        return false;
    out = MSG{hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(now()), {}};
    return true;
}

bool timerMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove)
{
    if (!inRange(WM_TIMER, first, last))
        return false;
    const qint64 t = now();
    // The first due timer in list order wins, not the one longest overdue.
    for (Timer& timer : queue().timers)
        if (timer.due <= t && forWindow(timer.hwnd, filter)) {
            out = MSG{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), static_cast<DWORD>(t), {}};
            // The next tick counts from the fetch, not from the old due time, so missed ticks
            // merge into one. With elapse 100 and due 1000, a fetch at 1350 gives one WM_TIMER and
            // sets due to 1450.
            if (remove)
                timer.due = t + timer.elapse;
            return true;
        }
    return false;
}

void stamp(MSG& msg)
{
    const QPoint p = QCursor::pos();
    // A time already set is kept, because key notes are matched by it; the cursor position is
    // replaced in either case.
    if (msg.time == 0)
        msg.time = static_cast<DWORD>(now());
    msg.pt = POINT{p.x(), p.y()};
}

// `withQuit` FALSE leaves a posted WM_QUIT for the loop it is meant for.
bool fetch(MSG& out, HWND filter, UINT first, UINT last, bool remove, bool withQuit = true)
{
    Queue& q = queue();
    if (takeFrom(q.posted, out, filter, first, last, remove))
        return true;
    if (takeFrom(q.input, out, filter, first, last, remove)) {
        // A peek must leave the key state alone, or the same key press would be counted before it
        // is really taken.
        if (remove)
            NoteInputFetched(out);
        return true;
    }
    // Reached when no posted or input message matches, so work queued before PostQuitMessage is
    // still delivered. Removing it clears the flag, giving one WM_QUIT per request.
    if (withQuit && q.quitPosted && inRange(WM_QUIT, first, last)) {
        out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(now()), {}};
        if (remove)
            q.quitPosted = false;
        return true;
    }
    if (paintMessage(out, filter, first, last))
        return true;
    return timerMessage(out, filter, first, last, remove);
}

// Waits for Qt events (input, sockets, expose) until something may be in
// the queue or the next timer is due.
void waitForEvents()
{
    Queue& q = queue();
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A delay of -1 means there are no timers, and the wait then has no time limit; 0 means one is
    // already due and wakes the loop at once.
    if (const qint64 delay = NextTimerDelay(); delay >= 0)
        wake.start(static_cast<int>(delay));
    // Waits can nest when a Qt event handled inside exec runs a message loop of its own. Restoring
    // the outer pointer lets WakeLoop reach that loop again.
    QEventLoop* outer = q.waiting;
    q.waiting = &loop;
    {
        // exec raises the level by one, so the level inside it is recorded. Called at level 1,
        // this stores 2; a Qt dialog running its own loop on top is at 3, which ForeignLoopRunning
        // then sees as foreign.
        OwnLoopScope own(qtLoopLevel() + 1);
        // Returning does not promise a matching message, so callers fetch again in a loop.
        loop.exec();
    }
    q.waiting = outer;
}

} // namespace

void WakeLoop()
{
    if (QEventLoop* l = queue().waiting)
        l->quit();
    // When a foreign Qt loop is on top, quitting ours takes effect only after that loop returns,
    // so the queue needs service by another way meanwhile.
    if (ForeignLoopRunning())
        ScheduleLoopService();
    else
        WatchForForeignLoops();
}

bool ForeignLoopRunning()
{
    if (!QCoreApplication::instance())
        return false;
    const auto& own = queue().ownLevels;
    // With no loop of ours recorded, a Qt loop at level 1 or above counts as foreign.
    return qtLoopLevel() > (own.empty() ? 0 : own.back());
}

bool LoopRunning()
{
    // The recorded levels are checked first because PeekMessage may take Qt's events at level 0,
    // where no Qt loop is running.
    return !queue().ownLevels.empty() || (QCoreApplication::instance() && qtLoopLevel() > 0);
}

bool FetchForForeignLoop(MSG& out, bool remove)
{
    if (!fetch(out, nullptr, 0, 0, remove, false))
        return false;
    if (remove)
        queue().last = out;
    return true;
}

// Returns -1 without timers and 0 when one is overdue. With timers due at 1200 and 1500, the
// answer is 200 at time 1000 and 0 at time 1250.
qint64 NextTimerDelay()
{
    qint64 next = -1;
    for (const Timer& t : queue().timers)
        if (next < 0 || t.due < next)
            next = t.due;
    return next < 0 ? -1 : std::max<qint64>(0, next - now());
}

// Does for input handled on the spot the bookkeeping that PostInput and a removing fetch do for
// queued input: stamp, key state and last message.
void TakeInputNow(MSG& msg)
{
    stamp(msg);
    NoteInputFetched(msg);
    queue().last = msg;
}

ModifierKeys SaveModifierKeys()
{
    const auto& keys = queue().keys;
    // The order Shift, Ctrl, Alt must match the indexes in RestoreModifierKeys. Whole bytes are
    // saved, so the toggle bit comes back too.
    return {keys[VK_SHIFT], keys[VK_CONTROL], keys[VK_MENU]};
}

void RestoreModifierKeys(const ModifierKeys& saved)
{
    auto& keys = queue().keys;
    keys[VK_SHIFT] = saved[0];
    keys[VK_CONTROL] = saved[1];
    keys[VK_MENU] = saved[2];
}

// Finds a character by window and time, since TranslateMessage gives characters the time of their
// key-down. One call takes one character; a key that made several needs further calls.
bool TakeCharacterOf(const MSG& keyDown, MSG& out)
{
    auto& posted = queue().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it)
        if (it->hwnd == keyDown.hwnd && it->time == keyDown.time &&
            (it->message == WM_CHAR || it->message == WM_SYSCHAR)) {
            out = *it;
            posted.erase(it);
            queue().last = out;
            return true;
        }
    return false;
}

void PostInput(const MSG& msg)
{
    MSG m = msg;
    stamp(m);
    queue().input.push_back(m);
    // Must follow the push, so that the woken loop finds the message when it fetches again.
    WakeLoop();
}

// key.time must already be the nonzero time the queued message will carry: stamp fills in a time
// of 0, and the note would then no longer match.
void NoteKey(const MSG& key, const std::string& text, Qt::KeyboardModifiers modifiers)
{
    auto& notes = queue().keyNotes;
    notes.push_back({key.time, key.message, key.wParam, text, modifiers});
    // Notes of keys that are never translated would otherwise pile up. A key-down whose note has
    // been dropped yields no characters.
    while (notes.size() > 64)
        notes.pop_front();
}

void NoteInputFetched(const MSG& msg)
{
    auto& keys = queue().keys;
    auto setKey = [&](int vk, bool down) {
        BYTE& k = keys[static_cast<std::size_t>(vk & 0xFF)];
        // Flips the toggle on the change from up to down, so auto-repeat leaves it alone. From
        // 0x00: press gives 0x81, repeat 0x81, release 0x01, next press 0x80, release 0x00.
        if (down && !(k & 0x80))
            k ^= 0x01;
        k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
    };
    // A key pressed with Shift, Ctrl or Alt held tells their state too, so
    // that a modifier let go outside the program is not thought down.
    if (isKeyMessage(msg.message))
        if (Queue::KeyNote* note = keyNote(msg.time, msg.message, msg.wParam, false)) {
            note->fetched = true;
            // For a modifier key itself, the message decides its state in the switch below.
            if (msg.wParam != VK_SHIFT && msg.wParam != VK_CONTROL && msg.wParam != VK_MENU) {
                setKey(VK_SHIFT, (note->modifiers & Qt::ShiftModifier) != 0);
                setKey(VK_CONTROL, (note->modifiers & Qt::ControlModifier) != 0);
                setKey(VK_MENU, (note->modifiers & Qt::AltModifier) != 0);
            }
        }
    switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: setKey(static_cast<int>(msg.wParam), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: setKey(static_cast<int>(msg.wParam), false); break;
    default:
        // Mouse messages carry button, Shift and Ctrl state in wParam. There is no such flag for
        // Alt, so VK_MENU keeps its value.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            setKey(VK_LBUTTON, msg.wParam & MK_LBUTTON);
            setKey(VK_RBUTTON, msg.wParam & MK_RBUTTON);
            setKey(VK_MBUTTON, msg.wParam & MK_MBUTTON);
            setKey(VK_SHIFT, msg.wParam & MK_SHIFT);
            setKey(VK_CONTROL, msg.wParam & MK_CONTROL);
        }
    }
}

void DropTimersAndMessages(HWND hwnd)
{
    Queue& q = queue();
    // Matches this very window; timers and messages of its children stay unless they are dropped
    // by their own handles.
    q.timers.remove_if([&](const Timer& t) { return t.hwnd == hwnd; });
    auto drop = [&](std::deque<MSG>& d) {
        std::erase_if(d, [&](const MSG& m) { return m.hwnd == hwnd; });
    };
    drop(q.posted);
    drop(q.input);
}

} // namespace pdwin

using namespace pdwin;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (!r && PdIsRemoteWindow(hwnd)) {
        // Another program's window: the message is posted there (only
        // messages without pointers go), and the answer is 0.
        PdForwardPostMessage(hwnd, msg, wParam, lParam);
        return 0;
    }
    if (!r || !r->proc)
        return 0;
    const PdScopedDepth sending(queue().sendDepth);
    // Calls the procedure directly on the caller's stack, past the queue. The record is not read
    // after the call, during which the window may be destroyed.
    return r->proc(hwnd, msg, wParam, lParam);
}

BOOL InSendMessage() { return queue().sendDepth > 0 ? TRUE : FALSE; }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null hwnd is accepted and queued without a window; DispatchMessage later ignores such a
    // message unless it is a timer with a callback.
    if (hwnd && !Record(hwnd))
        return PdIsRemoteWindow(hwnd) ? PdForwardPostMessage(hwnd, msg, wParam, lParam) : FALSE;
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    stamp(m);
    queue().posted.push_back(m);
    WakeLoop();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // Sets a flag instead of queuing, so a second call before the fetch replaces the exit code and
    // still yields one WM_QUIT.
    queue().quitPosted = true;
    queue().quitCode = exitCode;
    WakeLoop();
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last)
{
    if (!msg)
        return FALSE;
    MSG m;
    // A wake-up may come from a message the filter rejects, hence the repeated fetch.
    while (!fetch(m, hwnd, first, last, true))
        waitForEvents();
    queue().last = m;
    *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    MSG m;
    if (!fetch(m, hwnd, first, last, (remove & PM_REMOVE) != 0)) {
        {
            // processEvents adds no loop level, unlike exec in waitForEvents, so the current level
            // is recorded without the +1.
            OwnLoopScope own(qtLoopLevel());
            QCoreApplication::processEvents();
        }
        // Qt's events may just have queued something, so one more try is made before reporting an
        // empty queue. This also keeps Qt running in programs that poll.
        if (!fetch(m, hwnd, first, last, (remove & PM_REMOVE) != 0))
            return FALSE;
    }
    if (remove & PM_REMOVE)
        queue().last = m;
    if (msg)
        *msg = m;
    return TRUE;
}

BOOL WaitMessage()
{
    MSG m;
    // Looks without removing, so the message is still there for the caller's next fetch.
    while (!fetch(m, nullptr, 0, 0, false))
        waitForEvents();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // The key message must have been taken from the queue with its time, kind and wParam
    // unchanged, or its note is not found and no characters are made.
    Queue::KeyNote* note = keyNote(msg->time, msg->message, msg->wParam, true);
    if (!note || note->text.empty())
        return FALSE;
    note->translated = true;
    // The characters go first, in the order typed.
    const UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    auto& posted = queue().posted;
    // Walking backwards while pushing to the front keeps the order: for "ab", b is pushed first,
    // then a ahead of it. The cast to unsigned char keeps bytes above 0x7F from being
    // sign-extended, so 0xE9 gives 233.
    for (auto c = note->text.rbegin(); c != note->text.rend(); ++c)
        posted.push_front(MSG{msg->hwnd, charMsg, static_cast<WPARAM>(static_cast<unsigned char>(*c)), msg->lParam,
                              msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer with a callback has it in lParam, put there by timerMessage, and needs no window;
    // without one, WM_TIMER goes to the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG GetMessageTime() { return static_cast<LONG>(queue().last.time); }

DWORD GetMessagePos()
{
    const POINT p = queue().last.pt;
    // Each coordinate is cut to 16 bits, x in the low word. An x of -5 is stored as 0xFFFB, so
    // callers must read the words as signed.
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

DWORD GetTickCount() { return static_cast<DWORD>(now()); }
DWORD GetCurrentTime() { return GetTickCount(); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (hwnd && !Record(hwnd))
        return 0;
    Queue& q = queue();
    // A period of 0 would leave the timer due again at once after each tick.
    const UINT period = std::max<UINT>(elapse, 1);
    if (hwnd) {
        // Setting an existing window timer again changes its period and callback and restarts its
        // wait, rather than adding a second one.
        for (Timer& t : q.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = period;
                t.proc = proc;
                t.due = now() + period;
                WakeLoop();
                return id;
            }
    } else {
        // Without a window the caller's id is ignored and a new one is handed out, beginning at
        // 0x7F01; KillTimer needs that returned id.
        static UINT_PTR nextId = 0x7F00;
        id = ++nextId;
    }
    q.timers.push_back(Timer{hwnd, id, period, proc, now() + period});
    WakeLoop();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = queue().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            // Ticks are made at fetch time, so no unfetched WM_TIMER of this timer is left behind.
            timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

short GetKeyState(int vkey)
{
    const BYTE k = queue().keys[static_cast<std::size_t>(vkey & 0xFF)];
    // Down sets the top bit, making the short negative; the low bit is the toggle. A stored 0x81
    // gives 0x8001, a stored 0x01 gives 1.
    return static_cast<short>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

short GetAsyncKeyState(int vkey) { return GetKeyState(vkey); }

UINT GetDoubleClickTime() { return 500; }

void MessageBeep(UINT) { QApplication::beep(); }

// Returns TRUE once finished() holds, which may be before a single message is taken, and FALSE
// when WM_QUIT ends the loop.
BOOL PdRunModalLoop(const std::function<bool()>& finished, const std::function<BOOL(MSG&)>& filter)
{
    // Rechecks `finished` after every message and whenever the loop is woken,
    // since a Qt widget may end the loop without posting anything.
    MSG msg;
    while (!finished()) {
        if (!fetch(msg, nullptr, 0, 0, true)) {
            waitForEvents();
            continue;
        }
        queue().last = msg;
        if (msg.message == WM_QUIT) {
            // Fetching cleared the quit flag, so it is set again for the outer loop, which must
            // end as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        // A filter returning TRUE has consumed the message, which is then neither translated nor
        // dispatched. Key state and the last message are already updated by then.
        if (filter && filter(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}
