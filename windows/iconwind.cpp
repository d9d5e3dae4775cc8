/*
 * Turns a folder's list of details into child icon windows and keeps three records in step: the
 * folder's details, which hold content coordinates, the icons map from object to child, and the
 * selection with its focus icon. The constructor restores geometry and scroll position, and
 * SetupWindow then makes the children, registers the window handle for the folder and fits the
 * scroll bars. A child stands at its content position minus the scroll position, so code that
 * changes one of these must change another to match. Adding goes folder first, then child, then
 * selection; deleting a child clears the selection and the map before the child itself goes.
 */
#include "windows/iconwind.h"

#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dms/cvserv.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/deskserv.h"
#include "objects/kindfactory.h"
#include "platform/owl/application.h"
#include "platform/owl/scroller.h"
#include "platform/win/resources.h"
#include "windows/visicon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

HWND cvIconWindow::lastfocuson = nullptr;
// Points into the selection member of a window and owns nothing, so the destructor clears it when
// that window goes.
cvSelectArray* cvIconWindow::actvfldrsel = nullptr;
std::int16_t cvIconWindow::uniqueactivate = 0;
std::int16_t cvIconWindow::menuavailable = 0;

namespace {

constexpr int cvScrollLine = 5;

// Both selected states count, with and without the window's focus, so a test on cvModeSelected
// alone gives a narrower answer.
bool IsSelectedMode(int mode) { return (mode & (cvModeSelected | cvModeSelectedUnfocused)) != 0; }

// The inclusive touch rule of the folder layout.
bool Touches(int x, int y, POINT box, const RECT& r)
{
    // Edges count as touching: a box at x 10 that is 32 wide reaches 42, so a rectangle whose left
    // edge is 42 still touches it.
    return r.right >= x && x + box.x >= r.left && r.bottom >= y && y + box.y >= r.top;
}

// Moves a window rectangle so that some of its caption is on the screen:
// a window saved on a larger screen stays reachable.
POINT ReachablePosition(POINT pos, POINT size)
{
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int captionH = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    // One visible column is enough sideways, but vertically it is the caption that must show,
    // since the window is dragged by it. A window at x -399 with width 400 therefore stays where
    // it is.
    const bool visible = pos.x < screenW && pos.x + size.x > 0 && pos.y < screenH && pos.y + captionH > 0;
    if (visible || screenW <= 0 || screenH <= 0)
        return pos;
    // Only the axis that is out of reach is changed. On a screen 1024 wide, a window 400 wide
    // saved at x 1500 moves to 624, and one saved at -500 moves to 0. The inner max keeps the
    // upper bound from going below the lower one when the window is wider than the screen.
    if (pos.x + size.x <= 0 || pos.x >= screenW)
        pos.x = std::clamp<int>(pos.x, 0, std::max(0, screenW - static_cast<int>(size.x)));
    if (pos.y + captionH <= 0 || pos.y >= screenH)
        pos.y = std::clamp<int>(pos.y, 0, std::max(0, screenH - captionH));
    return pos;
}

} // namespace

// ---- construction ----

cvIconWindow::cvIconWindow(TWindow* AParent, LPSTR ATitle, cvFolderIcon* AFolder) : TWindow(AParent, ATitle), folder(AFolder)
{
    Attr.Style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                 WS_HSCROLL | WS_VSCROLL;
    // Folder windows open themselves; the parent's set-up must not.
    DisableAutoCreate();
    if (folder) {
        const POINT saved = folder->GtLastOpenPos(), size = folder->GtLastOpenSize();
        const POINT shown = ReachablePosition(saved, size);
        Attr.X = shown.x;
        Attr.Y = shown.y;
        Attr.W = size.x;
        Attr.H = size.y;
        if (shown.x != saved.x || shown.y != saved.y) {
            placedat = shown;
            keepsavedpos = true;
        }
    }
    StReceiveItem(1);
    StConsumeItem(1);
    // Units of one pixel make XPos and YPos plain pixel offsets, which the rest of the code
    // subtracts from content coordinates without scaling.
    Scroller = new TScroller(this, 1, 1, 0, 0);
    Scroller->XLine = Scroller->YLine = cvScrollLine;
    Scroller->AutoMode = FALSE;
    if (folder) {
        Scroller->XPos = std::max<long>(0, folder->GtScrollXPos());
        Scroller->YPos = std::max<long>(0, folder->GtScrollYPos());
        // The real extent is not known until CalcScrollBars runs. Until then the range equals the
        // restored position, so that position is within range when cvShowIcons places the children
        // by it.
        Scroller->XRange = Scroller->XPos;
        Scroller->YRange = Scroller->YPos;
    }
}

cvIconWindow::~cvIconWindow()
{
    // Nothing may go on pointing at this window's selection or handle.
    if (actvfldrsel == &selection)
        actvfldrsel = nullptr;
    if (HWindow && lastfocuson == HWindow)
        lastfocuson = nullptr;
    // A drop still in progress from this window works on its selection, so it has to end before
    // the entries are flushed below.
    if (GtItemsSelected() == &selection)
        EndTheDrop();
    // The registration is withdrawn only if it still names this window; another window may have
    // been registered for the folder in the meantime.
    if (folder && HWindow && cvFolderIcon::AlreadyOpenAs(folder->GtFolderNum()) == HWindow)
        cvFolderIcon::OpenFolderAs(folder->GtFolderNum(), nullptr, 0);
    if (dragcursor && cursorcreated)
        DestroyCursor(dragcursor);
    selection.flush(1);
}

LPSTR cvIconWindow::GetClassName()
{
    // The caller gets a writable pointer that must outlive the call, hence static storage.
    static char name[] = "IconWindow";
    return name;
}

void cvIconWindow::GetWindowClass(WNDCLASS& wc)
{
    TWindow::GetWindowClass(wc);
    // Windows sends double-click messages only to classes with this style; without it a second
    // click arrives as another button-down.
    wc.style |= CS_DBLCLKS;
    if (TApplication* app = GetApplication())
        wc.hIcon = LoadIcon(app->hInstance, "cvdsktop");
}

bool cvIconWindow::ShowsMainFolder() const { return folder && folder->GtFolderNum() == cvMainFolderNumber; }

std::int32_t cvIconWindow::GtTheFolderNum() { return folder ? folder->GtFolderNum() : 0; }

POINT cvIconWindow::ScrollPos() const
{
    return POINT{static_cast<LONG>(Scroller->XPos), static_cast<LONG>(Scroller->YPos)};
}

void cvIconWindow::StoreScrollPos(long x, long y)
{
    // ScrollTo limits the request to the scroller's range, so the folder is given the position
    // read back afterwards and not the x and y passed in.
    Scroller->ScrollTo(x, y);
    if (folder) {
        folder->StScrollXPos(static_cast<std::int32_t>(Scroller->XPos));
        folder->StScrollYPos(static_cast<std::int32_t>(Scroller->YPos));
    }
}

void cvIconWindow::SetupWindow()
{
    TWindow::SetupWindow();
    if (!folder || folder->GtFolderNum() < 1)
        return;
    cvShowIcons();
    if (ShowsMainFolder()) {
        // The focus state is set before SetActiveWindow because that call delivers the activation
        // messages before it returns, and their handlers must already find this window recorded.
        lastfocuson = HWindow;
        actvfldrsel = &selection;
        activationrequested = true;
        SetActiveWindow(HWindow);
    }
    cvFolderIcon::OpenFolderAs(folder->GtFolderNum(), HWindow, 0);
    if (!ShowsMainFolder()) {
        // The old status is read first, since the next line overwrites it and the maximized flag
        // in it is still needed. The maximize command is posted, so it is handled after this
        // set-up has finished.
        const int old = folder->cvGetOpenStatus();
        folder->cvSetOpenStatus(cvFolderOpen);
        if (old & cvFolderMaximized)
            PostMessage(HWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        if (HMENU system = GetSystemMenu(HWindow, FALSE)) {
            cvStrings strings;
            if (const char* text = strings.cvGetString(318); text && *text)
                ModifyMenu(system, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, text);
        }
    }
    CalcScrollBars();
}

// ---- children ----

cvVisibleIcon* cvIconWindow::IconOf(const cvCommonIcon* object) const
{
    const auto it = icons.find(object);
    return it == icons.end() ? nullptr : it->second;
}

cvVisibleIcon* cvIconWindow::MakeIcon(cvCommonIcon* object, int x, int y)
{
    auto* icon = new cvVisibleIcon(this, object, folder, x, y);
    if (!icon->Create()) {
        delete icon;
        return nullptr;
    }
    // A child enters the map only once its window exists, so IconOf never returns one whose
    // creation failed.
    icons[object] = icon;
    return icon;
}

void cvIconWindow::cvShowIcons()
{
    if (!folder)
        return;
    const POINT scroll = ScrollPos();
    cvVisibleIcon* focus = nullptr;
    cvVisibleIcon* firstSelected = nullptr;
    const int count = folder->GtNumFldrDtls();
    for (int i = 0; i < count; ++i) {
        cvFolderDetails* d = folder->GtFolderDetail(i);
        if (!d || !d->object || d->object->IsIconHidden())
            continue;
        const int mode = d->object->GtIconDisplayMode();
        cvVisibleIcon* icon = MakeIcon(d->object, d->x - scroll.x, d->y - scroll.y);
        if (!icon)
            continue;
        if (IsSelectedMode(mode)) {
            // Each call makes the new icon the focus icon and strips the focus bits from the
            // previous one. That is why the icon that had the focus is remembered in a local
            // variable and put back after the loop.
            SelectAnIcon(icon, 0, 0);
            if (!firstSelected)
                firstSelected = icon;
        }
        if (!focus && (mode & (cvModeFocus | cvModeHadFocus)))
            focus = icon;
    }
    if (!focus)
        focus = firstSelected;
    // This waits for the end of the loop because FocusOnIcon marks an icon only when more than one
    // is selected, and the count is complete only now. Without a remembered focus icon the first
    // selected one takes its place.
    if (focus)
        FocusOnIcon(focus, 1);
}

cvVisibleIcon* cvIconWindow::AddAndShow(cvCommonIcon* object, int select, int x, int y, int deselectOthers)
{
    if (!folder || !object)
        return nullptr;
    // An x of -1 lets the folder choose the place. The place comes back in content coordinates,
    // and an x of -1 there means the object has none and gets no child. The detail is added before
    // the child is made, so a null result does not mean the folder is unchanged.
    const POINT at = x == -1 ? folder->AddFolderDetail(object) : folder->AddFolderDetail(x, y, object);
    // A subfolder keeps whatever window handle it is registered with; only the folder that
    // contains it is updated.
    if (cvFolderIcon* sub = cvAsSubFolder(object))
        cvFolderIcon::OpenFolderAs(sub->GtFolderNum(), cvFolderIcon::AlreadyOpenAs(sub->GtFolderNum()),
                                   folder->GtFolderNum());
    if (at.x == -1)
        return nullptr;
    const POINT scroll = ScrollPos();
    // With the view scrolled by 50, an object at content x 200 gets its child at client x 150.
    cvVisibleIcon* icon = MakeIcon(object, at.x - scroll.x, at.y - scroll.y);
    if (!icon)
        return nullptr;
    if (select)
        SelectAnIcon(icon, deselectOthers, 1);
    // The view is left alone while the left button is down, so the contents do not move under the
    // pointer.
    if (!GtLeftButtonDown())
        ScrollToViewIcon(at, cvBoxOf(*object));
    return icon;
}

cvVisibleIcon* cvIconWindow::AddWindowDtl(cvCommonIcon* object, int select, int x, int y, int deselectOthers, int)
{
    return AddAndShow(object, select, x, y, deselectOthers);
}

cvCommonIcon* cvIconWindow::AddDocumentDetail(std::int32_t documentNumber, const char* dataset, int select)
{
    char name[71] = {};
    char app[9] = {};
    LONG number = documentNumber;
    cvServices services;
    // Both calls return 0 on success, and if either fails no document object is made. They take
    // the number by address, hence the local copy.
    if (services.cvGetDocName(dataset, &number, name, sizeof name) != 0 ||
        services.cvGetAppCode(dataset, &number, app, sizeof app) != 0)
        return nullptr;
    cvCommonIcon* format = cvGlobal::GetGlobalFormat(cvDocumentType);
    auto* document = new cvDocumentIcon(this, cvFolderIcon::GtNextDtlId(), format ? format->GtBmapDisk() : nullptr,
                                        name, number, app, dataset);
    if (!document->AmIValid()) {
        delete document;
        return nullptr;
    }
    AddWindowDtl(document, select, -1, -1, 1, 1);
    return document;
}

void cvIconWindow::DelVisibleIcon(cvVisibleIcon* child)
{
    if (!child)
        return;
    // The walk runs backwards because detaching an entry moves the later ones down. It does not
    // stop at the first match, so no entry for this child can remain when it is deleted.
    for (int i = selection.getItemsInContainer() - 1; i >= 0; --i)
        if (cvSelectDetails* d = selection.GtDetail(i); d && d->icon == child)
            selection.detach(*d, 1);
    if (focusicon == child)
        focusicon = nullptr;
    // The map key comes from the child, so this must precede the delete.
    icons.erase(child->GtObject());
    delete child;
}

void cvIconWindow::RemoveThisItem(cvVisibleIcon* icon)
{
    if (!icon || !folder)
        return;
    cvCommonIcon* object = icon->GtObject();
    // The detail is taken out but the object is kept, since it goes straight back in at (-1, -1),
    // a detail without a place. The child goes last; the object outlives it.
    folder->DelFolderDetail(object, 0);
    folder->AddFolderDetail(-1, -1, object);
    object->StIconDisplayMode(cvModeRemoved);
    DelVisibleIcon(icon);
}

void cvIconWindow::ClearListDetail()
{
    // The selection entries point at the children, so they go first. The children in turn refer to
    // the folder's objects, so the folder is flushed only after they are deleted.
    DeselectAll();
    // The loop runs over a copy because a deleted child takes itself off ChildList. The class test
    // spares children that are not icons.
    for (TWindow* child : std::vector<TWindow*>(ChildList))
        if (child->isA() == cvVisibleIconClass)
            delete child;
    icons.clear();
    if (folder)
        folder->FlushFolderDetail();
    focusicon = nullptr;
}

void cvIconWindow::CreateChild(cvFolderIcon* child)
{
    if (!child)
        return;
    // A folder has at most one window: if one is registered, it is asked to activate and nothing
    // is created.
    if (HWND shown = cvFolderIcon::AlreadyOpenAs(child->GtFolderNum())) {
        SendMessage(shown, DM_APPROVEACTIVE, 1, reinterpret_cast<LPARAM>(HWindow));
        return;
    }
    // A window with a parent passes that parent on and one without becomes the parent itself.
    // Folder windows are thus siblings, and closing one does not take along those opened from it.
    auto* window = new cvIconWindow(Parent ? Parent : this, const_cast<LPSTR>(child->GtIconText()), child);
    if (!window->Create())
        delete window;
}

// ---- selection ----

void cvIconWindow::SelectAnIcon(cvVisibleIcon* icon, int deselectOthers, int focus)
{
    if (!icon)
        return;
    if (deselectOthers)
        DeselectAll();
    icon->SelectIcon(1);
    // The entry must be in before FocusOnIcon counts the selection. No search is made for an
    // earlier entry of the same icon, which is why SelectIconFromKB tests the mode before calling.
    selection.add(*new cvSelectDetails(selection.GtNextKey(), icon));
    FocusOnIcon(icon, focus);
}

void cvIconWindow::DeselectAnIcon(cvVisibleIcon* icon, int all)
{
    if (all) {
        // All at once: taking the entries out one by one searches the
        // selection for each.
        std::vector<cvVisibleIcon*> selected;
        for (int i = selection.getItemsInContainer() - 1; i >= 0; --i)
            if (cvSelectDetails* d = selection.GtDetail(i); d && d->icon)
                selected.push_back(d->icon);
        // The icons were copied out above because the entries are gone after this. Selection and
        // focus are already empty when the icons are told to change their look.
        selection.flush(1);
        focusicon = nullptr;
        for (cvVisibleIcon* which : selected)
            which->SelectIcon(0);
        return;
    }
    for (int i = selection.getItemsInContainer() - 1; i >= 0; --i) {
        cvSelectDetails* d = selection.GtDetail(i);
        if (!d || (!all && d->icon != icon))
            continue;
        cvVisibleIcon* which = d->icon;
        // The icon pointer is saved first; the entry must not be used once it is detached.
        selection.detach(*d, 1);
        if (which)
            which->SelectIcon(0);
        if (focusicon == which)
            focusicon = nullptr;
        if (!all)
            break;
    }
    const int n = selection.getItemsInContainer();
    // The focus falls back to the last remaining entry: with A, B and C selected in that order,
    // deselecting C leaves the focus on B. Only the pointer moves here; no focus bit is set.
    if (n > 0 && !focusicon)
        focusicon = selection.GtDetail(n - 1)->icon;
}

void cvIconWindow::FocusOnIcon(cvVisibleIcon* icon, int flag)
{
    // When the focus moves to another icon, or to none, the old one loses both focus bits. When it
    // stays, only cvModeHadFocus is dropped.
    if (focusicon && focusicon != icon) {
        const int mode = focusicon->GtIconDisplayMode();
        if (mode & (cvModeFocus | cvModeHadFocus))
            focusicon->StIconDisplayMode(mode & ~(cvModeFocus | cvModeHadFocus));
    } else if (focusicon) {
        const int mode = focusicon->GtIconDisplayMode();
        if (mode & cvModeHadFocus)
            focusicon->StIconDisplayMode(mode & ~cvModeHadFocus);
    }
    // A lone selected icon carries no focus mark; the mark only tells one icon from others in a
    // multiple selection.
    if (icon && flag && selection.getItemsInContainer() > 1)
        icon->StIconDisplayMode(icon->GtIconDisplayMode() | cvModeFocus);
    focusicon = icon;
}

void cvIconWindow::SelectInRectangle(const RECT& band, int deselectOthers)
{
    if (!folder || IsRectEmpty(&band))
        return;
    const POINT scroll = ScrollPos();
    RECT content = band;
    // Details are stored in content coordinates, so the band is shifted to meet them: a left edge
    // of 10 in a view scrolled by 100 becomes 110.
    OffsetRect(&content, scroll.x, scroll.y);
    bool first = true;
    const int count = folder->GtNumFldrDtls();
    for (int i = 0; i < count; ++i) {
        cvFolderDetails* d = folder->GtFolderDetail(i);
        if (!d || !d->object || d->object->IsIconHidden())
            continue;
        if (!Touches(d->x, d->y, cvBoxOf(*d->object), content))
            continue;
        cvVisibleIcon* icon = IconOf(d->object);
        if (!icon)
            continue;
        // Only the first hit may clear the old selection, or each icon would deselect the one
        // before it. If nothing is hit, the old selection stays even with deselectOthers.
        SelectAnIcon(icon, first && deselectOthers, 0);
        first = false;
    }
    // The loop selects without marking a focus. Passing the current focus icon again marks it now
    // that the number of selected icons is known.
    FocusOnIcon(focusicon, 1);
}

void cvIconWindow::SelectIconFromKB(UINT direction)
{
    if (!folder)
        return;
    // An id of 0 stands for no current icon, and a result of 0 for no icon in that direction.
    const std::int32_t current = focusicon && focusicon->GtObject() ? focusicon->GtObject()->GtDetailId() : 0;
    const std::int32_t target = folder->NearestActiveIcon(direction, current);
    if (target == 0)
        return;
    cvFolderDetails* found = nullptr;
    for (int i = 0; i < folder->GtNumFldrDtls() && !found; ++i)
        if (cvFolderDetails* d = folder->GtFolderDetail(i); d && d->object && d->object->GtDetailId() == target)
            found = d;
    cvVisibleIcon* icon = found ? IconOf(found->object) : nullptr;
    if (!icon)
        return;
    // Commands up to CM_KEYRIGHT move the selection by dropping the focus icon from it; higher
    // values keep it and so extend the selection. This relies on the numeric order of the command
    // ids.
    if (direction <= CM_KEYRIGHT && focusicon)
        DeselectAnIcon(focusicon, 0);
    if (IsSelectedMode(icon->GtIconDisplayMode()))
        FocusOnIcon(icon, 1);
    else
        SelectAnIcon(icon, 0, 1);
    ScrollToViewIcon(POINT{found->x, found->y}, cvBoxOf(*found->object));
}

void cvIconWindow::ChooseDTWindow(int forward)
{
    if (!folder)
        return;
    HWND next = folder->FindNextWindow(forward);
    if (next && next != lastfocuson)
        SendMessage(next, DM_APPROVEACTIVE, 0, reinterpret_cast<LPARAM>(lastfocuson));
}

// ---- scrolling ----

void cvIconWindow::CalcScrollBars()
{
    // SetRange can show or hide a bar, which resizes the client area and can lead back here
    // through the size message. The flag stops that nested run.
    if (recalculating || !folder || !HWindow)
        return;
    recalculating = true;
    long sx = Scroller->XPos, sy = Scroller->YPos;
    // These starting values also cover a folder with nothing shown: the minimum stays far right
    // and the maximum at 0, so neither axis needs a range.
    int minX = 32000, minY = 32000, maxX = 0, maxY = 0;
    const int count = folder->GtNumFldrDtls();
    for (int i = 0; i < count; ++i) {
        cvFolderDetails* d = folder->GtFolderDetail(i);
        if (!d || !d->object || d->object->IsIconHidden())
            continue;
        const POINT box = cvBoxOf(*d->object);
        minX = std::min<int>(minX, d->x);
        minY = std::min<int>(minY, d->y);
        maxX = std::max<int>(maxX, d->x + box.x - 1);
        maxY = std::max<int>(maxY, d->y + box.y - 1);
    }
    // Nothing may lie left of 2, and with nothing left of the view the
    // scroll position goes back to 0: the contents move instead.
    auto shiftFor = [](int minimum, long scroll) -> long {
        if (minimum < 0)
            return minimum - 2;
        if (minimum >= scroll)
            return scroll;
        return 0;
    };
    const long shiftX = shiftFor(minX, sx), shiftY = shiftFor(minY, sy);
    if (shiftX || shiftY) {
        sx -= shiftX;
        sy -= shiftY;
        minX -= shiftX;
        maxX -= shiftX;
        minY -= shiftY;
        maxY -= shiftY;
        // Hidden objects are shifted too, so they keep their place relative to the others.
        for (int i = 0; i < count; ++i)
            if (cvFolderDetails* d = folder->GtFolderDetail(i)) {
                d->x = static_cast<std::int16_t>(d->x - shiftX);
                d->y = static_cast<std::int16_t>(d->y - shiftY);
            }
    }
    RECT client{};
    GetClientRect(HWindow, &client);
    const int barW = GetSystemMetrics(SM_CXVSCROLL) - 1, barH = GetSystemMetrics(SM_CYHSCROLL) - 1;
    int availW = client.right, availH = client.bottom;
    // The client area excludes a bar that is showing, so its size is added back and the passes
    // below start from the area without bars.
    if (Scroller->YRange != 0)
        availW += barW;
    if (Scroller->XRange != 0)
        availH += barH;
    long rangeX = 0, rangeY = 0;
    // One bar takes room that can make the other necessary. Say icons span x 2 to 290, the width
    // is 300, a bar takes 16 and the height does not fit. The first pass finds rx 0 and a vertical
    // range; the second has only 284 left, and rx becomes 290 + 2 - 284 = 8.
    for (int pass = 0; pass < 2; ++pass) {
        int right = availW, bottom = availH;
        if (rangeY != 0)
            right -= barW;
        long rx = 0;
        if (minX < sx || maxX > right + sx) {
            if (maxX - minX > right)
                rx = maxX + 2 - right;
            else if (maxX > right + sx)
                rx = maxX - (right + sx) + 2;
            else
                rx = sx - minX + 2;
        }
        if (rx != 0)
            bottom -= barH;
        long ry = 0;
        if (minY < sy || maxY > bottom + sy) {
            if (maxY - minY > bottom)
                ry = maxY + 2 - bottom;
            else if (maxY > bottom + sy)
                ry = maxY - (bottom + sy) + 2;
            else
                ry = sy - minY + 2;
        }
        rangeX = rx;
        rangeY = ry;
    }
    // The range must include the current position or the view would jump. With scroll 100, a
    // leftmost icon at 40 and everything narrow enough to fit, rx is 62 and is raised to 100.
    rangeX = std::max(rangeX, sx);
    rangeY = std::max(rangeY, sy);
    // The icons already sit where the new position puts them: only the
    // numbers change, nothing is scrolled.
    Scroller->XRange = std::max(Scroller->XRange, rangeX);
    Scroller->YRange = std::max(Scroller->YRange, rangeY);
    Scroller->XPos = rangeX ? sx : 0;
    Scroller->YPos = rangeY ? sy : 0;
    folder->StScrollXPos(static_cast<std::int32_t>(Scroller->XPos));
    folder->StScrollYPos(static_cast<std::int32_t>(Scroller->YPos));
    Scroller->SetRange(rangeX, rangeY);
    recalculating = false;
}

void cvIconWindow::ScrollToViewIcon(POINT position, POINT size)
{
    // Ranges come first because the later ScrollTo cannot go beyond them, and a newly added icon
    // may lie outside the old ones. The scroll position is read only afterwards, as this call can
    // change it.
    CalcScrollBars();
    if (!HWindow)
        return;
    RECT client{};
    GetClientRect(HWindow, &client);
    const POINT scroll = ScrollPos();
    long nx = scroll.x, ny = scroll.y;
    if (position.x < scroll.x)
        nx = position.x - 2;
    else if (position.x + size.x > client.right + scroll.x)
        nx = position.x + size.x + 2 - client.right;
    if (position.y < scroll.y)
        ny = position.y - 2;
    else if (position.y + size.y > client.bottom + scroll.y)
        ny = position.y + size.y + 2 - client.bottom;
    if (nx != scroll.x || ny != scroll.y)
        StoreScrollPos(nx, ny);
}

void cvIconWindow::CalcSelectRectangle()
{
    SetRectEmpty(&selectrect);
    for (int i = 0; i < selection.getItemsInContainer(); ++i) {
        cvSelectDetails* d = selection.GtDetail(i);
        if (!d || !d->icon || !d->icon->HWindow)
            continue;
        RECT r{};
        GetWindowRect(d->icon->HWindow, &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        // GetWindowRect answers in screen coordinates, while selectrect is kept in those of this
        // window's client area.
        ScreenToClient(HWindow, &tl);
        ScreenToClient(HWindow, &br);
        const RECT icon{tl.x, tl.y, br.x, br.y};
        if (IsRectEmpty(&selectrect))
            selectrect = icon;
        else
            UnionRect(&selectrect, &selectrect, &icon);
    }
}

void cvIconWindow::DisplayArrangedIcons(int arrange)
{
    if (!folder || !HWindow)
        return;
    // The position is reset directly instead of through ScrollTo, because the loop below places
    // the children anyway. With scroll 0, content and client coordinates are equal, so d->x and
    // d->y can be used unchanged.
    Scroller->XPos = Scroller->YPos = 0;
    SetScrollPos(HWindow, SB_HORZ, 0, TRUE);
    SetScrollPos(HWindow, SB_VERT, 0, TRUE);
    folder->StScrollXPos(0);
    folder->StScrollYPos(0);
    if (arrange) {
        RECT client{};
        GetClientRect(HWindow, &client);
        int width = client.right;
        // The icons are arranged over the full width, as if the vertical bar were not there;
        // CalcScrollBars decides afterwards whether it is needed.
        if (Scroller->YRange != 0)
            width += GetSystemMetrics(SM_CXVSCROLL) - 1;
        folder->ArrangeDetails(width);
    } else {
        folder->StraightenDetails();
    }
    for (int i = 0; i < folder->GtNumFldrDtls(); ++i)
        if (cvFolderDetails* d = folder->GtFolderDetail(i); d && d->object)
            if (cvVisibleIcon* icon = IconOf(d->object); icon && icon->HWindow)
                SetWindowPos(icon->HWindow, nullptr, d->x, d->y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    CalcScrollBars();
    InvalidateRect(HWindow, nullptr, TRUE);
    UpdateWindow(HWindow);
}

// ---- painting ----

void cvIconWindow::Paint(HDC dc, PAINTSTRUCT& ps)
{
    if (!folder)
        return;
    const POINT scroll = ScrollPos();
    RECT damaged = ps.rcPaint;
    OffsetRect(&damaged, scroll.x, scroll.y);
    if (folder->GtFolderColor() != cvDefaultFolderColor) {
        // The nearest colour the device can show is used, so the brush fills evenly instead of
        // dithering.
        HBRUSH brush = CreateSolidBrush(GetNearestColor(dc, folder->GtFolderColor()));
        FillRect(dc, &damaged, brush);
        DeleteObject(brush);
    }
    // Selected icons are drawn last, over their neighbours.
    RECT touch = damaged;
    // Touches counts edges while the right and bottom of a paint rectangle are exclusive. With a
    // right edge of 50, an icon starting at 50 would otherwise be redrawn for nothing.
    --touch.right;
    --touch.bottom;
    std::vector<cvVisibleIcon*> selectedLast;
    const int count = folder->GtNumFldrDtls();
    for (int i = 0; i < count; ++i) {
        cvFolderDetails* d = folder->GtFolderDetail(i);
        if (!d || !d->object || d->object->IsIconHidden() || !Touches(d->x, d->y, cvBoxOf(*d->object), touch))
            continue;
        cvVisibleIcon* icon = IconOf(d->object);
        if (!icon || !icon->HWindow)
            continue;
        if (d->object->GtIconDisplayMode() & cvModeSelected) {
            selectedLast.push_back(icon);
            continue;
        }
        InvalidateRect(icon->HWindow, nullptr, FALSE);
        // UpdateWindow paints the child at once, which makes the order of these calls the drawing
        // order; merely invalidated children would be painted later in an order Windows chooses.
        UpdateWindow(icon->HWindow);
    }
    for (cvVisibleIcon* icon : selectedLast) {
        InvalidateRect(icon->HWindow, nullptr, FALSE);
        UpdateWindow(icon->HWindow);
    }
}
