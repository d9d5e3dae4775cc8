// Activation, keyboard focus and mouse capture.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>

#include "platform/win/winwidget.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

struct FocusState {
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    bool appActive = false;
    bool activating = false;
    // The window whose activation was last asked of the host, until the host
    // reports it active: reports about other windows that arrive meanwhile
    // were sent before the request (a pop-up menu handing the activation
    // back to its window, say) and would undo it.
    HWND requested = nullptr;
    QElapsedTimer requestedSince;
};

// How long a request waits for the host's report before reports about
// other windows count again (a host may refuse the request).
constexpr qint64 kRequestMs = 500;

FocusState& state()
{
    static FocusState s;
    return s;
}

WORD minimizedFlag(HWND hwnd) { return IsIconic(hwnd) ? 1 : 0; }

void raiseWithOwned(HWND hwnd)
{
    auto& order = TopLevelOrder();
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    order.insert(order.begin(), hwnd);
    WindowRecord* r = Record(hwnd);
    if (r && r->outer())
        r->outer()->raise();
    // Owned pop-ups stay above their owner, in their own order: the lowest
    // is raised first.
    const std::vector<HWND> before(order.rbegin(), order.rend());
    for (HWND top : before)
        if (WindowRecord* o = Record(top); o && o->owner == hwnd && o->visible)
            raiseWithOwned(top);
}

void sendActivateApp(BOOL active)
{
    for (HWND top : std::vector<HWND>(TopLevelOrder()))
        SendMessage(top, WM_ACTIVATEAPP, active, 0);
}

} // namespace

void ActivateWindow(HWND hwnd, WORD how, bool fromHost)
{
    FocusState& s = state();
    if (hwnd && !Record(hwnd))
        return;
    if (hwnd)
        hwnd = TopLevelOf(hwnd);
    if (fromHost && s.requested) {
        if (hwnd == s.requested || !Record(s.requested) || s.requestedSince.elapsed() > kRequestMs)
            s.requested = nullptr;
        else
            return;
    }
    if (hwnd == s.active || s.activating) {
        if (hwnd)
            raiseWithOwned(hwnd);
        return;
    }
    s.activating = true;
    HWND old = s.active;
    if (Record(old)) {
        if (WindowRecord* o = Record(old); o && GetFocus() && (GetFocus() == old || IsChild(old, GetFocus())))
            o->focusChild = GetFocus();
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, minimizedFlag(old)), reinterpret_cast<LPARAM>(hwnd));
        if (s.focus && (s.focus == old || IsChild(old, s.focus))) {
            HWND lost = s.focus;
            s.focus = nullptr;
            SendMessage(lost, WM_KILLFOCUS, 0, 0);
        }
    }
    s.active = hwnd;
    if (hwnd && !s.appActive) {
        s.appActive = true;
        sendActivateApp(TRUE);
    } else if (!hwnd && s.appActive) {
        s.appActive = false;
        sendActivateApp(FALSE);
    }
    if (WindowRecord* r = Record(hwnd)) {
        if (WindowRecord* owner = Record(r->owner))
            owner->lastActivePopup = hwnd;
        raiseWithOwned(hwnd);
        // The host reporting an activation needs no request back: answering
        // one stale report with a new request keeps two windows taking the
        // activation from each other for ever.
        if (QWidget* w = r->outer()) {
            if (!fromHost) {
                w->activateWindow();
                s.requested = hwnd;
                s.requestedSince.start();
            }
            if (r->frame && !GetFocus())
                w->setFocus(Qt::OtherFocusReason);
        }
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        if (Record(hwnd))
            SendMessage(hwnd, WM_ACTIVATE, MAKELONG(how, minimizedFlag(hwnd)), reinterpret_cast<LPARAM>(old));
    }
    s.activating = false;
}

void ForgetWindow(HWND hwnd)
{
    FocusState& s = state();
    DropTimersAndMessages(hwnd);
    if (s.capture == hwnd)
        s.capture = nullptr;
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
}

} // namespace pdwin

using namespace pdwin;

HWND SetActiveWindow(HWND hwnd)
{
    if (PdIsRemoteWindow(hwnd))
        return PdForwardActivate(hwnd) ? hwnd : nullptr;
    HWND old = state().active;
    if (Record(hwnd) && !Record(hwnd)->isChild())
        ActivateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return state().active; }

BOOL SetForegroundWindow(HWND hwnd)
{
    if (PdIsRemoteWindow(hwnd))
        return PdForwardActivate(hwnd);
    if (!Record(hwnd))
        return FALSE;
    ActivateWindow(hwnd, WA_ACTIVE);
    return TRUE;
}

HWND GetForegroundWindow() { return state().active; }

HWND GetLastActivePopup(HWND hwnd)
{
    if (PdIsRemoteWindow(hwnd))
        return hwnd;
    WindowRecord* r = Record(hwnd);
    if (!r)
        return nullptr;
    if (WindowRecord* p = Record(r->lastActivePopup); p && p->visible && p->owner == hwnd)
        return p->hwnd;
    return hwnd;
}

HWND SetFocus(HWND hwnd)
{
    FocusState& s = state();
    HWND old = s.focus;
    if (hwnd == old)
        return old;
    WindowRecord* r = Record(hwnd);
    if (hwnd && !r)
        return nullptr;
    if (r) {
        HWND top = TopLevelOf(hwnd);
        if (top != s.active)
            ActivateWindow(top, WA_ACTIVE);
        if (!Record(hwnd))
            return nullptr;
        // Activation may have set the focus already.
        if (s.focus == hwnd)
            return old;
        old = s.focus;
    }
    s.focus = hwnd;
    if (Record(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (s.focus != hwnd)
        return old;
    if ((r = Record(hwnd))) {
        if (WindowRecord* top = Record(TopLevelOf(hwnd)))
            top->focusChild = hwnd;
        if (QWidget* w = ShowingWidget(*r))
            w->setFocus(Qt::OtherFocusReason);
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    } else if (WindowRecord* a = Record(s.active); a && a->frame) {
        // Keys still reach the active window, as WM_SYSKEYDOWN.
        a->frame->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

HWND GetFocus() { return state().focus; }

HWND SetCapture(HWND hwnd)
{
    HWND old = state().capture;
    if (Record(hwnd)) {
        state().capture = hwnd;
        if (QWidget* w = ShowingWidget(*Record(hwnd)))
            w->grabMouse();
    }
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = state().capture;
    state().capture = nullptr;
    if (WindowRecord* r = Record(old))
        if (QWidget* w = ShowingWidget(*r))
            w->releaseMouse();
    return TRUE;
}

HWND GetCapture() { return state().capture; }
