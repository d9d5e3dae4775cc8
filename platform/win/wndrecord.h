// USER's own bookkeeping: window classes, window records and the handle
// table. Private to the USER sources of the platform.
#pragma once

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/window_internal.h"
#include "platform/win/winwidget.h"

namespace pdwin {

struct ScrollBarState {
    int min = 0;
    int max = 0;
    int pos = 0;
    bool shown = false;   // shown by ShowScrollBar or a non-empty range
};

struct WindowClass {
    WNDCLASS wc;
    std::string name;
    std::string menuName;   // copy of lpszMenuName when it is a string
    std::vector<unsigned char> classExtra;
    PdWidgetFactory factory;   // set for widget classes
    ATOM atom = 0;
    bool builtIn = false;
};


// A window's children, top first. Raising one to the top is noted and
// applied when the order is next read: a folder raising thousands of icons
// in a row then costs one pass over them instead of one per icon.
class ChildList {
public:
    const std::vector<HWND>& order() const
    {
        settle();
        return order_;
    }
    std::vector<HWND>& edit()
    {
        settle();
        return order_;
    }
    operator const std::vector<HWND>&() const { return order(); }
    auto begin() const { return order().begin(); }
    auto end() const { return order().end(); }
    auto rbegin() const { return order().rbegin(); }
    auto rend() const { return order().rend(); }
    bool empty() const { return order_.empty(); }
    HWND front() const { return order().front(); }
    void push_back(HWND h) { edit().push_back(h); }
    // Puts a child (one of the list) on top of its siblings.
    void raise(HWND h) { raised_.push_back(h); }

private:
    void settle() const;
    mutable std::vector<HWND> order_;
    mutable std::vector<HWND> raised_;   // oldest first
};

struct WindowRecord {
    HWND hwnd = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    int id = 0;
    HWND parent = nullptr;   // child: the parent
    HWND owner = nullptr;    // pop-up/overlapped: the owner
    ChildList children;
    std::string text;
    std::vector<unsigned char> extra;
    LONG_PTR userData = 0;
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;

    // Window rectangle: parent-client coordinates for a child, screen
    // coordinates otherwise. Client rectangle relative to the window's
    // top-left corner.
    QRect rect;
    QRect client;
    QRect normalRect;   // restored position of a minimized/maximized window
    QPoint iconPos{-1, -1};
    bool visible = false;
    bool hiddenWithOwner = false;   // owned pop-up hidden while its owner is minimized
    bool active = false;   // its caption is drawn active
    bool destroying = false;
    bool creating = true;

    QRegion update;   // client coordinates
    // Null until the window is first drawn (BackingImage), and again once it
    // has been scrolled out of sight.
    bool eraseNeeded = false;
    bool ncPaintNeeded = false;
    QImage image;

    ScrollBarState hscroll;
    ScrollBarState vscroll;

    HWND lastActivePopup = nullptr;
    HWND focusChild = nullptr;   // focus to restore on activation

    // Widgets. For ordinary windows frame covers the window and clientArea
    // the client rectangle (a child window's only when its client area does
    // not cover it all); for widget windows frame is 0.
    QPointer<FrameWidget> frame;
    QPointer<ClientWidget> clientArea;
    QPointer<QWidget> widget;   // widget windows
    // A light window: an ordinary child window of a window with widgets,
    // without a widget of its own. Its parent's child host shows its image
    // over the parent's, in the stacking order, and hands it its input; it
    // costs Qt nothing when it is made, raised, hidden or moved. It gets a
    // widget (Materialize) when it needs one: a child of its own, or a
    // program asking for its widget.
    bool light = false;

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool isWidgetWindow() const { return frame.isNull() && !widget.isNull(); }
    // A window with a backing image, painted through WM_PAINT.
    bool ordinary() const { return light || !frame.isNull(); }
    // The widget that receives child widgets.
    QWidget* childHost() const;
    // The top-level Qt widget showing this window.
    QWidget* outer() const;
};

// Gives a light window a widget of its own (its parent first, if light).
void Materialize(WindowRecord& r);
// The widget that shows the window: its own, or for a light window its
// parent's child host. For focus and the mouse grab.
QWidget* ShowingWidget(const WindowRecord& r);
// The topmost visible light child of `host` under a screen point, else host.
HWND LightChildAt(HWND host, QPoint screen);
// Paints the visible light children of r over `area` of its child host
// (host coordinates), bottom first.
void PaintLightChildren(QPainter& p, const WindowRecord& r, const QRect& area);

// Handles are numbered in turn from kFirstHandle and never reused; the
// records are found by number in blocks of a table, and a block whose
// windows are all gone is given back (window.cpp).
constexpr std::uintptr_t kFirstHandle = 0x1002;
constexpr std::size_t kHandleBlockSize = 4096;
struct HandleBlock {
    std::array<WindowRecord*, kHandleBlockSize> records{};
    std::size_t live = 0;
};
using HandleBlocks = std::vector<std::unique_ptr<HandleBlock>>;
extern HandleBlocks gHandleBlocks;

// Looks up a live window; 0 for anything else (including proxies). Asked
// for on every message and every window walked: inline.
inline WindowRecord* Record(HWND hwnd)
{
    const auto key = reinterpret_cast<std::uintptr_t>(hwnd);
    if (key < kFirstHandle || (key - kFirstHandle) % 2 != 0)
        return nullptr;
    const std::size_t number = (key - kFirstHandle) / 2;
    const std::size_t block = number / kHandleBlockSize;
    if (block >= gHandleBlocks.size() || !gHandleBlocks[block])
        return nullptr;
    return gHandleBlocks[block]->records[number % kHandleBlockSize];
}
const std::map<std::uintptr_t, std::unique_ptr<WindowRecord>>& AllRecords();
// Top-level windows of this program, topmost first.
std::vector<HWND>& TopLevelOrder();
WindowClass* FindClass(LPCSTR name);

// The window's top-level window (itself for a top-level window).
HWND TopLevelOf(HWND hwnd);
// Screen position of the client origin.
QPoint ClientOriginOnScreen(const WindowRecord& r);

// Width of the frame a window's style gives it.
int FrameThickness(const WindowRecord& r);
// Frame geometry of a window style: the client rectangle for a window
// rectangle of the given size (relative to the window's corner).
QRect DefaultClientRect(const WindowRecord& r, QSize windowSize);
// Recomputes the client rectangle with WM_NCCALCSIZE, sizes the backing
// image (bounded: painting beyond it is clipped) and places widgets.
void RecalcFrame(WindowRecord& r);
// The window's sizing limits as its WM_GETMINMAXINFO answers them; the
// record may be gone afterwards.
MINMAXINFO QueryMinMaxInfo(WindowRecord& r);
// A size no larger than the limits' maximum tracking size.
QSize WithinMaxTrack(const MINMAXINFO& limits, QSize size);
// A window rectangle whose coordinates cannot overflow.
QRect BoundedWindowRect(int x, int y, int width, int height);
// The window's backing image, made (white, bounded in size) when the window
// is first drawn: thousands of child windows out of sight need none.
QImage& BackingImage(WindowRecord& r);
// Moves/sizes the Qt widgets to the record's rectangles.
void PlaceWidgets(WindowRecord& r);
// Sends WM_MOVE and WM_SIZE with the given size type.
void SendMoveSize(HWND hwnd, WPARAM sizeType);

// Painting: paint the non-client area into the image and show it.
void PaintNonClient(WindowRecord& r);
void ShowImage(WindowRecord& r, const QRect& windowRect);
// Invalidate the whole frame (non-client and client).
void InvalidateAll(WindowRecord& r, bool erase);
// Whether any part of a window lies inside the client areas of its parents
// (a top-level window always is). A child window that does not is not
// painted, as on Windows, where its visible region is empty: it keeps its
// update region until it is moved, scrolled or sized into sight. Its widget
// is hidden meanwhile, so that thousands of icons out of sight cost Qt
// nothing when they move.
bool InSight(const WindowRecord& r);
// Shows the window's widget when the window is visible and in sight, else
// hides it.
void ShowWidgetInSight(WindowRecord& r);
// Windows that may want WM_PAINT are kept apart, so that finding the next one
// does not look at every window: note one whose update region or frame was
// made dirty, and the dirty ones below a window that was just shown.
void NotePaintPending(const WindowRecord& r);
void NotePaintPendingBelow(const WindowRecord& r);
// The next shown window (in creation order, so parents before their
// children), with some part inside its parents' client areas, that wants
// WM_PAINT and is filter or below it (any with a null
// filter); minimized ones are painted by the platform on the way. Null when
// there is none.
HWND NextWindowToPaint(HWND filter);

// Message queue internals.
void PostInput(const MSG& msg);
void WakeLoop();
// Serve the questions of other programs (FindWindow); started with the first
// top-level window.
void StartWindowService();

// Focus and activation internals.
// fromHost: the host made the window active already.
void ActivateWindow(HWND hwnd, WORD how, bool fromHost = false);
void ForgetWindow(HWND hwnd);   // clears focus/capture/active on destroy

// Menus: run the menu bar item at position pos (-1: first) of hwnd,
// or the system menu; track a scroll bar; move/size by the frame.
void RunMenuBar(HWND hwnd, int pos);
void RunSystemMenu(HWND hwnd);
// Position of the item whose & letter is `letter` (any case), -1 if none.
int MenuMnemonicPosition(HMENU menu, char letter);
HMENU MenuForHit(HWND hwnd, QPoint windowPos, int* position, QRect* itemRect);
int MenuBarHeight(const WindowRecord& r);
void PaintMenuBar(WindowRecord& r, class QPainter& p, const QRect& bar);
void TrackScrollBar(HWND hwnd, int bar, QPoint windowPos);
void TrackFrame(HWND hwnd, LRESULT hit, QPoint screenPos);
QRect ScrollBarRect(const WindowRecord& r, int bar);

// The cursor's host shape for an HCURSOR.
void ApplyCursor(HCURSOR cursor);

// Minimized-window geometry.
QRect IconRectFor(WindowRecord& r);

} // namespace pdwin

namespace pdwin {
// Drops a destroyed window's timers and queued messages.
void DropTimersAndMessages(HWND hwnd);
// Key and button state as of the last input message fetched.
void NoteInputFetched(const MSG& msg);
// Remembers, for a queued key message, the characters a key-down makes (for
// TranslateMessage) and the modifier keys held (for GetKeyState).
void NoteKey(const MSG& key, const std::string& text, Qt::KeyboardModifiers modifiers);

// ---- loops ----
// TRUE while Qt runs an event loop that is not one of ours inside the
// innermost of ours (or with none of ours): a QDialog::exec, QMenu::exec or
// the like, started from a window procedure. The queue is then served by
// the loop service, as Windows serves every window of the thread inside a
// modal loop that is not the program's.
bool ForeignLoopRunning();
// TRUE while any loop runs that will fetch queued messages: one of ours or
// one of Qt's.
bool LoopRunning();
// Fetches (or, without `remove`, looks at) the next message for a foreign
// loop, in Windows order; a posted WM_QUIT stays for the program's loop.
bool FetchForForeignLoop(MSG& out, bool remove);
// Milliseconds until the next timer is due (0: due now), -1 without timers.
qint64 NextTimerDelay();
// Makes the loop service, which from then on notices foreign loops going
// idle with messages waiting (loopservice.cpp).
void WatchForForeignLoops();
// Asks the loop service to serve the queue soon.
void ScheduleLoopService();
// Takes input that no loop will fetch as if it had been fetched now.
void TakeInputNow(MSG& msg);
// The key state of Shift, Ctrl and Alt, to put back after such input.
using ModifierKeys = std::array<BYTE, 3>;
ModifierKeys SaveModifierKeys();
void RestoreModifierKeys(const ModifierKeys& saved);
// Takes the character message TranslateMessage made of `keyDown`.
bool TakeCharacterOf(const MSG& keyDown, MSG& out);

// ---- keys of widget windows (controlkeys.cpp) ----
// Watches Qt key events of every widget window, from the first one made.
void RouteControlKeys();
// TRUE while a key message is being handed to a widget window's widget.
bool FeedingKey();
// DefWindowProc's part for WM_KEYDOWN, WM_KEYUP and WM_CHAR of a widget
// window: gives the key to its widget.
void FeedKeyToWidget(HWND hwnd, UINT msg, WPARAM wParam);
// The key message a Qt key event makes for `target` (a WM_SYSKEY... one
// with `system`, Alt or F10), noted for TranslateMessage; FALSE for a key
// without a Windows code or a target that takes no input. `chars` gets the
// characters it makes.
bool MakeKeyMessage(HWND target, const QKeyEvent& event, bool down, bool system, MSG& out, std::string& chars);
// The Qt key of a virtual key (Qt::Key_unknown if none); a keypad key adds
// Qt::KeypadModifier to `modifiers`.
Qt::Key QtKeyOf(int vk, Qt::KeyboardModifiers& modifiers);
} // namespace pdwin

// Forwarding to windows of other programs (proxy handles of FindWindow).
BOOL PdForwardShowWindow(HWND hwnd, int cmdShow);
BOOL PdForwardActivate(HWND hwnd);
BOOL PdForwardBringToTop(HWND hwnd);
BOOL PdForwardPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PdForwardIsIconic(HWND hwnd);
