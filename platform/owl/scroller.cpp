/*
 * Holds a window's scroll position in units and translates it to pixels for the client area and to
 * 16-bit values for the scroll bars. HScroll and VScroll turn a bar request into a target through
 * stepFor, and AutoScroll derives one from the mouse; ScrollTo then clamps it, shifts or
 * invalidates the picture, moves the thumbs and repaints. During that paint BeginView moves the
 * origin by the same position, so drawing code can use unscrolled coordinates.
 */
#include "platform/owl/scroller.h"

#include <algorithm>

#include "platform/owl/window.h"
#include "platform/win/gdi.h"

namespace {

constexpr long maxScrollValue = 32767;

int scaled(long value, long range)
{
    if (range <= maxScrollValue)
        return static_cast<int>(value);
    return static_cast<int>(value * maxScrollValue / range);
}

// Reverses scaled, but both round down, so a round trip can lose a little: with range 100000,
// position 50000 becomes bar value 16383, which comes back as 49998.
long unscaled(int value, long range)
{
    if (range <= maxScrollValue)
        return value;
    // The product can outgrow 32 bits: 32767 * 100000 is 3276700000.
    return static_cast<long>(static_cast<long long>(value) * range / maxScrollValue);
}

} // namespace

// Units are kept at 1 or more because the page and mouse calculations divide by them, and ranges
// at 0 or more because std::clamp needs a lower bound that is not above the upper one. The bars
// are read from the style now, so the window must have its style before its scroller is made.
TScroller::TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange)
    : Window(window), XRange(std::max(0L, xRange)), YRange(std::max(0L, yRange)), XUnit(std::max(1, xUnit)),
      YUnit(std::max(1, yUnit)), HasHScrollBar(window && (window->Attr.Style & WS_HSCROLL) ? TRUE : FALSE),
      HasVScrollBar(window && (window->Attr.Style & WS_VSCROLL) ? TRUE : FALSE)
{
}

void TScroller::SetUnits(int xUnit, int yUnit)
{
    XUnit = std::max(1, xUnit);
    YUnit = std::max(1, yUnit);
    SetPageSize();
}

void TScroller::SetRange(long xRange, long yRange)
{
    XRange = std::max(0L, xRange);
    YRange = std::max(0L, yRange);
    SetSBarRange();
    // Pulls the position back if the range shrank: at position 80 with a new range of 50 it
    // scrolls to 50. If the position still fits, this does nothing.
    ScrollTo(XPos, YPos);
}

void TScroller::SetPageSize()
{
    if (!Window || !Window->HWindow)
        return;
    RECT client;
    GetClientRect(Window->HWindow, &client);
    // One unit less than fits, so a page step keeps a unit of the old view in sight: 400 pixels at
    // 8 per unit give 50 - 1 = 49. A tiny window still gets a step of 1.
    XPage = std::max(1, (client.right - client.left) / XUnit - 1);
    YPage = std::max(1, (client.bottom - client.top) / YUnit - 1);
}

void TScroller::SetSBarRange()
{
    if (!Window || !Window->HWindow)
        return;
    if (HasHScrollBar) {
        // The range goes in first, without a redraw, because the system clamps a position to the
        // current range; setting the position then draws the bar once.
        SetScrollRange(Window->HWindow, SB_HORZ, 0, std::max(0, XScrollValue(XRange)), FALSE);
        SetScrollPos(Window->HWindow, SB_HORZ, XScrollValue(XPos), TRUE);
    }
    if (HasVScrollBar) {
        SetScrollRange(Window->HWindow, SB_VERT, 0, std::max(0, YScrollValue(YRange)), FALSE);
        SetScrollPos(Window->HWindow, SB_VERT, YScrollValue(YPos), TRUE);
    }
}

void TScroller::ScrollTo(long x, long y)
{
    const long newX = std::clamp(x, 0L, XRange);
    const long newY = std::clamp(y, 0L, YRange);
    const long dx = newX - XPos;
    const long dy = newY - YPos;
    if (dx == 0 && dy == 0)
        return;
    // Stored before anything is drawn, because the repaint at the end reads them in BeginView.
    // Without a window the new position is simply kept.
    XPos = newX;
    YPos = newY;
    if (!Window || !Window->HWindow)
        return;
    // The picture moves against the position: going from 10 to 13 at 8 pixels per unit shifts it
    // 24 pixels to the left. Without AutoOrg the whole client area is repainted instead.
    if (AutoOrg)
        ScrollWindow(Window->HWindow, static_cast<int>(-dx * XUnit), static_cast<int>(-dy * YUnit), nullptr, nullptr);
    else
        InvalidateRect(Window->HWindow, nullptr, TRUE);
    if (HasHScrollBar)
        SetScrollPos(Window->HWindow, SB_HORZ, XScrollValue(XPos), TRUE);
    if (HasVScrollBar)
        SetScrollPos(Window->HWindow, SB_VERT, YScrollValue(YPos), TRUE);
    UpdateWindow(Window->HWindow);
}

void TScroller::BeginView(HDC dc, PAINTSTRUCT&)
{
    viewDC_ = dc;
    // At position 10 with 8 pixels per unit the origin becomes -80, so what is drawn at x = 80
    // appears at the left edge. The old origin is kept for EndView, which must follow while
    // AutoOrg is unchanged.
    if (dc && AutoOrg)
        SetViewportOrgEx(dc, static_cast<int>(-XPos * XUnit), static_cast<int>(-YPos * YUnit), &savedOrigin_);
}

void TScroller::EndView()
{
    if (viewDC_ && AutoOrg)
        SetViewportOrgEx(viewDC_, savedOrigin_.x, savedOrigin_.y, nullptr);
    viewDC_ = nullptr;
}

namespace {

// Works out the position a request asks for, without limiting it: a page of 10 up from 2 gives -8,
// which ScrollTo turns into 0. The move flag is cleared for thumb dragging with tracking off and
// for unknown requests.
long stepFor(WORD request, long pos, long line, long page, long range, BOOL track, long thumbValue, bool* move)
{
    *move = true;
    switch (request) {
    case SB_LINEDOWN: return pos + line;
    case SB_LINEUP: return pos - line;
    case SB_PAGEDOWN: return pos + page;
    case SB_PAGEUP: return pos - page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range;
    case SB_THUMBTRACK:
        if (!track)
            *move = false;
        return thumbValue;
    case SB_THUMBPOSITION: return thumbValue;
    default:
        *move = false;
        return pos;
    }
}

} // namespace

void TScroller::HScroll(WORD scrollRequest, int thumbPos)
{
    bool move = false;
    const long x = stepFor(scrollRequest, XPos, XLine, XPage, XRange, TrackMode, XRangeValue(thumbPos), &move);
    if (move)
        ScrollTo(x, YPos);
}

void TScroller::VScroll(WORD scrollRequest, int thumbPos)
{
    bool move = false;
    const long y = stepFor(scrollRequest, YPos, YLine, YPage, YRange, TrackMode, YRangeValue(thumbPos), &move);
    if (move)
        ScrollTo(XPos, y);
}

void TScroller::AutoScroll()
{
    if (!AutoMode || !Window || !Window->HWindow)
        return;
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(Window->HWindow, &pt);
    RECT client;
    GetClientRect(Window->HWindow, &client);
    long dx = 0, dy = 0;
    // Moves farther the farther out the mouse is, but at least one unit, since the division gives
    // 0 close to the edge: at 8 pixels per unit, x = -3 gives -1 and x = -20 gives -2.
    if (pt.x < 0)
        dx = std::min(-1L, static_cast<long>(pt.x / XUnit));
    else if (pt.x >= client.right)
        dx = std::max(1L, static_cast<long>((pt.x - client.right) / XUnit));
    if (pt.y < 0)
        dy = std::min(-1L, static_cast<long>(pt.y / YUnit));
    else if (pt.y >= client.bottom)
        dy = std::max(1L, static_cast<long>((pt.y - client.bottom) / YUnit));
    if (dx || dy)
        ScrollBy(dx, dy);
}

// The left and top limits exclude a rectangle that merely touches them, while XPos + XPage still
// counts, because a page is usually one unit short of the view. With XPos 10 and XPage 49, x = 59
// is visible and 60 is not.
BOOL TScroller::IsVisibleRect(long x, long y, int xExt, int yExt) const
{
    return x + xExt > XPos && x <= XPos + XPage && y + yExt > YPos && y <= YPos + YPage ? TRUE : FALSE;
}

int TScroller::XScrollValue(long rangeUnit) const { return scaled(rangeUnit, XRange); }
int TScroller::YScrollValue(long rangeUnit) const { return scaled(rangeUnit, YRange); }
long TScroller::XRangeValue(int scrollUnit) const { return unscaled(scrollUnit, XRange); }
long TScroller::YRangeValue(int scrollUnit) const { return unscaled(scrollUnit, YRange); }
