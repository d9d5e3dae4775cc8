// Showing, moving and sizing windows; minimize, maximize and restore;
// coordinates and finding windows by point.
#include <QPainter>
#include <algorithm>

#include "platform/win/winwidget.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// The backing image is bounded (64 MB, more than any screen shows); a larger
// window keeps its size, but paints beyond its image are clipped.
constexpr int kMaxImageSide = 16384;
// 16 Mi pixels at four bytes each (Format_RGB32) make the 64 MB.
constexpr long long kMaxImagePixels = 16LL * 1024 * 1024;
// Keeps x + width and y + height within an int however a program asks.
constexpr int kMaxCoordinate = 1 << 29;

// Both sides are clamped to 1..16384 first, then the height alone gives way to the pixel limit:
// 16384 x 2000 becomes 16384 x 1024. The lower bound of 1 keeps an empty window from getting a
// null image, which BackingImage would take for one not made yet.
QSize boundedImageSize(QSize window)
{
    int w = std::clamp(window.width(), 1, kMaxImageSide);
    int h = std::clamp(window.height(), 1, kMaxImageSide);
    if (static_cast<long long>(w) * h > kMaxImagePixels)
        h = static_cast<int>(kMaxImagePixels / w);
    return {w, h};
}

} // namespace

// Negative sizes become 0. With every value at most 2^29, position plus size is at most 2^30, so
// the right and bottom edges computed elsewhere cannot overflow.
QRect BoundedWindowRect(int x, int y, int width, int height)
{
    return QRect(std::clamp(x, -kMaxCoordinate, kMaxCoordinate), std::clamp(y, -kMaxCoordinate, kMaxCoordinate),
                 std::clamp(width, 0, kMaxCoordinate), std::clamp(height, 0, kMaxCoordinate));
}

// Fills in the system's defaults and lets the window procedure overwrite them through the pointer.
// The handler may destroy the window, so a caller must look its record up again before using r;
// the returned copy stays valid.
MINMAXINFO QueryMinMaxInfo(WindowRecord& r)
{
    const int fx = FrameThickness(r);
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {GetSystemMetrics(SM_CXSCREEN) + 2 * fx, GetSystemMetrics(SM_CYSCREEN) + 2 * fx};
    // With a frame of 4 the window starts at -4,-4 and is 8 larger than the screen each way, so
    // just its border lies outside.
    mmi.ptMaxPosition = {-fx, -fx};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(r.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// A negative limit set by the program counts as 0. The minimum track size is not applied here.
QSize WithinMaxTrack(const MINMAXINFO& limits, QSize size)
{
    return QSize(std::min<int>(size.width(), std::max<int>(0, limits.ptMaxTrackSize.x)),
                 std::min<int>(size.height(), std::max<int>(0, limits.ptMaxTrackSize.y)));
}

int FrameThickness(const WindowRecord& r)
{
    if (r.style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so this comparison matches a dialog frame
    // without a border. A captioned window with neither a sizing nor a modal frame falls through
    // to the thin border below.
    if ((r.exStyle & WS_EX_DLGMODALFRAME) || (r.style & WS_CAPTION) == WS_DLGFRAME)
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (r.style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

namespace {

// The area starts at 0,0 because a child's rect is relative to its parent's client area. A child
// whose parent has no record is measured against the screen.
QRect parentArea(const WindowRecord& r)
{
    if (r.isChild())
        if (WindowRecord* p = Record(r.parent))
            return QRect(QPoint(0, 0), p->client.size());
    return QRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// Lowest first, so that the owned windows keep their order among themselves.
void raiseOwned(HWND owner)
{
    // The order list runs from top to bottom, so the reversed copy ends with the topmost window,
    // which is then raised last.
    const std::vector<HWND> order(TopLevelOrder().rbegin(), TopLevelOrder().rend());
    for (HWND top : order)
        if (WindowRecord* o = Record(top); o && o->owner == owner && o->visible && o->frame) {
            o->frame->raise();
            // Comes after the raise above, so that windows owned by this one end up over it.
            raiseOwned(top);
        }
}

// Activates the window that should follow one that goes away or hides.
void activateNext(HWND leaving)
{
    WindowRecord* r = Record(leaving);
    if (!r || GetActiveWindow() != leaving)
        return;
    HWND next = nullptr;
    // A usable owner takes precedence over the stacking order. Otherwise the topmost visible,
    // enabled window that is not minimized is taken, and if there is none, next stays null.
    if (r->owner && IsWindowVisible(r->owner) && IsWindowEnabled(r->owner))
        next = r->owner;
    else
        for (HWND top : TopLevelOrder())
            if (top != leaving && IsWindowVisible(top) && IsWindowEnabled(top) && !IsIconic(top)) {
                next = top;
                break;
            }
    ActivateWindow(next, WA_ACTIVE);
}

// A window that is already visible skips straight to raising or activation. Handlers of the
// messages sent here may destroy the window, hence the record checks before r is touched again.
void showNow(WindowRecord& r, bool activate)
{
    HWND hwnd = r.hwnd;
    if (!r.visible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!Record(hwnd))
            return;
        r.visible = true;
        r.style |= WS_VISIBLE;
        PlaceWidgets(r);
        ShowWidgetInSight(r);
        InvalidateAll(r, true);
        NotePaintPendingBelow(r);
        // setWindowRect sends no size messages for a hidden window, so the program learns its size
        // and state here, when the window appears.
        SendMoveSize(hwnd, (r.style & WS_MINIMIZE) ? SIZE_MINIMIZED
                           : (r.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
        if (!Record(hwnd))
            return;
    }
    // Child windows are neither activated nor raised by being shown.
    if (!r.isChild()) {
        if (activate)
            ActivateWindow(hwnd, WA_ACTIVE);
        else if (QWidget* w = r.outer()) {
            w->raise();
            raiseOwned(hwnd);
        }
    }
}

// Owned pop-ups go out of sight while their owner is minimized, and come
// back with it.
void showOwned(HWND owner, bool show)
{
    // Iterates over a copy, because the message handlers may create, destroy or reorder top-level
    // windows.
    for (HWND top : std::vector<HWND>(TopLevelOrder())) {
        WindowRecord* o = Record(top);
        // Hiding takes the windows that are visible; showing takes just those marked
        // hiddenWithOwner, so a pop-up that was already hidden before the owner was minimized
        // stays hidden.
        if (!o || o->owner != owner || (show ? !o->hiddenWithOwner : !o->visible))
            continue;
        SendMessage(top, WM_SHOWWINDOW, show ? TRUE : FALSE, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
        if (!(o = Record(top)))
            continue;
        // The visible flag is left alone: the record still counts the pop-up as shown while its
        // widget is hidden.
        o->hiddenWithOwner = !show;
        if (QWidget* w = o->outer())
            w->setVisible(show);
    }
}

// The rectangle must be set first, since RecalcFrame derives the client area from it, and WM_SIZE
// then reports that client area. Callers change r.style beforehand so that handlers find the new
// state.
void setWindowRect(WindowRecord& r, const QRect& rect, WPARAM sizeType)
{
    r.rect = rect;
    RecalcFrame(r);
    InvalidateAll(r, true);
    if (r.visible)
        SendMoveSize(r.hwnd, sizeType);
}

void minimize(WindowRecord& r, bool activate)
{
    HWND hwnd = r.hwnd;
    if (!(r.style & WS_MINIMIZE)) {
        // A maximized window already has its restored place in normalRect; saving the current rect
        // would overwrite it with the maximized one.
        if (!(r.style & WS_MAXIMIZE))
            r.normalRect = r.rect;
        r.iconPos = QPoint(-1, -1);
        r.style = (r.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        // Keyboard focus must not stay in a window, or a child of one, that is now an icon.
        if (GetFocus() == hwnd || IsChild(hwnd, GetFocus()))
            SetFocus(nullptr);
        setWindowRect(r, IconRectFor(r), SIZE_MINIMIZED);
        showOwned(hwnd, false);
    }
    if (!Record(hwnd))
        return;
    showNow(r, activate);
    // Has an effect just when this window is the active one; activation then passes to its owner
    // or the next window.
    if (!activate)
        activateNext(hwnd);
}

// Changes state and size but does not show the window; ShowWindow calls showNow afterwards. A
// child is maximized to its parent's client area, a top-level window to the screen, unless
// WM_GETMINMAXINFO answers otherwise.
void maximize(WindowRecord& r)
{
    HWND hwnd = r.hwnd;
    const QRect area = parentArea(r);
    const int fx = FrameThickness(r);
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {area.width() + 2 * fx, area.height() + 2 * fx};
    mmi.ptMaxPosition = {-fx, -fx};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!Record(hwnd))
        return;
    // std::clamp needs its lower bound not to exceed the upper one, so the maximum is first raised
    // to the minimum. With a minimum of 112 and a program's maximum of 50, the width becomes 112.
    const int w = std::clamp<int>(mmi.ptMaxSize.x, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    const int h = std::clamp<int>(mmi.ptMaxSize.y, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    if (!(r.style & (WS_MINIMIZE | WS_MAXIMIZE)))
        r.normalRect = r.rect;
    // Read before the style bit is cleared, as the owned pop-ups have to come back only if the
    // window was an icon.
    const bool wasMinimized = (r.style & WS_MINIMIZE) != 0;
    r.style = (r.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    setWindowRect(r, QRect(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, w, h), SIZE_MAXIMIZED);
    if (wasMinimized)
        showOwned(hwnd, true);
}

// Does nothing for a window in its normal state. Otherwise normalRect, saved by minimize or
// maximize, becomes the window's place again; a window maximized before it was minimized also
// returns to its normal size, since minimize clears WS_MAXIMIZE.
void restore(WindowRecord& r)
{
    if (!(r.style & (WS_MINIMIZE | WS_MAXIMIZE)))
        return;
    const bool wasMinimized = (r.style & WS_MINIMIZE) != 0;
    r.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    setWindowRect(r, r.normalRect, SIZE_RESTORED);
    if (wasMinimized)
        showOwned(r.hwnd, true);
}

// Keeps two orders in step: the list of handles, topmost first, which hit testing walks, and the
// stacking of the Qt widgets.
void reorder(WindowRecord& r, HWND after)
{
    std::vector<HWND>* list = &TopLevelOrder();
    // HWND_TOPMOST is handled just like HWND_TOP; no separate layer of topmost windows is kept
    // here.
    const bool toTop = after == HWND_TOP || after == HWND_TOPMOST;
    // A light window is stacked where its parent's widget paints it.
    if (r.light && r.visible && InSight(r))
        ShowImage(r, QRect(QPoint(0, 0), r.rect.size()));
    if (r.isChild()) {
        WindowRecord* p = Record(r.parent);
        if (!p)
            return;
        if (toTop) {
            p->children.raise(r.hwnd);
            if (QWidget* w = r.outer())
                w->raise();
            return;
        }
        list = &p->children.edit();
    }
    // The handle is taken out before it is put back, so it cannot appear twice. Moving C behind A
    // in A, B, C gives first A, B and then A, C, B.
    list->erase(std::remove(list->begin(), list->end(), r.hwnd), list->end());
    if (toTop) {
        list->insert(list->begin(), r.hwnd);
        if (QWidget* w = r.outer())
            w->raise();
    } else if (after == HWND_BOTTOM || after == HWND_NOTOPMOST) {
        list->push_back(r.hwnd);
        if (QWidget* w = r.outer())
            w->lower();
    } else {
        auto it = std::find(list->begin(), list->end(), after);
        // If the window to follow is not in this list, r goes to the bottom.
        list->insert(it == list->end() ? list->end() : it + 1, r.hwnd);
        if (WindowRecord* a = Record(after); a && a->outer() && r.outer())
            r.outer()->stackUnder(a->outer());
    }
}

} // namespace

// The result is relative to the window's own top left corner. For 200 x 100 with a frame of 4, a
// caption metric of 23 and no menu or scroll bars, the client area starts at 4,26 and measures 192
// x 70.
QRect DefaultClientRect(const WindowRecord& r, QSize size)
{
    QRect c(QPoint(0, 0), size);
    if (r.style & WS_MINIMIZE)
        return c;
    const int f = FrameThickness(r);
    c.adjust(f, f, -f, -f);
    if ((r.style & WS_CAPTION) == WS_CAPTION)
        c.setTop(c.top() + GetSystemMetrics(SM_CYCAPTION) - 1);
    // A child window has no menu bar; Win32 uses its menu handle as the control's identifier.
    if (!r.isChild() && r.menu)
        c.setTop(c.top() + MenuBarHeight(r));
    if (r.vscroll.shown)
        c.setRight(c.right() - GetSystemMetrics(SM_CXVSCROLL));
    if (r.hscroll.shown)
        c.setBottom(c.bottom() - GetSystemMetrics(SM_CYHSCROLL));
    // Each setter above moves one edge and leaves the opposite one, so a window smaller than its
    // decorations would end up with a negative size.
    if (c.width() < 0)
        c.setWidth(0);
    if (c.height() < 0)
        c.setHeight(0);
    return c;
}

namespace {

// The client widget of a window whose client area no longer covers it all;
// its child windows' widgets move into it.
void EnsureClientWidget(WindowRecord& r)
{
    // While the client area covers the whole window, the frame widget itself holds the children
    // and no second widget is needed.
    if (!r.frame || r.clientArea || r.client == QRect(QPoint(0, 0), r.rect.size()))
        return;
    r.clientArea = new ClientWidget(r.hwnd, r.frame);
    r.clientArea->setGeometry(r.client);
    r.clientArea->show();
    for (HWND child : r.children)
        if (WindowRecord* c = Record(child); c && c->outer()) {
            // Qt hides a widget when its parent changes; for a child with a frame, PlaceWidgets
            // shows it again if it is in sight.
            c->outer()->setParent(r.clientArea);
            PlaceWidgets(*c);
        }
}

} // namespace

// Asks the window procedure for the client area through WM_NCCALCSIZE and stores the answer
// relative to the window: for a window at 100,50, an answer starting at 104,73 gives a client
// origin of 4,23. The image and widgets are then fitted to the result.
void RecalcFrame(WindowRecord& r)
{
    NCCALCSIZE_PARAMS p{};
    // QRect::right() is left + width - 1, while a RECT's right edge is exclusive, so the edges are
    // computed from the width and height.
    p.rgrc[0] = RECT{r.rect.left(), r.rect.top(), r.rect.left() + r.rect.width(), r.rect.top() + r.rect.height()};
    HWND hwnd = r.hwnd;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!Record(hwnd))
        return;
    const RECT c = p.rgrc[0];
    r.client = QRect(c.left - r.rect.left(), c.top - r.rect.top(), std::max(0, c.right - c.left),
                     std::max(0, c.bottom - c.top));
    // An image that does not exist yet is left to BackingImage. An existing one is replaced on a
    // size change, with the old picture kept at the top left and new space white.
    if (const QSize size = boundedImageSize(r.rect.size()); r.ordinary() && !r.image.isNull() && r.image.size() != size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (!r.image.isNull()) {
            QPainter p2(&image);
            p2.drawImage(0, 0, r.image);
        }
        r.image = image;
    }
    EnsureClientWidget(r);
    PlaceWidgets(r);
    // What was out of sight may have come into it.
    NotePaintPending(r);
    NotePaintPendingBelow(r);
}

// The image is made on first use, so a window that is never painted costs no memory for one. For a
// window that is not ordinary the stored image is returned as it is, even if null.
QImage& BackingImage(WindowRecord& r)
{
    if (r.ordinary() && r.image.isNull()) {
        r.image = QImage(boundedImageSize(r.rect.size()), QImage::Format_RGB32);
        r.image.fill(Qt::white);
    }
    return r.image;
}

namespace {

void PlaceFrame(WindowRecord& r)
{
    // Set just around setGeometry, as Qt can deliver the resulting move and resize events before
    // that call returns.
    r.frame->placing = true;
    r.frame->setGeometry(r.rect);
    r.frame->placing = false;
    if (r.clientArea)
        r.clientArea->setGeometry(r.client);
}

} // namespace

void ShowWidgetInSight(WindowRecord& r)
{
    QWidget* w = r.outer();
    if (!w)
        return;
    // Only a child with a frame also has to be in sight; other windows follow the visible flag
    // alone.
    const bool shown = r.visible && (!r.frame || !r.isChild() || InSight(r));
    // isVisibleTo ignores whether the parent itself is shown, so a hidden parent does not cause
    // needless changes here.
    if (w->isVisibleTo(w->parentWidget()) == shown)
        return;
    // A hidden child's widget is placed when it is shown again.
    if (shown && r.frame)
        PlaceFrame(r);
    w->setVisible(shown);
}

void PlaceWidgets(WindowRecord& r)
{
    if (r.frame) {
        // Thousands of icons out of sight are not moved one by one.
        if (!r.isChild() || r.frame->isVisibleTo(r.frame->parentWidget()))
            PlaceFrame(r);
        if (r.isChild())
            ShowWidgetInSight(r);
        // The children's sight changes with this window's client area.
        for (HWND child : r.children)
            if (WindowRecord* c = Record(child); c && c->frame)
                ShowWidgetInSight(*c);
    } else if (r.widget) {
        r.widget->setGeometry(r.rect);
    }
}

// WM_SIZE carries the client size and WM_MOVE the client area's corner, on the screen or, for a
// child, in its parent's client area. Each value is cut to 16 bits: -4 travels as 65532 and reads
// as -4 again when taken as a signed short.
void SendMoveSize(HWND hwnd, WPARAM sizeType)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return;
    const QSize s = r->client.size();
    SendMessage(hwnd, WM_SIZE, sizeType, MAKELPARAM(static_cast<WORD>(s.width()), static_cast<WORD>(s.height())));
    // Looked up afresh because the WM_SIZE handler may have destroyed or moved the window.
    if ((r = Record(hwnd))) {
        const QPoint c = r->rect.topLeft() + r->client.topLeft();
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.x()), static_cast<WORD>(c.y())));
    }
}

// Minimized windows line up along the bottom of the screen (or of the
// parent's client area), one icon-spacing apart.
QRect IconRectFor(WindowRecord& r)
{
    const QRect area = parentArea(r);
    const int spacing = GetSystemMetrics(SM_CXICONSPACING);
    const QSize size(spacing - 8, GetSystemMetrics(SM_CYICON) + 20);
    std::vector<QRect> taken;
    // Only minimized siblings count: same parent and same kind of window.
    for (auto& [key, other] : AllRecords())
        if (other.get() != &r && (other->style & WS_MINIMIZE) && other->parent == r.parent &&
            other->isChild() == r.isChild())
            taken.push_back(other->rect);
    // Slots run left to right, then upwards. With an area of 1024 x 768, spacing 75 and icon
    // height 32, a row holds 13: slot 0 is at 4,712 and slot 13 at 4,656.
    for (int slot = 0;; ++slot) {
        const int perRow = std::max(1, area.width() / spacing);
        const int x = (slot % perRow) * spacing + 4;
        const int y = area.height() - (slot / perRow + 1) * (size.height() + 4);
        QRect candidate(QPoint(x, y), size);
        if (std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(candidate); }))
            return candidate;
        // Ends the search in a crowded area; the icon may then overlap another.
        if (slot > 1000)
            return candidate;
    }
}

} // namespace pdwin

using namespace pdwin;

// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    if (PdIsRemoteWindow(hwnd))
        return PdForwardShowWindow(hwnd, cmdShow);
    WindowRecord* r = Record(hwnd);
    if (!r || hwnd == GetDesktopWindow())
        return FALSE;
    const BOOL wasVisible = r->visible ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        if (!r->visible)
            return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(r = Record(hwnd)))
            return wasVisible;
        // Focus moves before the window is hidden: to the parent for a child, to no window for a
        // top-level one.
        if (GetFocus() == hwnd || IsChild(hwnd, GetFocus()))
            SetFocus(r->isChild() ? r->parent : nullptr);
        r->visible = false;
        r->style &= ~WS_VISIBLE;
        if (QWidget* w = r->outer())
            w->hide();
        if (r->isChild()) {
            if (WindowRecord* p = Record(r->parent)) {
                // A child's rect is already in its parent's client coordinates, so it can be
                // invalidated there as it is; the added 1 makes the inclusive Qt edges exclusive.
                RECT area{r->rect.left(), r->rect.top(), r->rect.right() + 1, r->rect.bottom() + 1};
                InvalidateRect(p->hwnd, &area, TRUE);
            }
        } else {
            activateNext(hwnd);
        }
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        minimize(*r, cmdShow == SW_SHOWMINIMIZED);
        break;
    case SW_SHOWMAXIMIZED:
        maximize(*r);
        if ((r = Record(hwnd)))
            showNow(*r, true);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
        restore(*r);
        if ((r = Record(hwnd)))
            showNow(*r, cmdShow != SW_SHOWNOACTIVATE);
        break;
    case SW_SHOW:
        showNow(*r, true);
        break;
    case SW_SHOWNA:
    // An unknown command shows the window without activating it.
    default:
        showNow(*r, false);
        break;
    }
    return wasVisible;
}

// The request passes through WM_WINDOWPOSCHANGING, is bounded, then applied in the order size and
// place, stacking, visibility and activation. The record is looked up again after the steps that
// may destroy the window.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowRecord* r = Record(hwnd);
    if (!r || hwnd == GetDesktopWindow())
        return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // Filling in the current values shows the handler real numbers and makes the later comparisons
    // find no change.
    if (flags & SWP_NOMOVE) {
        wp.x = r->rect.x();
        wp.y = r->rect.y();
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = r->rect.width();
        wp.cy = r->rect.height();
    }
    // The handler may edit any field, so from here on wp counts rather than the arguments.
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(r = Record(hwnd)))
        return FALSE;
    const QRect old = r->rect;
    QRect wanted = BoundedWindowRect(wp.x, wp.y, wp.cx, wp.cy);
    if (!r->isChild() && !(wp.flags & SWP_NOSIZE) && wanted.size() != old.size()) {
        const MINMAXINFO limits = QueryMinMaxInfo(*r);
        if (!(r = Record(hwnd)))
            return FALSE;
        wanted.setSize(WithinMaxTrack(limits, wanted.size()));
    }
    const bool sized = wanted.size() != old.size();
    const bool moved = wanted.topLeft() != old.topLeft();
    if (sized || moved || (wp.flags & SWP_FRAMECHANGED)) {
        r->rect = wanted;
        // A minimized or maximized window keeps the place it will be restored to.
        if (!(r->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            r->normalRect = wanted;
        RecalcFrame(*r);
        if (!(r = Record(hwnd)))
            return FALSE;
        if (!(wp.flags & SWP_NOREDRAW)) {
            const UINT redrawAll = CS_HREDRAW | CS_VREDRAW;
            // A plain move repaints the window only if its class asks for redraw on size changes;
            // a new size or frame does so regardless.
            if (sized || (wp.flags & SWP_FRAMECHANGED) || (r->cls->wc.style & redrawAll))
                InvalidateAll(*r, true);
            if (r->isChild() && moved)
                if (WindowRecord* p = Record(r->parent)) {
                    RECT area{old.left(), old.top(), old.left() + old.width(), old.top() + old.height()};
                    InvalidateRect(p->hwnd, &area, TRUE);
                }
        }
    }
    if (!(wp.flags & SWP_NOZORDER))
        reorder(*r, wp.hwndInsertAfter);
    // Hiding wins if both flags are set.
    if (wp.flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    else if (wp.flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (wp.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (!(wp.flags & SWP_NOACTIVATE) && !r->isChild() && r->visible)
        ActivateWindow(hwnd, WA_ACTIVE);
    if (!Record(hwnd))
        return TRUE;
    if (sized || moved) {
        wp.x = wanted.x();
        wp.y = wanted.y();
        wp.cx = wanted.width();
        wp.cy = wanted.height();
        // Starts from the caller's flags and marks whichever of size and place did not change. A
        // change of stacking alone sends no such message.
        wp.flags = flags | (sized ? 0 : SWP_NOSIZE) | (moved ? 0 : SWP_NOMOVE);
        SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    if (PdIsRemoteWindow(hwnd))
        return PdForwardBringToTop(hwnd);
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    if (r->isChild())
        return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ActivateWindow(hwnd, WA_ACTIVE);
    return TRUE;
}

// The comma discards ShowWindow's result, which tells the earlier visibility, and reports success
// instead.
BOOL OpenIcon(HWND hwnd) { return Record(hwnd) ? (ShowWindow(hwnd, SW_RESTORE), TRUE) : FALSE; }
BOOL CloseWindow(HWND hwnd) { return Record(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !wp)
        return FALSE;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    wp->showCmd = !r->visible ? SW_HIDE
                  : (r->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                  : (r->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // For a minimized or maximized window, rect is the icon or the enlarged place, so the saved
    // one is reported.
    const QRect n = (r->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? r->normalRect : r->rect;
    wp->rcNormalPosition = RECT{n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
    wp->ptMinPosition = POINT{r->iconPos.x(), r->iconPos.y()};
    wp->ptMaxPosition = POINT{-1, -1};
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !wp)
        return FALSE;
    const RECT& n = wp->rcNormalPosition;
    const QRect normal(n.left, n.top, std::max(0, n.right - n.left), std::max(0, n.bottom - n.top));
    // Here the new place is just stored; it takes effect when the window is restored, which may be
    // in the ShowWindow call below.
    if (r->style & (WS_MINIMIZE | WS_MAXIMIZE))
        r->normalRect = normal;
    else
        SetWindowPos(hwnd, nullptr, normal.x(), normal.y(), normal.width(), normal.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(wp->showCmd));
    return TRUE;
}

// A top-level rect is already in screen coordinates; a child's is shifted by its parent's client
// origin.
BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !rect)
        return FALSE;
    QPoint origin = r->rect.topLeft();
    if (r->isChild())
        if (WindowRecord* p = Record(r->parent))
            origin += ClientOriginOnScreen(*p);
    *rect = RECT{origin.x(), origin.y(), origin.x() + r->rect.width(), origin.y() + r->rect.height()};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !rect)
        return FALSE;
    *rect = RECT{0, 0, r->client.width(), r->client.height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !pt)
        return FALSE;
    const QPoint o = ClientOriginOnScreen(*r);
    pt->x += o.x();
    pt->y += o.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !pt)
        return FALSE;
    const QPoint o = ClientOriginOnScreen(*r);
    pt->x -= o.x();
    pt->y -= o.y();
    return TRUE;
}

// A null or desktop handle stands for screen coordinates, so its step is skipped. With client
// origins 100,50 and 30,20, the point 5,5 becomes 105,55 and then 75,35.
void MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count)
{
    if (!pts)
        return;
    for (UINT i = 0; i < count; ++i) {
        if (from && from != GetDesktopWindow())
            ClientToScreen(from, &pts[i]);
        if (to && to != GetDesktopWindow())
            ScreenToClient(to, &pts[i]);
    }
}

namespace {

HWND deepestAt(HWND hwnd, QPoint screen)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return nullptr;
    const QPoint c = ClientOriginOnScreen(*r);
    // A point on the frame, caption or scroll bars belongs to this window, not to a child.
    if (!QRect(c, r->client.size()).contains(screen))
        return hwnd;
    for (HWND child : r->children) {
        WindowRecord* k = Record(child);
        // Hidden and disabled children are passed over, so the point goes to a sibling behind them
        // or to this window.
        if (!k || !k->visible || (k->style & WS_DISABLED))
            continue;
        RECT wr;
        GetWindowRect(child, &wr);
        if (screen.x() >= wr.left && screen.x() < wr.right && screen.y() >= wr.top && screen.y() < wr.bottom)
            return deepestAt(child, screen);
    }
    return hwnd;
}

} // namespace

HWND WindowFromPoint(POINT pt)
{
    const QPoint screen(pt.x, pt.y);
    for (HWND top : TopLevelOrder()) {
        WindowRecord* r = Record(top);
        if (r && r->visible && r->rect.contains(screen))
            return deepestAt(top, screen);
    }
    return nullptr;
}

// Takes client coordinates of the parent and looks at direct children only, including hidden and
// disabled ones. A point outside gives null, one on no child gives the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    WindowRecord* p = Record(parent);
    if (!p || !QRect(QPoint(0, 0), p->client.size()).contains(QPoint(pt.x, pt.y)))
        return nullptr;
    for (HWND child : p->children)
        if (WindowRecord* k = Record(child); k && k->rect.contains(QPoint(pt.x, pt.y)))
            return child;
    return parent;
}
