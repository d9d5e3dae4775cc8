/*
 * Carries a drag from one window to another through state shared by the whole class, so just one
 * drag can run at a time. StartTheDrop records origin, window and selection; SameDropAsDrag finds
 * the window under the pointer and sends it DM_DROPPEDHERE. On the receiving side ExecuteTheDrop
 * copies the items first and only then lets the origin give up or restore its selection.
 * EndTheDrop clears the record, which must stay intact until the receiver has finished.
 */
#include "windows/dropicon.h"

#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "objects/cvfolder.h"
#include "objects/fldrdtls.h"
#include "objects/kindfactory.h"
#include "objects/objmsgs.h"
#include "platform/owl/window.h"
#include "windows/visicon.h"

#include <memory>

std::int16_t cvDropIcon::cvButtonDown = 0;
std::int16_t cvDropIcon::cvImageMoved = 0;
std::int16_t cvDropIcon::cvAddServMode = 0;
cvDropIcon* cvDropIcon::cvOrigObject = nullptr;
HWND cvDropIcon::cvOrigDragWindow = nullptr;
HWND cvDropIcon::cvReceiveWindow = nullptr;
cvSelectArray* cvDropIcon::cvItemsSelected = nullptr;
POINT cvDropIcon::cvDragStartPt{0, 0};

namespace {

HWND TopLevelAncestor(HWND window)
{
    for (HWND up = GetParent(window); up; up = GetParent(up))
        window = up;
    return window;
}

// A copy of a dragged object for the drop target; a folder that the drop
// moves takes its number and contents with it.
cvCommonIcon* CopyForDrop(cvCommonIcon& source, bool moves)
{
    const std::int32_t id = cvFolderIcon::GtNextDtlId();
    if (moves && source.GtIconType() == cvFolderType)
        return new cvFolderIcon(id, static_cast<cvFolderIcon&>(source), 1);
    return cvCopyDesktopObject(source, id);
}

} // namespace

cvDropIcon::~cvDropIcon() = default;

void cvDropIcon::PdResetDragState()
{
    cvButtonDown = cvImageMoved = cvAddServMode = 0;
    cvOrigObject = nullptr;
    cvOrigDragWindow = cvReceiveWindow = nullptr;
    cvItemsSelected = nullptr;
    cvDragStartPt = POINT{0, 0};
}

// The copy belongs to this method once it is handed over. The default deletes it, so an override
// that keeps the object must take on its ownership.
void cvDropIcon::RetrieveSingleItem(cvCommonIcon* object, POINT, int) { delete object; }

void cvDropIcon::StartTheDrop(cvDropIcon* origin, cvSelectArray* items, HWND window)
{
    StMovingImage(1);
    StStartDrag(origin);
    StStartWindow(window);
    StItemsSelected(items);
}

void cvDropIcon::EndTheDrop()
{
    StStartDrag(nullptr);
    StItemsSelected(nullptr);
    StStartWindow(nullptr);
    StLeftButtonDown(0);
    StMovingImage(0);
}

// Returns 1 for a plain move inside the starting window, where no message has been sent. It
// returns 0 when the drop was passed to a window or had no valid target.
int cvDropIcon::SameDropAsDrag(HWND window, POINT point)
{
    POINT screen = point;
    ClientToScreen(window, &screen);
    cvReceiveWindow = WindowFromPoint(screen);
    // A window under another top-level window is not sent the message; the origin just gets its
    // selection back.
    if (!cvReceiveWindow || TopLevelAncestor(cvReceiveWindow) != TopLevelAncestor(window)) {
        if (cvOrigObject)
            cvOrigObject->RestoreSelections();
        return 0;
    }
    if (cvReceiveWindow == window && !DragCopies())
        return 1;
    // The receiver expects its own client coordinates. They travel as 16-bit words, so it must
    // read them as signed: -5 is packed as 65531.
    POINT there = screen;
    ScreenToClient(cvReceiveWindow, &there);
    SendMessage(cvReceiveWindow, DM_DROPPEDHERE, 0, MAKELONG(static_cast<WORD>(there.x), static_cast<WORD>(there.y)));
    return 0;
}

void cvDropIcon::ExecuteTheDrop(POINT point)
{
    if (!GtCanReceiveItem()) {
        cvMessage().cvShowMessage(3035, 3036, MB_TASKMODAL | MB_ICONEXCLAMATION);
        if (cvOrigObject)
            cvOrigObject->RestoreSelections();
        return;
    }
    // Must run before the items are copied, or a folder could be moved into itself or into one of
    // its own subfolders.
    DeselectAnyAncestors();
    RetrieveItems(point);
    if (!cvOrigObject)
        return;
    // The originals go only after the copies have been made. A copy inside one window needs no
    // restoring, since RetrieveItems has already adjusted that selection.
    if (GtConsumeItem() && !DragCopies())
        cvOrigObject->ConsumeSelections();
    else if (cvOrigDragWindow != cvReceiveWindow)
        cvOrigObject->RestoreSelections();
}

bool cvDropIcon::IsAnAncestor(std::int32_t folderNumber)
{
    const std::int32_t target = GtTheFolderNum();
    if (target == 0)
        return false;
    // Walk up from the target through the known parents: the table holds
    // each folder's parent, so this is the depth-first search turned round,
    // and it ends even when the table holds a loop.
    std::int32_t at = target;
    for (int steps = cvFolderIcon::GtNumberOfFolders() + 1; at != 0 && steps > 0; --steps) {
        // The target itself is tested first, so a folder dropped on itself counts too. With folder
        // 5 inside 3, dragging 3 onto 5 visits 5, then 3, and matches.
        if (at == folderNumber)
            return true;
        at = cvFolderIcon::FolderOnParentNumber(at);
    }
    return false;
}

void cvDropIcon::DeselectAnyAncestors()
{
    if (!cvItemsSelected)
        return;
    // Runs backwards so that an entry removed by the deselection does not shift those still to be
    // visited.
    for (int i = cvItemsSelected->getItemsInContainer() - 1; i >= 0; --i) {
        cvSelectDetails* d = cvItemsSelected->GtDetail(i);
        if (!d || !d->icon)
            continue;
        cvFolderIcon* dragged = cvAsSubFolder(d->icon->GtObject());
        if (dragged && IsAnAncestor(dragged->GtFolderNum()))
            SendRemoteDeselect(cvOrigDragWindow, d->icon);
    }
}

void cvDropIcon::RetrieveItems(POINT point)
{
    if (!cvItemsSelected)
        return;
    // Each icon moves by the same distance as the pointer, which keeps their layout. A drag from
    // (40, 30) to (100, 50) puts an icon at (10, 10) on (70, 30).
    const POINT offset{point.x - cvDragStartPt.x, point.y - cvDragStartPt.y};
    const bool moves = GtConsumeItem() && !DragCopies();
    const bool fromElsewhere = cvOrigDragWindow != cvReceiveWindow;
    // The selection changes while copies arrive (a copy inside one window
    // selects the copies), so the dragged icons are taken first.
    std::vector<cvVisibleIcon*> dragged;
    for (int i = 0; i < cvItemsSelected->getItemsInContainer(); ++i)
        if (cvSelectDetails* d = cvItemsSelected->GtDetail(i); d && d->icon)
            dragged.push_back(d->icon);
    bool first = true;
    for (cvVisibleIcon* icon : dragged) {
        cvCommonIcon* source = icon->GtObject();
        if (!source)
            continue;
        // Stays at (-1, -1) when the drop has no position, which point.x signals with -1.
        POINT at{-1, -1};
        if (point.x != -1) {
            RECT r{};
            GetWindowRect(icon->HWindow, &r);
            POINT corner{r.left, r.top};
            ScreenToClient(GetParent(icon->HWindow), &corner);
            at = POINT{corner.x + offset.x, corner.y + offset.y};
        }
        cvCommonIcon* copy = CopyForDrop(*source, moves);
        if (!copy)
            continue;
        if (!copy->AmIValid()) {
            delete copy;
            continue;
        }
        if (copy->GtIconDisplayMode() != 0)
            copy->StIconDisplayMode(cvModeNormal);
        // The flag marks the first object really delivered from another window; sources skipped
        // above do not use it up.
        RetrieveSingleItem(copy, at, first && fromElsewhere ? 1 : 0);
        first = false;
    }
    if (!fromElsewhere && cvOrigDragWindow) {
        for (cvVisibleIcon* icon : dragged)
            SendRemoteDeselect(cvOrigDragWindow, icon);
        SendMessage(cvOrigDragWindow, DM_REMOTECALLFOCUS, 0, 0);
    }
}
