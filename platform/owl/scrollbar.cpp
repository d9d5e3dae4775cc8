// TScrollBar: a scroll bar control that moves its own position when its
// parent hands it a scroll notification.
#include "platform/owl/controls.h"

#include <algorithm>

namespace {

char scrollBarClass[] = "SCROLLBAR";

} // namespace

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, BOOL isHScrollBar, TApplication* module)
    : TControl(parent, id, nullptr, x, y, w, h, module)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | (isHScrollBar ? SBS_HORZ : SBS_VERT);
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TApplication* module) : TControl(parent, resourceId, module) {}

LPSTR TScrollBar::GetClassName() { return scrollBarClass; }

void TScrollBar::GetRange(int& low, int& high)
{
    // Cleared beforehand, so both have a value even if the control does not fill them in.
    low = high = 0;
    Send(SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
}

void TScrollBar::SetRange(int low, int high)
{
    Send(SBM_SETRANGE, static_cast<WPARAM>(static_cast<LONG>(low)), static_cast<LPARAM>(high));
}

int TScrollBar::GetPosition()
{
    return static_cast<int>(Send(SBM_GETPOS));
}

// Keeps the position inside the control's current range, so a range must be set before positions
// are: in the range 0 to 0 each position becomes 0. TRUE redraws the bar.
void TScrollBar::SetPosition(int position)
{
    int low, high;
    GetRange(low, high);
    Send(SBM_SETPOS, static_cast<WPARAM>(static_cast<LONG>(std::clamp(position, low, high))), TRUE);
}

// Returns the distance really moved, read back from the control: with range 0 to 100 and position
// 95, a delta of 10 stops at 100 and returns 5.
int TScrollBar::DeltaPos(int delta)
{
    int before = GetPosition();
    SetPosition(before + delta);
    return GetPosition() - before;
}

// Turns a notification passed on by the parent into the matching SB method. The position matters
// for the two thumb codes alone; codes such as SB_ENDSCROLL are ignored, since the move has
// already been made.
void TScrollBar::HandleScroll(WORD code, int position)
{
    switch (code) {
    case SB_LINEUP: SBLineUp(); break;
    case SB_LINEDOWN: SBLineDown(); break;
    case SB_PAGEUP: SBPageUp(); break;
    case SB_PAGEDOWN: SBPageDown(); break;
    case SB_THUMBPOSITION: SBThumbPosition(position); break;
    case SB_THUMBTRACK: SBThumbTrack(position); break;
    case SB_TOP: SBTop(); break;
    case SB_BOTTOM: SBBottom(); break;
    default: break;
    }
}

// Steps past either end need no check here, because SetPosition clamps them.
void TScrollBar::SBLineUp() { DeltaPos(-LineMagnitude); }
void TScrollBar::SBLineDown() { DeltaPos(LineMagnitude); }
void TScrollBar::SBPageUp() { DeltaPos(-PageMagnitude); }
void TScrollBar::SBPageDown() { DeltaPos(PageMagnitude); }
void TScrollBar::SBThumbPosition(int position) { SetPosition(position); }
void TScrollBar::SBThumbTrack(int position) { SetPosition(position); }

void TScrollBar::SBTop()
{
    int low, high;
    GetRange(low, high);
    SetPosition(low);
}

void TScrollBar::SBBottom()
{
    int low, high;
    GetRange(low, high);
    SetPosition(high);
}
