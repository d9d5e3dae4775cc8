// TScroller: scrolls a window's client area in units, keeping its scroll
// bars, positions and ranges in step and offsetting the painting origin.
#pragma once

#include "platform/owl/containers.h"
#include "platform/win/user.h"

class TWindow;

constexpr classType scrollerClass = 33;

class TScroller : public Object {
public:
    // Units in pixels; ranges in units. The window's WS_HSCROLL/WS_VSCROLL
    // style decides which bars there are.
    TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange);

    TWindow* Window;
    long XPos = 0, YPos = 0;       // current position, in units
    long XRange, YRange;           // largest position, in units
    int XUnit, YUnit;              // pixels per unit
    int XLine = 1, YLine = 1;      // units per line step
    int XPage = 1, YPage = 1;      // units per page step (from the client size)
    BOOL AutoMode = TRUE;          // scroll while the mouse is dragged outside
    BOOL TrackMode = TRUE;         // follow the thumb while it is dragged
    BOOL AutoOrg = TRUE;           // BeginView offsets the painting origin
    BOOL HasHScrollBar;
    BOOL HasVScrollBar;

    classType isA() const override { return scrollerClass; }
    const char* nameOf() const override { return "TScroller"; }

    void SetUnits(int xUnit, int yUnit);
    // Sets the ranges and the bars, and keeps the position within them.
    virtual void SetRange(long xRange, long yRange);
    // Page steps from the window's client size.
    virtual void SetPageSize();
    // Sets the scroll bars' ranges (16-bit, scaled when larger).
    virtual void SetSBarRange();
    // Scrolls the client area to a position (clamped to the ranges), moving
    // the pixels and child windows and updating the bars.
    virtual void ScrollTo(long x, long y);
    void ScrollBy(long dx, long dy) { ScrollTo(XPos + dx, YPos + dy); }
    // Around painting: the origin moves by the position (with AutoOrg).
    virtual void BeginView(HDC dc, PAINTSTRUCT& ps);
    virtual void EndView();
    // WM_HSCROLL / WM_VSCROLL of the window's own bars.
    virtual void HScroll(WORD scrollRequest, int thumbPos);
    virtual void VScroll(WORD scrollRequest, int thumbPos);
    // Scrolls toward the mouse when it is outside the client area.
    virtual void AutoScroll();
    // Whether a rectangle in units is (partly) in view.
    BOOL IsVisibleRect(long x, long y, int xExt, int yExt) const;

    // Between positions and the 16-bit scroll bar values.
    int XScrollValue(long rangeUnit) const;
    int YScrollValue(long rangeUnit) const;
    long XRangeValue(int scrollUnit) const;
    long YRangeValue(int scrollUnit) const;

private:
    HDC viewDC_ = nullptr;
    POINT savedOrigin_{};
};
