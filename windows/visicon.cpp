/*
 * Stands for one folder object as a child window, turning mouse messages into notifications and
 * steering drops to the icon window, the object or an open folder. The display mode lives in the
 * object, so StIconDisplayMode changes the object first and the window after it. Methods check for
 * a null object because ForgetObject clears the pointer when the window is destroyed, while the
 * C++ object may live on. A press stores the point and button state that later moves are measured
 * against.
 */
#include "windows/visicon.h"

#include "core/dtmsgs.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"
#include "objects/kindfactory.h"
#include "objects/servapp.h"
#include "windows/badgefeed.h"
#include "windows/iconwind.h"

namespace {

COLORREF FolderColour(const cvFolderIcon* folder)
{
    const COLORREF c = folder ? folder->GtFolderColor() : cvDefaultFolderColor;
    return c == cvDefaultFolderColor ? GetSysColor(COLOR_WINDOW) : c;
}

// RetrieveItems casts the object to cvServOrApp on the strength of this test, so a type added here
// must derive from that class.
bool ReceivesDrops(const cvCommonIcon& object)
{
    return object.GtIconType() == cvApplicationType || object.GtIconType() == cvServiceType;
}

} // namespace

cvVisibleIcon::cvVisibleIcon(TWindow* parent, cvCommonIcon* object, cvFolderIcon* folder, int x, int y)
    : TWindow(parent, nullptr), folder(folder), object(object), iconwindow(parent)
{
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.X = x;
    Attr.Y = y;
    const POINT box = object ? cvBoxOf(*object) : POINT{0, 0};
    Attr.W = box.x;
    Attr.H = box.y;
    if (object) {
        Attr.Id = object->GtDetailId();
        object->StParentPtr(parent);
        receive = static_cast<std::int16_t>(object->GtDoesReceive());
        consume = static_cast<std::int16_t>(object->GtDoesConsume());
    }
    cvBadgeFeed::Shown(this, object);
}

cvVisibleIcon::~cvVisibleIcon() { ForgetObject(); }

// The object outlives its icon: it must not go on naming a window that is
// gone as the one it shows in. Once the window is destroyed the icon leaves
// the object alone (the objects may go before the window objects do).
void cvVisibleIcon::ForgetObject()
{
    // An object since shown in another icon window names that one, and its pointer must stay.
    if (object && object->GtParentPtr() == iconwindow)
        object->StParentPtr(nullptr);
    cvBadgeFeed::Hidden(this, object);
    // The destructor comes here again after WM_NCDESTROY; the null pointer keeps that second pass
    // off an object that may be deleted by then.
    object = nullptr;
}

void cvVisibleIcon::WMNCDestroy(TMessage& msg)
{
    ForgetObject();
    TWindow::WMNCDestroy(msg);
}

LPSTR cvVisibleIcon::GetClassName()
{
    static char name[] = "visicon";
    return name;
}

void cvVisibleIcon::GetWindowClass(WNDCLASS& wc)
{
    TWindow::GetWindowClass(wc);
    wc.style = CS_DBLCLKS;
    // The icon paints its whole area itself.
    wc.hbrBackground = nullptr;
}

const TResponseTable& cvVisibleIcon::GetResponseTable() const
{
    static const TResponseTable table(TWindow::GetResponseTable(), {
        OnMessage(WM_LBUTTONDBLCLK, &cvVisibleIcon::WMLButtonDouble),
        OnMessage(WM_RBUTTONDOWN, &cvVisibleIcon::WMRButtonDown),
        OnMessage(WM_ERASEBKGND, &cvVisibleIcon::WMEraseBkgnd),
        OnMessage(DM_DROPPEDHERE, &cvVisibleIcon::DroppedHere),
    });
    return table;
}

void cvVisibleIcon::Paint(HDC dc, PAINTSTRUCT& ps)
{
    // ShowWindow below sends messages before it returns, so a paint could start inside this one;
    // the flag makes such a nested call return at once.
    if (!object || painting)
        return;
    painting = true;
    if (!IsWindowVisible(HWindow))
        ShowWindow(HWindow, SW_SHOWNA);
    HBRUSH brush = CreateSolidBrush(GetNearestColor(dc, FolderColour(folder)));
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    object->DisplayTheIcon(dc, nullptr);
    cvBadgeFeed::Paint(dc, object);
    painting = false;
}

// A nonzero result tells Windows the background is done; Paint fills it, which avoids a flash
// between the two.
void cvVisibleIcon::WMEraseBkgnd(TMessage& msg) { msg.Result = 1; }

int cvVisibleIcon::GtIconDisplayMode() { return object ? object->GtIconDisplayMode() : 0; }

void cvVisibleIcon::StIconDisplayMode(int mode)
{
    if (!object || mode == object->GtIconDisplayMode())
        return;
    // Read before the object takes the new mode, or the change between hidden and shown would be
    // lost.
    const bool wasHidden = object->IsIconHidden();
    const bool hides = (mode & cvModeHiddenMask) != 0;
    object->StIconDisplayMode(mode);
    if (!HWindow)
        return;
    if (hides && !wasHidden)
        ShowWindow(HWindow, SW_HIDE);
    else if (!hides && wasHidden)
        ShowWindow(HWindow, SW_SHOWNA);
    if (IsWindowVisible(HWindow)) {
        InvalidateRect(HWindow, nullptr, FALSE);
        if (mode & cvModeSelected)
            SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // An icon out of sight paints when it comes into sight; painting
        // thousands of them now would show nothing.
        if (InSight())
            UpdateWindow(HWindow);
    }
}

void cvVisibleIcon::SelectIcon(int flag)
{
    const int mode = GtIconDisplayMode();
    if (flag) {
        if (!(mode & cvModeSelected))
            StIconDisplayMode(cvModeSelected);
    } else if (mode != cvModeNormal) {
        StIconDisplayMode(cvModeNormal);
    }
}

std::int32_t cvVisibleIcon::GtTheFolderNum()
{
    cvFolderIcon* f = cvAsSubFolder(object);
    return f ? f->GtFolderNum() : 0;
}

bool cvVisibleIcon::InSight() const
{
    HWND parent = GetParent(HWindow);
    if (!parent)
        return true;
    RECT icon{}, client{};
    GetWindowRect(HWindow, &icon);
    POINT corner{icon.left, icon.top};
    // Only the corner needs converting, as the size stays the same. An icon 32 wide at client x
    // -40 ends at -8, left of a client area starting at 0, so it is out of sight.
    ScreenToClient(parent, &corner);
    GetClientRect(parent, &client);
    const RECT here{corner.x, corner.y, corner.x + (icon.right - icon.left), corner.y + (icon.bottom - icon.top)};
    RECT both{};
    return IntersectRect(&both, &here, &client) != FALSE;
}

void cvVisibleIcon::ReDisplay()
{
    if (HWindow)
        InvalidateRect(HWindow, nullptr, FALSE);
}

void cvVisibleIcon::TakeBoxSize()
{
    if (!object)
        return;
    const POINT box = cvBoxOf(*object);
    Attr.W = box.x;
    Attr.H = box.y;
    if (HWindow)
        SetWindowPos(HWindow, nullptr, 0, 0, box.x, box.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// SendMessage returns after the icon window has acted, so callers store the point and button state
// first. Id 12 with code 4 travels as 0x0004000C; the id is cut to its low 16 bits, while lParam
// names the exact window.
void cvVisibleIcon::Notify(WORD code)
{
    if (!object || !Parent || !Parent->HWindow)
        return;
    SendMessage(Parent->HWindow, WM_COMMAND, MAKELONG(static_cast<WORD>(Attr.Id), code),
                reinterpret_cast<LPARAM>(HWindow));
}

void cvVisibleIcon::RecordScreenPoint(LPARAM lParam)
{
    // The casts keep the sign: a low word of 0xFFFB is -5, left of the icon, not 65531.
    screenpoint = POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
    ClientToScreen(HWindow, &screenpoint);
}

void cvVisibleIcon::WMLButtonDown(TMessage& msg)
{
    if (!object)
        return;
    clickx = static_cast<std::int16_t>(LOWORD(msg.LParam));
    clicky = static_cast<std::int16_t>(HIWORD(msg.LParam));
    RecordScreenPoint(msg.LParam);
    int down = cvButtonDownBase;
    if (msg.WParam & MK_CONTROL)
        down += cvButtonDownCtrl;
    if (msg.WParam & MK_SHIFT)
        down += cvButtonDownShift;
    StLeftButtonDown(down);
    Notify(cvIconButtonDown);
}

void cvVisibleIcon::WMLButtonUp(TMessage& msg)
{
    RecordScreenPoint(msg.LParam);
    Notify(cvIconButtonUp);
}

void cvVisibleIcon::WMLButtonDouble(TMessage&) { Notify(cvIconDoubleClick); }

void cvVisibleIcon::WMRButtonDown(TMessage&) { Notify(cvIconRightButton); }

void cvVisibleIcon::WMMouseMove(TMessage& msg)
{
    const int x = static_cast<std::int16_t>(LOWORD(msg.LParam));
    const int y = static_cast<std::int16_t>(HIWORD(msg.LParam));
    if (!GtLeftButtonDown()) {
        cvBadgeFeed::Hover(this, POINT{x, y});
        return;
    }
    // Small jitters are no drag. After a press at (10, 10), a move to (12, 8) is ignored and one
    // to (13, 10) is reported. The press point stays fixed, so slow movement adds up.
    if (std::abs(x - clickx) <= 2 && std::abs(y - clicky) <= 2)
        return;
    RecordScreenPoint(msg.LParam);
    Notify(cvIconDragMove);
}

void cvVisibleIcon::DroppedHere(TMessage& msg)
{
    if (Parent && Parent->HWindow && !SendMessage(Parent->HWindow, DM_CANDROPONICONS, 0, 0)) {
        SendMessage(Parent->HWindow, DM_DROPPEDHERE, msg.WParam, msg.LParam);
        return;
    }
    if (cvFolderIcon* f = cvAsSubFolder(object)) {
        HWND shown = cvFolderIcon::AlreadyOpenAs(f->GtFolderNum());
        // Items dragged from a folder's open window onto that same folder's icon would land where
        // they came from, so just the selections are restored.
        if (shown && shown == GtStartWindow()) {
            if (GtStartDrag())
                GtStartDrag()->RestoreSelections();
            return;
        }
    }
    ExecuteTheDrop(POINT{static_cast<std::int16_t>(LOWORD(msg.LParam)), static_cast<std::int16_t>(HIWORD(msg.LParam))});
}

// Tries the targets in order: an application or service gets the list of dragged objects, a
// subfolder with an open window gets the drop there, and anything else falls to the base class.
void cvVisibleIcon::RetrieveItems(POINT point)
{
    if (!object)
        return;
    if (ReceivesDrops(*object)) {
        cvDropList items;
        if (cvSelectArray* dragged = GtItemsSelected())
            for (int i = 0; i < dragged->getItemsInContainer(); ++i)
                if (cvSelectDetails* d = dragged->GtDetail(i); d && d->icon)
                    items.push_back({d->icon->GtObject(), d->icon});
        HWND active = GetActiveWindow();
        static_cast<cvServOrApp*>(object)->ReceiveDrops(active ? active : GtStartWindow(), items);
        return;
    }
    if (cvFolderIcon* f = cvAsSubFolder(object)) {
        if (HWND shown = cvFolderIcon::AlreadyOpenAs(f->GtFolderNum())) {
            // The icon's point has no meaning in the other window, so -1 goes in its place; split
            // into signed halves as DroppedHere does, it reads (-1, -1).
            SendMessage(shown, DM_DROPPEDHERE, 0, -1);
            return;
        }
    }
    cvDropIcon::RetrieveItems(point);
}

// Takes over copy: it is deleted when the object is no subfolder, otherwise handed to the target
// folder. A caller must not use or delete it afterwards.
void cvVisibleIcon::RetrieveSingleItem(cvCommonIcon* copy, POINT, int)
{
    cvFolderIcon* target = cvAsSubFolder(object);
    if (!target) {
        delete copy;
        return;
    }
    target->AddFolderDetail(copy);
    copy->StParentPtr(nullptr);
    if (cvFolderIcon* moved = cvAsSubFolder(copy))
        cvFolderIcon::OpenFolderAs(moved->GtFolderNum(), cvFolderIcon::AlreadyOpenAs(moved->GtFolderNum()),
                                   target->GtFolderNum());
}
