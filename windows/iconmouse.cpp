// The icon window's mouse: clicks and the rubber band on the background,
// the notifications of its icons, moving icons and the window side of a
// drag.
#include "core/deskset.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"
#include "platform/owl/application.h"
#include "platform/owl/scroller.h"
#include "platform/win/resources.h"
#include "windows/iconwind.h"
#include "windows/visicon.h"

#include <cstdlib>

namespace {

// Turns mouse input into selections, moves and drags. Icon notifications and the window's own
// messages meet in MouseMoveAt and ButtonUpAt, in the window's client coordinates. A press on the
// background starts the rubber band; a press on an icon leaves a drag pending until the pointer
// passes the threshold and StartDrag runs. ButtonUpAt ends whichever is active: it selects inside
// the band, or lets SameDropAsDrag decide whether MoveSelectionBy shifts the icons here.
constexpr int cvDragThreshold = 2;

bool IsSelectedMode(int mode) { return (mode & (cvModeSelected | cvModeSelectedUnfocused)) != 0; }

POINT PointOf(LPARAM lParam)
{
    return POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
}

// Orders the corners for a band pulled up or to the left: (50, 40) and (20, 60) give left 20, top
// 40, right 50, bottom 60.
RECT Normalized(POINT a, POINT b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

POINT cvIconWindow::ClientPointOf(cvVisibleIcon* icon, POINT iconPoint) const
{
    POINT p = iconPoint;
    ClientToScreen(icon->HWindow, &p);
    ScreenToClient(HWindow, &p);
    return p;
}

void cvIconWindow::DefChildProc(TMessage& msg)
{
    auto* icon = dynamic_cast<cvVisibleIcon*>(FromHandle(reinterpret_cast<HWND>(msg.LParam)));
    if (!icon || icon->Parent != this) {
        TWindow::DefChildProc(msg);
        return;
    }
    if (GtAddServiceMode())
        return;
    switch (HIWORD(static_cast<DWORD>(msg.WParam))) {
    case cvIconButtonDown:
        ButtonDownOnIcon(icon);
        break;
    case cvIconButtonUp: {
        POINT p = icon->GtClickPoint();
        ScreenToClient(HWindow, &p);
        // Shift is read from the key state here, where the high bit means down; the notification's
        // WParam holds its code and not the mouse key flags.
        ButtonUpAt(p, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        break;
    }
    case cvIconDoubleClick:
        OpenSelection();
        break;
    case cvIconRightButton:
        RightButtonOnIcon(icon);
        break;
    case cvIconDragMove: {
        POINT p = icon->GtClickPoint();
        ScreenToClient(HWindow, &p);
        MouseMoveAt(p);
        break;
    }
    default:
        break;
    }
}

void cvIconWindow::ButtonDownOnIcon(cvVisibleIcon* icon)
{
    SetCapture(HWindow);
    TrulyActive();
    const bool selected = IsSelectedMode(icon->GtIconDisplayMode());
    if (GtLeftButtonDown() & cvButtonDownShift) {
        if (selected)
            DeselectAnIcon(icon, 0);
        else
            SelectAnIcon(icon, 0, 1);
    } else if (selected) {
        // An icon already selected gets the focus without a new SelectAnIcon, so a group can be
        // dragged by one of its icons.
        FocusOnIcon(icon, 1);
    } else {
        SelectAnIcon(icon, 1, 1);
    }
    StMovingImage(0);
    dragpending = true;
    const POINT p = ClientPointOf(icon, icon->GtIconClickPoint());
    buttondownx = lastdragx = static_cast<std::int16_t>(p.x);
    buttondowny = lastdragy = static_cast<std::int16_t>(p.y);
}

void cvIconWindow::RightButtonOnIcon(cvVisibleIcon* icon)
{
    if (GtLeftButtonDown())
        return;
    if (IsSelectedMode(icon->GtIconDisplayMode()))
        FocusOnIcon(icon, 1);
    else
        SelectAnIcon(icon, 1, 1);
    if (GtNumSelDtls() <= 1 && icon->GtObject())
        icon->GtObject()->IconInformation();
}

void cvIconWindow::WMLButtonDown(TMessage& msg)
{
    if (!GtAddServiceMode()) {
        SetCapture(HWindow);
        if (cvDesktopSettingFlags().GtDeselFocusLost() && !(msg.WParam & MK_SHIFT))
            DeselectAll();
        const POINT p = PointOf(msg.LParam);
        bandactive = true;
        bandanchorx = static_cast<std::int16_t>(p.x);
        bandanchory = static_cast<std::int16_t>(p.y);
        bandrect = RECT{p.x, p.y, p.x, p.y};
    }
    TrulyActive();
}

void cvIconWindow::WMMouseMove(TMessage& msg) { MouseMoveAt(PointOf(msg.LParam)); }

void cvIconWindow::WMLButtonUp(TMessage& msg) { ButtonUpAt(PointOf(msg.LParam), (msg.WParam & MK_SHIFT) != 0); }

void cvIconWindow::WMLButtonDouble(TMessage&) { OpenSelection(); }

void cvIconWindow::WMRButtonDown(TMessage&) {}

void cvIconWindow::DrawBand()
{
    HDC dc = GetDC(HWindow);
    // DrawFocusRect inverts pixels, so a second call with the same rectangle erases the first.
    // While the band is shown, bandrect may change only after an erasing call.
    DrawFocusRect(dc, &bandrect);
    ReleaseDC(HWindow, dc);
}

void cvIconWindow::MouseMoveAt(POINT point)
{
    if (bandactive) {
        DrawBand();
        bandrect = Normalized(POINT{bandanchorx, bandanchory}, point);
        DrawBand();
        return;
    }
    if (!GtLeftButtonDown() || GtNumSelDtls() == 0)
        return;
    // After a press at (50, 50), a move to (52, 50) is still a click; at (53, 50) the drag starts.
    if (dragpending && !GtStartWindow() &&
        (std::abs(point.x - buttondownx) > cvDragThreshold || std::abs(point.y - buttondowny) > cvDragThreshold)) {
        StartDrag();
    } else if (GtMovingImage()) {
        RemoveMovingBox();
        // The box appears only while the pointer is slow: a step from (60, 60) to (61, 60) counts
        // 1 and draws it, one to (61, 61) counts 2 and leaves it off.
        const int moved = std::abs(point.x - lastdragx) + std::abs(point.y - lastdragy);
        if (GtStartWindow() == HWindow && moved < cvDragThreshold)
            DrawMovingBox(POINT{point.x - buttondownx, point.y - buttondowny});
    }
    lastdragx = static_cast<std::int16_t>(point.x);
    lastdragy = static_cast<std::int16_t>(point.y);
}

void cvIconWindow::StartDrag()
{
    CalcSelectRectangle();
    StartTheDrop(this, &selection, HWindow);
    // The drag counts from the button-down, so the pixels spent on passing the threshold are part
    // of the move.
    StPointDragStart(POINT{buttondownx, buttondowny});
    if (!DragCopies())
        HideSelection();
    // cursorcreated marks a cursor this window has to destroy. Those from LoadCursor are shared
    // and must not be destroyed.
    if (dragcursor && cursorcreated)
        DestroyCursor(dragcursor);
    dragcursor = nullptr;
    cursorcreated = false;
    HINSTANCE instance = GetApplication() ? GetApplication()->hInstance : nullptr;
    if (GtNumSelDtls() == 1) {
        cvSelectDetails* d = selection.GtDetail(0);
        int owned = 0;
        if (d && d->icon && d->icon->GtObject())
            dragcursor = d->icon->GtObject()->GtCursorHandle(HWindow, owned);
        cursorcreated = dragcursor && owned;
        if (!dragcursor)
            dragcursor = LoadCursor(instance, "DOCCURSOR");
    } else {
        dragcursor = LoadCursor(instance, "MULTICON");
    }
    if (dragcursor)
        SetCursor(dragcursor);
    dragpending = false;
}

void cvIconWindow::HideSelection()
{
    // Two hidden modes keep the focus icon apart from the others, so that MoveSelectionBy can give
    // the focus back.
    for (int i = 0; i < selection.getItemsInContainer(); ++i)
        if (cvSelectDetails* d = selection.GtDetail(i); d && d->icon)
            d->icon->StIconDisplayMode((d->icon->GtIconDisplayMode() & cvModeFocus) ? cvModeDragHidden2
                                                                                     : cvModeDragHidden);
}

void cvIconWindow::DrawMovingBox(POINT offset)
{
    // Kept so that RemoveMovingBox draws over exactly this rectangle.
    movingoffset = offset;
    RECT r = selectrect;
    OffsetRect(&r, offset.x, offset.y);
    HDC dc = GetDC(HWindow);
    DrawFocusRect(dc, &r);
    ReleaseDC(HWindow, dc);
    movingboxshown = true;
}

void cvIconWindow::RemoveMovingBox()
{
    // With no box on the screen, the second drawing would leave one behind instead of erasing it.
    if (!movingboxshown)
        return;
    RECT r = selectrect;
    OffsetRect(&r, movingoffset.x, movingoffset.y);
    HDC dc = GetDC(HWindow);
    DrawFocusRect(dc, &r);
    ReleaseDC(HWindow, dc);
    movingboxshown = false;
}

void cvIconWindow::ButtonUpAt(POINT point, bool shift)
{
    if (GetCapture() == HWindow)
        ReleaseCapture();
    if (bandactive) {
        DrawBand();
        bandactive = false;
        SelectInRectangle(bandrect, shift ? 0 : 1);
    } else if (GtMovingImage() && GtStartWindow() == HWindow) {
        RemoveMovingBox();
        // The arrow replaces the drag cursor before that one is destroyed, since a cursor in use
        // must not be.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        if (dragcursor && cursorcreated)
            DestroyCursor(dragcursor);
        dragcursor = nullptr;
        cursorcreated = false;
        StMovingImage(0);
        // In add-service mode SameDropAsDrag is not called, so the release moves the icons and
        // cannot drop them elsewhere.
        if (GtAddServiceMode() || SameDropAsDrag(HWindow, point))
            MoveSelectionBy(POINT{point.x - buttondownx, point.y - buttondowny});
    }
    dragpending = false;
    // Reached after a plain click or a band too, so no drag is left over for the next press.
    EndTheDrop();
}

void cvIconWindow::MoveSelectionBy(POINT offset)
{
    if (!folder)
        return;
    const POINT scroll = ScrollPos();
    for (int i = 0; i < selection.getItemsInContainer(); ++i) {
        cvSelectDetails* d = selection.GtDetail(i);
        if (!d || !d->icon || !d->icon->HWindow || !d->icon->GtObject())
            continue;
        RECT r{};
        GetWindowRect(d->icon->HWindow, &r);
        // Positions in the folder include the scroll offset, those of the icon windows do not: an
        // icon at (20, 30) moved by (15, 5) under a scroll of (0, 100) goes to (35, 35) and is
        // stored as (35, 135).
        POINT at{r.left, r.top};
        ScreenToClient(HWindow, &at);
        at.x += offset.x;
        at.y += offset.y;
        cvCommonIcon* object = d->icon->GtObject();
        folder->DelFolderDetail(object, 0);
        folder->AddFolderDetail(at.x + scroll.x, at.y + scroll.y, object);
        SetWindowPos(d->icon->HWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const int mode = d->icon->GtIconDisplayMode();
        d->icon->StIconDisplayMode(mode == cvModeDragHidden2 ? (cvModeSelected | cvModeFocus) : cvModeSelected);
    }
    CalcScrollBars();
}
