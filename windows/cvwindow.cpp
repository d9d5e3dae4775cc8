/*
 * Runs a folder window and paints its caption as a coloured tab with the folder's name, followed
 * by the object count. The same class serves windows with and without a parent, and several
 * handlers branch on GetParent: a title request climbs to the parentless window, while closing all
 * folders and refitting maximized ones work down from it through ChildList. The shared lastfocuson
 * decides which tab is painted as active and which window is activated again after a resize. The
 * tab lies over the standard caption, so it has to be drawn after the base class has painted the
 * frame, and again whenever the count may have changed.
 */
#include "windows/cvwindow.h"

#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dms/cvserv.h"
#include "objects/cvfolder.h"
#include "objects/deskserv.h"
#include "objects/kindfactory.h"
#include "platform/owl/scroller.h"
#include "windows/visicon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

HWND TopLevelAncestor(HWND window)
{
    for (HWND up = window ? GetParent(window) : nullptr; up; up = GetParent(up))
        window = up;
    return window;
}

// Measures in the font currently selected into dc, so the width holds for text drawn through a
// context with the same font.
int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The default folder colour is a marker, not a colour to paint: it is replaced by the user's
// current window background on each call.
COLORREF Shown(COLORREF folderColour)
{
    return folderColour == cvDefaultFolderColor ? GetSysColor(COLOR_WINDOW) : folderColour;
}

// A column from y0 up to (not including) y1, only left of the limit.
void Column(HDC dc, int x, int y0, int y1, int limit)
{
    if (x >= limit)
        return;
    // LineTo leaves out its end point, which is what makes y1 exclusive. It also works when y1
    // lies above y0, and the tab's fill relies on that to draw from the bottom row upwards.
    MoveToEx(dc, x, y0, nullptr);
    LineTo(dc, x, y1);
}

} // namespace

cvWindow::cvWindow(TWindow* AParent, LPSTR ATitle, cvFolderIcon* AFolder) : cvIconWindow(AParent, ATitle, AFolder)
{
    // The style bits have to be cleared before Create uses Attr to make the window.
    // cvGetCaptionAreas later reads the real style and gives the space of a missing button to the
    // caption.
    if (AParent) {
        cvDesktopSettingFlags settings;
        if (!settings.GtFolderMaxButton())
            Attr.Style &= ~WS_MAXIMIZEBOX;
        if (!settings.GtFolderMinButton())
            Attr.Style &= ~WS_MINIMIZEBOX;
    } else if (AFolder) {
        AFolder->StParentPtr(this);
    }
}

cvWindow::~cvWindow() = default;

LPSTR cvWindow::GetClassName()
{
    // Static because the caller receives a bare pointer that must stay valid after the return.
    static char name[] = "FolderWindow";
    return name;
}

const TResponseTable& cvWindow::GetResponseTable() const
{
    // Built on the first call and chained to the base table. The menu command numbers are absent
    // on purpose of dispatch: DefWndProc finds them in the command table instead.
    static const TResponseTable table(cvIconWindow::GetResponseTable(), {
        OnMessage(DM_SETMAINTITLE, &cvWindow::cvSetMainTitle),
        OnMessage(WM_NCACTIVATE, &cvWindow::WMNCActivate),
        OnMessage(WM_NCPAINT, &cvWindow::WMNCPaint),
        OnMessage(DM_CEASESERVICESETUP, &cvWindow::WMCeaseServiceSetup),
        OnMessage(DM_REALLYCLOSEALL, &cvWindow::ReallyCloseAll),
        OnMessage(WM_SYSCOMMAND, &cvWindow::InterceptSysMenu),
        OnMessage(WM_INITMENU, &cvWindow::MenuAccessChange),
        OnMessage(DM_REMOTEUPDATECAPTION, &cvWindow::RemoteUpdateCaption),
        OnMessage(DM_REDRAWALLICONS, &cvWindow::RedrawAllIcons),
    });
    return table;
}

void cvWindow::SetupWindow()
{
    cvIconWindow::SetupWindow();
    if (!ShowsMainFolder())
        return;
    SendMessage(HWindow, DM_SETMAINTITLE, 0, 0);
    // The menu command flips the setting back and applies it.
    cvGlobal::cvToggleMenu();
    SendMessage(HWindow, CM_MENUOFF, 0, 0);
}

void cvWindow::Paint(HDC dc, PAINTSTRUCT& ps)
{
    cvIconWindow::Paint(dc, ps);
    // Drawn after the base class has painted, so the frame stays on top.
    if (alignmentshown)
        DrawAlignmentRectangle(dc, 1);
}

void cvWindow::DrawAlignmentRectangle(HDC dc, int shift)
{
    CalcSelectRectangle();
    RECT r = selectrect;
    // Rectangle leaves out the right and bottom coordinates. A selection from 10 to 50 becomes 9
    // to 51, and the frame's vertical lines are drawn at 9 and 50.
    InflateRect(&r, 1, 1);
    if (shift)
        OffsetRect(&r, static_cast<int>(Scroller->XPos), static_cast<int>(Scroller->YPos));
    HPEN pen = CreatePen(PS_DASHDOTDOT, 1, RGB(0, 0, 0));
    HPEN oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old brush and pen go back first, because GDI must not be asked to delete a pen that is
    // still selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// ---- the caption tab ----

void cvWindow::cvGetCaptionAreas(const char* text, RECT& tab, RECT& rest)
{
    RECT window{};
    GetWindowRect(HWindow, &window);
    const DWORD style = static_cast<DWORD>(GetWindowLong(HWindow, GWL_STYLE));
    const int sizeBox = GetSystemMetrics(SM_CXSIZE) + GetSystemMetrics(SM_CXBORDER);
    // Only the width of the screen rectangle is used, since a window DC counts from the window's
    // own corner.
    int right = (window.right - window.left) - GetSystemMetrics(SM_CXFRAME);
    if (style & WS_MINIMIZEBOX)
        right -= sizeBox;
    if (style & WS_MAXIMIZEBOX)
        right -= sizeBox;
    int left = GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXFRAME);
    if (style & WS_SYSMENU)
        left += GetSystemMetrics(SM_CXSIZE);
    HDC dc = GetWindowDC(HWindow);
    // Text counts as at least 105 wide, and 12 more are added for the curved end. With left at 30
    // and text 80 wide, the tab ends at 30 + 105 + 12 = 147; if the caption has no room for that,
    // the tab takes it all and rest is empty.
    const int width = std::max(TextWidth(dc, text ? text : ""), 105);
    ReleaseDC(HWindow, dc);
    tab.left = left;
    tab.right = right - left > width + 12 ? left + width + 12 : right;
    tab.top = GetSystemMetrics(SM_CYFRAME);
    tab.bottom = tab.top + GetSystemMetrics(SM_CYSIZE) + GetSystemMetrics(SM_CYBORDER);
    rest = RECT{tab.right, tab.top, right, tab.bottom - GetSystemMetrics(SM_CYBORDER)};
}

std::string cvWindow::CountText(bool withWord) const
{
    const int count = folder ? folder->GtNumActiveDtls() : 0;
    char buffer[160];
    if (withWord) {
        const std::string word = cvStrings().cvGetStringCopy(1531);
        std::snprintf(buffer, sizeof buffer, "%d %.100s ", count, word.c_str());
    } else {
        std::snprintf(buffer, sizeof buffer, "%d ", count);
    }
    return buffer;
}

// Does nothing before the window exists, without a folder, for the main folder or while iconic.
// Otherwise it paints the tab, then the caption beside it, then the count, and last the curve over
// the seam between them.
void cvWindow::cvDrawFolderTab(int active)
{
    if (!HWindow || !folder || ShowsMainFolder() || IsIconic(HWindow))
        return;
    char text[160];
    std::snprintf(text, sizeof text, " %.120s ", folder->GtIconText() ? folder->GtIconText() : "");
    RECT tab{}, rest{};
    cvGetCaptionAreas(text, tab, rest);
    const int R = tab.right;
    // Both rectangles meet 12 pixels before the tab's full end R, so the curve is drawn on caption
    // background. With R at 147 the tab's fill stops at 135 and the curve covers columns 135 to
    // 146.
    tab.right -= 12;
    rest.left -= 12;
    HDC dc = GetWindowDC(HWindow);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = GetTextColor(dc);
    // Reduced to a colour the device can show solid, so that the brush filling the tab and the pen
    // filling the curve match without dithering.
    const COLORREF colour = GetNearestColor(dc, Shown(folder->GtFolderColor()));

    HBRUSH tabBrush = CreateSolidBrush(colour);
    FillRect(dc, &tab, tabBrush);
    DeleteObject(tabBrush);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawText(dc, text, -1, &tab, DT_LEFT | DT_VCENTER | DT_SINGLELINE);

    HBRUSH restBrush = CreateSolidBrush(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    FillRect(dc, &rest, restBrush);
    DeleteObject(restBrush);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The count must stay clear of the curve, so its area starts at R again. The word is dropped
    // if the text is too wide, and if the bare number does not fit either, nothing is drawn.
    rest.left = R;
    std::string count = CountText(true);
    if (TextWidth(dc, count) > rest.right - rest.left)
        count = CountText(false);
    if (TextWidth(dc, count) <= rest.right - rest.left)
        DrawText(dc, count.c_str(), -1, &rest, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);

    // The tab's curved end.
    static constexpr int p[6] = {1, 1, 2, 2, 4, 8};
    const int X = R - 12;
    const int top = tab.top, bottom = tab.bottom;
    HPEN fill = CreatePen(PS_SOLID, 1, colour);
    HPEN oldPen = SelectObject(dc, fill);
    // Fills the curve from both sides towards the middle, each column from the bottom row up. With
    // top 4 and bottom 24, column 0 covers rows 23 to 5 and column 5 rows 23 to 12, while column
    // 11 gets row 23 alone and column 6 rows 23 to 16.
    for (int i = 0; i < 6; ++i) {
        Column(dc, X + i, bottom - 1, top + p[i] - 1, R);
        Column(dc, X + 11 - i, bottom - 1, bottom - p[i] - 1, R);
    }
    HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    // Selecting the frame pen releases the fill pen, which can then be deleted.
    SelectObject(dc, frame);
    DeleteObject(fill);
    MoveToEx(dc, rest.right, rest.bottom, nullptr);
    LineTo(dc, R - 1, rest.bottom);
    if (X < R)
        SetPixel(dc, X, top + p[0] - 1, GetSysColor(COLOR_WINDOWFRAME));
    if (X + 11 < R)
        SetPixel(dc, X + 11, bottom - p[0] - 1, GetSysColor(COLOR_WINDOWFRAME));
    // Each outline column spans the step between two neighbouring heights in p, so the line has no
    // gaps where the curve steepens. With top 4, column 3 marks row 5 and column 4 rows 7 to 5.
    for (int i = 1; i <= 4; ++i) {
        Column(dc, X + i, top + p[i] - 1, top + p[i - 1] - 2, R);
        Column(dc, X + 11 - i, bottom - p[i] - 1, bottom - p[i - 1], R);
    }
    Column(dc, X + 5, top + p[5], top + p[4] - 1, R);
    Column(dc, X + 6, bottom - p[5] - 2, bottom - p[4] - 1, R);
    SelectObject(dc, oldPen);
    DeleteObject(frame);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    ReleaseDC(HWindow, dc);
}

// ---- objects ----

void cvWindow::CreateChild(cvFolderIcon* child)
{
    if (!child)
        return;
    // A folder has at most one window opened from here: if one is found, it is asked to become
    // active instead.
    if (HWND shown = cvFolderIcon::AlreadyOpenAs(child->GtFolderNum())) {
        SendMessage(shown, DM_APPROVEACTIVE, 0, reinterpret_cast<LPARAM>(HWindow));
        return;
    }
    // The new window gets this window's parent, so folder windows are siblings under the main
    // window however deep their folders are nested.
    auto* window = new cvWindow(Parent ? Parent : this, const_cast<LPSTR>(child->GtIconText()), child);
    if (!window->Create())
        delete window;
}

cvVisibleIcon* cvWindow::AddWindowDtl(cvCommonIcon* object, int select, int x, int y, int deselectOthers, int flag)
{
    cvVisibleIcon* icon = AddAndShow(object, select, x, y, deselectOthers);
    // With flag zero the caption keeps its old count until the tab is next drawn.
    if (flag)
        cvDrawFolderTab(HWindow == lastfocuson ? 1 : 0);
    return icon;
}

void cvWindow::RemoveThisItem(cvVisibleIcon* icon)
{
    // The base class goes first, so that the count is read after the removal.
    cvIconWindow::RemoveThisItem(icon);
    cvDrawFolderTab(1);
}

void cvWindow::InstallNewService(UINT message)
{
    char text[129] = {};
    HMENU menu = GetMenu(TopLevelAncestor(HWindow));
    // The top window has no menu while the bar is hidden, so the text is then looked up in the
    // stored menu.
    if (!menu)
        menu = cvGlobal::cvGetMenuHandle(1);
    if (menu)
        GetMenuString(menu, message, text, sizeof text, MF_BYCOMMAND);
    std::string name;
    // Turns the menu text into a plain name: the ampersands go, and the text ends at the backspace
    // that sets off right-aligned text. "&Find\bF3" gives "Find"; without a menu the name stays
    // empty.
    for (const char* c = text; *c && *c != '\b'; ++c)
        if (*c != '&')
            name += *c;
    // The string number follows from the command number, so message 1200 would look up string 76.
    // The two number ranges must be kept in step.
    std::string image = cvStrings().cvGetStringCopy(static_cast<int>(message) - 1124);
    if (image.empty())
        image = "CVDSKTOP";
    auto* service = new cvServiceIcon(this, cvFolderIcon::GtNextDtlId(), image.c_str(), name.c_str(),
                                      static_cast<int>(message));
    // Until AddWindowDtl takes the icon, it belongs to this method, which has to delete it on
    // failure.
    if (!service->AmIValid()) {
        delete service;
        cvMessage().cvShowMessage("Creating Service", "Out Of Memory", MB_TASKMODAL | MB_ICONINFORMATION);
        return;
    }
    AddWindowDtl(service, 1, -1, -1, 1, 1);
}

void cvWindow::AllMenuOptions(HMENU menu, int enable)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // An id of -1 marks an item that opens a popup. Its contents are handled by recursion
        // while the item itself is left alone, so the popup can still be opened to show grayed
        // entries.
        if (GetMenuItemID(menu, i) == static_cast<UINT>(-1)) {
            if (HMENU popup = GetSubMenu(menu, i))
                AllMenuOptions(popup, enable);
            continue;
        }
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
    }
}

// ---- messages ----

void cvWindow::cvSetMainTitle(TMessage& msg)
{
    if (HWND owner = GetParent(HWindow)) {
        msg.Result = SendMessage(owner, DM_SETMAINTITLE, msg.WParam, msg.LParam);
        return;
    }
    char title[101] = {};
    // The caption is left as it was when the call fails or returns an empty title.
    if (cvServices().cvGetMainTitle(title, sizeof title) == 0 && title[0])
        SetCaption(title);
}

void cvWindow::WMNCActivate(TMessage& msg)
{
    // The base class handles the message first; a tab drawn before it would be lost under the
    // repainted caption.
    cvIconWindow::WMNCActivate(msg);
    cvDrawFolderTab(static_cast<int>(msg.WParam));
}

void cvWindow::WMNCPaint(TMessage& msg)
{
    DefWndProc(msg);
    cvDrawFolderTab(HWindow == lastfocuson ? 1 : 0);
}

void cvWindow::WMCeaseServiceSetup(TMessage&)
{
    if (!GtAddServiceMode())
        return;
    // The mode has to end before CM_MENUOFF is sent, or DefWndProc would install a service for it.
    // The extra toggle is undone by the one in WMMenuOff, so the setting stays the same and the
    // menu is applied afresh.
    StAddServiceMode(0);
    cvGlobal::cvToggleMenu();
    SendMessage(HWindow, CM_MENUOFF, 0, 0);
}

void cvWindow::ReallyCloseAll(TMessage&)
{
    if (GetParent(HWindow)) {
        SendMessage(HWindow, WM_CLOSE, 0, 0);
        return;
    }
    // Closing a window can change ChildList, so the handles are collected before the first
    // message. IsWindow then skips those that have gone in the meantime.
    std::vector<HWND> folders;
    for (TWindow* child : ChildList)
        if (child->isA() == cvWindowClass && child->HWindow)
            folders.push_back(child->HWindow);
    for (HWND window : folders)
        if (IsWindow(window))
            SendMessage(window, DM_REALLYCLOSEALL, 0, 0);
}

void cvWindow::InterceptSysMenu(TMessage& msg)
{
    if (msg.WParam == cvMenuOnSysCommand) {
        SendMessage(HWindow, CM_MENUOFF, 0, 0);
        return;
    }
    cvIconWindow::InterceptSysMenu(msg);
}

void cvWindow::MenuAccessChange(TMessage& msg)
{
    auto menu = reinterpret_cast<HMENU>(msg.WParam);
    if (!menu)
        return;
    // In add-service mode each count starts at 2, which passes all the tests below, including the
    // one for two icons that CM_ALIGN needs.
    int n = 2, documents = 2, props = 2, removable = 2;
    if (!GtAddServiceMode()) {
        // The general setting must come before the single items, which then override it.
        AllMenuOptions(menu, menuavailable);
        n = documents = props = removable = 0;
        if (actvfldrsel)
            for (int i = 0; i < actvfldrsel->getItemsInContainer(); ++i) {
                cvSelectDetails* d = actvfldrsel->GtDetail(i);
                if (!d || !d->icon || !d->icon->GtObject())
                    continue;
                // One suitable object is enough to enable an item. With a document and a folder
                // selected, n is 2 and documents 1, so opening, aligning and the document commands
                // are all available.
                const int type = d->icon->GtObject()->GtIconType();
                ++n;
                documents += type == cvDocumentType;
                props += cvGlobal::DoIHaveAccess(100 + type) ? 1 : 0;
                removable += cvGlobal::DoIHaveAccess(110 + type) ? 1 : 0;
            }
    }
    auto enable = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(CM_OPEN, n > 0);
    enable(CM_REMOVE, removable > 0);
    enable(CM_PROPERTIES, props > 0);
    for (UINT id : {CM_PRINT, CM_PROFILECHANGE, CM_PROFILEDELETE, CM_PROFILECOPY, CM_COMMENT, CM_ADDITIONALINFO,
                    CM_PREVIEW, CM_CHECKIN, CM_CHECKOUT, CM_VERSIONCONTROL})
        enable(id, documents > 0);
    enable(CM_ALIGN, n >= 2);
    DrawMenuBar(HWindow);
}

void cvWindow::WMSize(TMessage& msg)
{
    cvIconWindow::WMSize(msg);
    if (GetParent(HWindow) || !lastfocuson)
        return;
    // A maximized child does not follow its parent's new size by itself, so it is restored and
    // maximized again. The handles are collected first because these messages run other code while
    // ChildList would be walked.
    std::vector<HWND> maximized;
    for (TWindow* child : ChildList)
        if (child->isA() == cvWindowClass && child->HWindow && IsZoomed(child->HWindow))
            maximized.push_back(child->HWindow);
    for (HWND window : maximized) {
        SendMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        SendMessage(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
    // Restoring and maximizing can activate other windows, so the last focus window is activated
    // again at the end.
    if (IsWindow(lastfocuson))
        SendMessage(lastfocuson, DM_APPROVEACTIVE, 0, reinterpret_cast<LPARAM>(HWindow));
}

void cvWindow::RemoteUpdateCaption(TMessage&) { cvDrawFolderTab(0); }

void cvWindow::RedrawAllIcons(TMessage&)
{
    for (TWindow* child : ChildList) {
        if (child->isA() != cvVisibleIconClass || !child->HWindow)
            continue;
        auto* icon = static_cast<cvVisibleIcon*>(child);
        const int type = icon->GtObject() ? icon->GtObject()->GtIconType() : -1;
        if (type < cvDocumentType || type > cvServiceType)
            continue;
        // Hidden while its box changes, so that both the old and the new area are repainted.
        // SW_SHOWNA brings it back without taking the activation.
        ShowWindow(icon->HWindow, SW_HIDE);
        icon->TakeBoxSize();
        ShowWindow(icon->HWindow, SW_SHOWNA);
    }
}
