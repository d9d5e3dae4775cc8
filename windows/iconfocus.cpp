// The icon window's messages: which folder window holds the desktop's focus,
// the window's geometry written back into its folder, the keyboard, and the
// private messages other windows and objects send it.
#include "core/deskset.h"
#include "core/dtmsgs.h"
#include "objects/cvfolder.h"
#include "objects/objmsgs.h"
#include "platform/owl/scroller.h"
#include "windows/iconwind.h"
#include "windows/visicon.h"

#include <strings.h>

namespace {

// Keeps one folder window at a time as the focus window, named by the shared lastfocuson.
// Activation leads into TrulyActive, which first has the previous holder dim or drop its selection
// and then takes its place. uniqueactivate bridges a switch to another top-level window:
// deactivation sets it, and on return a posted DM_ACTIVATESPECIFICWINDOW hands the focus back to
// the earlier holder. Size, move, scroll and close messages store the window's state in its
// folder, and the remaining handlers unpack message parameters into calls on the window.
HWND TopLevelAncestor(HWND window)
{
    for (HWND up = window ? GetParent(window) : nullptr; up; up = GetParent(up))
        window = up;
    return window;
}

// The casts keep the sign: an LParam of -1 gives (-1, -1), not (65535, 65535), and so keeps the x
// of -1 that asks for automatic placing.
POINT PointOf(LPARAM lParam)
{
    return POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
}

} // namespace

void cvIconWindow::PdResetFocusState()
{
    lastfocuson = nullptr;
    actvfldrsel = nullptr;
    uniqueactivate = 0;
    menuavailable = 0;
}

const TResponseTable& cvIconWindow::GetResponseTable() const
{
    static const TResponseTable table(TWindow::GetResponseTable(), {
        OnMessage(WM_LBUTTONDBLCLK, &cvIconWindow::WMLButtonDouble),
        OnMessage(WM_RBUTTONDOWN, &cvIconWindow::WMRButtonDown),
        OnMessage(WM_NCACTIVATE, &cvIconWindow::WMNCActivate),
        OnMessage(WM_GETMINMAXINFO, &cvIconWindow::TrapMinMax),
        OnMessage(WM_SYSCOMMAND, &cvIconWindow::InterceptSysMenu),
        OnMessage(WM_SYSCHAR, &cvIconWindow::KeyboardInput),
        OnMessage(CM_KEYUP, &cvIconWindow::SelectIconUp),
        OnMessage(CM_KEYDOWN, &cvIconWindow::SelectIconDown),
        OnMessage(CM_KEYLEFT, &cvIconWindow::SelectIconLeft),
        OnMessage(CM_KEYRIGHT, &cvIconWindow::SelectIconRight),
        OnMessage(CM_KEYSHIFTUP, &cvIconWindow::ShiftSelectIconUp),
        OnMessage(CM_KEYSHIFTDOWN, &cvIconWindow::ShiftSelectIconDown),
        OnMessage(CM_KEYSHIFTLEFT, &cvIconWindow::ShiftSelectIconLeft),
        OnMessage(CM_KEYSHIFTRIGHT, &cvIconWindow::ShiftSelectIconRight),
        OnMessage(CM_KEYNEXTWINDOW, &cvIconWindow::SelectNextFolder),
        OnMessage(CM_KEYPREVWINDOW, &cvIconWindow::SelectPrevFolder),
        OnMessage(DM_DROPPEDHERE, &cvIconWindow::DroppedHere),
        OnMessage(DM_REMOTEDESELECT, &cvIconWindow::RemoteDeselect),
        OnMessage(DM_LOSEFOCUSDESELECT, &cvIconWindow::LoseFocusDeselect),
        OnMessage(DM_SETNEWFOLDERPTR, &cvIconWindow::SetNewFolderPtr),
        OnMessage(DM_APPROVEACTIVE, &cvIconWindow::ApproveActive),
        OnMessage(DM_REFRESHANICON, &cvIconWindow::WMRefreshAnIcon),
        OnMessage(DM_CREATEAFOLDER, &cvIconWindow::CreateAFolder),
        OnMessage(DM_ACTIVATESPECIFICWINDOW, &cvIconWindow::ActivateSpecificWindow),
        OnMessage(DM_REMOTECALLFOCUS, &cvIconWindow::RemoteCallFocus),
        OnMessage(DM_ADDWINDOWDTL, &cvIconWindow::AddWindowDtlMessage),
        OnMessage(DM_CANDROPONICONS, &cvIconWindow::CanDropOnIcons),
        OnMessage(DM_REMOVEALIASICONS, &cvIconWindow::DeleteAlias),
    });
    return table;
}

// Accelerator commands of the arrow keys go to the focus window.
void cvIconWindow::DefCommandProc(TMessage& msg)
{
    const UINT id = LOWORD(static_cast<DWORD>(msg.WParam));
    // The range test needs the ids from CM_KEYUP to CM_KEYPREVWINDOW to be consecutive. The id
    // becomes the message number, which the response table above matches.
    if (id >= CM_KEYUP && id <= CM_KEYPREVWINDOW && lastfocuson) {
        SendMessage(lastfocuson, id, id, 0);
        return;
    }
    TWindow::DefCommandProc(msg);
}

void cvIconWindow::MenuOption(UINT message)
{
    if (!lastfocuson || !IsWindow(lastfocuson))
        TrulyActive();
    SendMessage(lastfocuson, message, 0, 0);
}

// ---- the focus window ----

void cvIconWindow::TrulyActive()
{
    menuavailable = 1;
    if (HWindow == lastfocuson)
        return;
    if (lastfocuson && IsWindow(lastfocuson))
        SendMessage(lastfocuson, DM_LOSEFOCUSDESELECT, 0, 0);
    lastfocuson = HWindow;
    actvfldrsel = &selection;
    // With this setting on, an ordinary loss of focus emptied the selection. One kept dimmed over
    // a switch to outside is left to RestoreSelections, which ApproveActive calls.
    if (cvDesktopSettingFlags().GtDeselFocusLost())
        return;
    for (int i = 0; i < selection.getItemsInContainer(); ++i)
        if (cvSelectDetails* d = selection.GtDetail(i); d && d->icon) {
            const int mode = d->icon->GtIconDisplayMode();
            d->icon->StIconDisplayMode((mode & (cvModeFocus | cvModeHadFocus)) ? (cvModeSelected | cvModeFocus)
                                                                                : cvModeSelected);
        }
}

void cvIconWindow::LoseFocusDeselect(TMessage&)
{
    // uniqueactivate means that the activation went outside, so the selection is kept dimmed even
    // when the setting asks for deselection. cvModeHadFocus remembers which icon gets the focus
    // back.
    if (!cvDesktopSettingFlags().GtDeselFocusLost() || uniqueactivate) {
        for (int i = 0; i < selection.getItemsInContainer(); ++i)
            if (cvSelectDetails* d = selection.GtDetail(i); d && d->icon) {
                const int mode = d->icon->GtIconDisplayMode();
                d->icon->StIconDisplayMode((mode & cvModeFocus) ? (cvModeSelectedUnfocused | cvModeHadFocus)
                                                                : cvModeSelectedUnfocused);
            }
    } else {
        DeselectAll();
    }
    if (GetParent(HWindow)) {
        // The flag is up for this one call, to let WMNCActivate pass the inactive caption on;
        // otherwise the request would be turned into an active one.
        inactivecaption = true;
        SendMessage(HWindow, WM_NCACTIVATE, 0, 0);
        inactivecaption = false;
    }
}

void cvIconWindow::WMNCActivate(TMessage& msg)
{
    // Outside LoseFocusDeselect a request for an inactive caption becomes an active one, and for
    // the main folder's window it does so there too.
    if (msg.WParam == 0 && (ShowsMainFolder() || !inactivecaption))
        msg.WParam = 1;
    DefWndProc(msg);
}

void cvIconWindow::WMActivate(TMessage& msg)
{
    const HWND other = reinterpret_cast<HWND>(msg.LParam);
    const bool otherOutside = TopLevelAncestor(other) != TopLevelAncestor(HWindow);
    if (LOWORD(static_cast<DWORD>(msg.WParam)) != WA_INACTIVE) {
        // Posted, so it is handled after this activation has run its course. lastfocuson is read
        // now because TrulyActive below may replace it with this window.
        if (otherOutside && uniqueactivate)
            PostMessage(TopLevelAncestor(HWindow), DM_ACTIVATESPECIFICWINDOW, reinterpret_cast<WPARAM>(lastfocuson),
                        0);
        // An activation by the system alone does not give the focus to the main folder's window.
        // It needs the request that ApproveActive sets, and the request is used up here.
        if (!ShowsMainFolder() || activationrequested) {
            TrulyActive();
            activationrequested = false;
        }
    } else if (otherOutside) {
        uniqueactivate = 1;
    }
    TWindow::WMActivate(msg);
}

void cvIconWindow::ApproveActive(TMessage& msg)
{
    activationrequested = true;
    SetActiveWindow(HWindow);
    // SetActiveWindow changes nothing when the window is already active, so the activation is also
    // run by hand. A second pass finds the focus already here.
    TMessage activate(HWindow, WM_ACTIVATE, WA_ACTIVE, msg.LParam);
    WMActivate(activate);
    RestoreSelections();
}

void cvIconWindow::ActivateSpecificWindow(TMessage& msg)
{
    if (!uniqueactivate)
        return;
    // Cleared before the DM_APPROVEACTIVE, or WMActivate could see it set, take a null LParam for
    // an outside window and post this message again.
    uniqueactivate = 0;
    const HWND window = reinterpret_cast<HWND>(msg.WParam);
    // Forgetting the holder keeps TrulyActive from returning early, so that dimmed icons can be
    // selected again, and from sending this window a loss of focus.
    if (window == lastfocuson)
        lastfocuson = nullptr;
    if (window && IsWindow(window))
        SendMessage(window, DM_APPROVEACTIVE, 0, reinterpret_cast<LPARAM>(lastfocuson));
}

// ---- geometry ----

void cvIconWindow::StoreGeometry(bool withSize)
{
    if (!folder || !HWindow || IsIconic(HWindow) || IsZoomed(HWindow))
        return;
    RECT r{};
    GetWindowRect(HWindow, &r);
    // A window moved into reach at opening keeps its saved place until the
    // user moves it.
    if (keepsavedpos && (r.left != placedat.x || r.top != placedat.y))
        keepsavedpos = false;
    if (!keepsavedpos)
        folder->StLastOpenPos(POINT{r.left, r.top});
    if (withSize)
        folder->StLastOpenSize(POINT{r.right - r.left, r.bottom - r.top});
}

void cvIconWindow::WMSize(TMessage& msg)
{
    if (msg.WParam == SIZE_RESTORED)
        StoreGeometry(true);
    TWindow::WMSize(msg);
    CalcScrollBars();
}

void cvIconWindow::WMMove(TMessage& msg)
{
    StoreGeometry(true);
    TWindow::WMMove(msg);
}

void cvIconWindow::TrapMinMax(TMessage& msg)
{
    // The default handling goes first, since the values set below must override it. With an owner
    // client area of 800 by 600 whose corner is at screen point (40, 60), the window maximizes to
    // exactly that place and size.
    DefWndProc(msg);
    HWND owner = GetParent(HWindow);
    auto* info = reinterpret_cast<MINMAXINFO*>(msg.LParam);
    if (!owner || !info)
        return;
    RECT client{};
    GetClientRect(owner, &client);
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    info->ptMaxPosition = origin;
    info->ptMaxSize = POINT{client.right, client.bottom};
}

void cvIconWindow::InterceptSysMenu(TMessage& msg)
{
    // Windows uses the low four bits of the command itself, so they are masked off. Minimizing a
    // subfolder's window closes it instead.
    if (!ShowsMainFolder() && (msg.WParam & 0xFFF0) == SC_MINIMIZE)
        msg.WParam = SC_CLOSE;
    DefWndProc(msg);
}

void cvIconWindow::KeyboardInput(TMessage& msg)
{
    HWND owner = GetParent(HWindow);
    // Alt+Space stays here and opens this window's own system menu. Other Alt keys go to the
    // owner, which has the keyboard focus while it handles them.
    if (!owner || msg.WParam == ' ') {
        DefWndProc(msg);
        return;
    }
    SetFocus(owner);
    msg.Result = SendMessage(owner, WM_SYSCHAR, msg.WParam, msg.LParam);
    SetFocus(HWindow);
}

void cvIconWindow::WMClose(TMessage& msg)
{
    if (folder && !ShowsMainFolder()) {
        cvFolderIcon::OpenFolderAs(folder->GtFolderNum(), nullptr, 0);
        folder->cvSetOpenStatus(IsZoomed(HWindow) ? cvFolderMaximized : 0);
        // The parent folder's window comes next, or failing that the owner. It is approved before
        // the base class closes this window, because LoseFocusDeselect may still have to work on
        // this one.
        HWND next = cvFolderIcon::FolderOnParentWindow(folder->GtFolderNum());
        if (!next)
            next = GetParent(HWindow);
        if (next && IsWindow(next))
            SendMessage(next, DM_APPROVEACTIVE, 0, reinterpret_cast<LPARAM>(HWindow));
    }
    TWindow::WMClose(msg);
}

void cvIconWindow::WMHScroll(TMessage& msg)
{
    TWindow::WMHScroll(msg);
    if (folder)
        folder->StScrollXPos(static_cast<std::int32_t>(Scroller->XPos));
    if (LOWORD(static_cast<DWORD>(msg.WParam)) == SB_ENDSCROLL)
        CalcScrollBars();
}

void cvIconWindow::WMVScroll(TMessage& msg)
{
    TWindow::WMVScroll(msg);
    if (folder)
        folder->StScrollYPos(static_cast<std::int32_t>(Scroller->YPos));
    if (LOWORD(static_cast<DWORD>(msg.WParam)) == SB_ENDSCROLL)
        CalcScrollBars();
}

// ---- keyboard ----

void cvIconWindow::SelectIconUp(TMessage&) { SelectIconFromKB(CM_KEYUP); }
void cvIconWindow::SelectIconDown(TMessage&) { SelectIconFromKB(CM_KEYDOWN); }
void cvIconWindow::SelectIconLeft(TMessage&) { SelectIconFromKB(CM_KEYLEFT); }
void cvIconWindow::SelectIconRight(TMessage&) { SelectIconFromKB(CM_KEYRIGHT); }
void cvIconWindow::ShiftSelectIconUp(TMessage&) { SelectIconFromKB(CM_KEYSHIFTUP); }
void cvIconWindow::ShiftSelectIconDown(TMessage&) { SelectIconFromKB(CM_KEYSHIFTDOWN); }
void cvIconWindow::ShiftSelectIconLeft(TMessage&) { SelectIconFromKB(CM_KEYSHIFTLEFT); }
void cvIconWindow::ShiftSelectIconRight(TMessage&) { SelectIconFromKB(CM_KEYSHIFTRIGHT); }
void cvIconWindow::SelectNextFolder(TMessage&) { ChooseDTWindow(1); }
void cvIconWindow::SelectPrevFolder(TMessage&) { ChooseDTWindow(0); }

// ---- private messages ----

void cvIconWindow::DroppedHere(TMessage& msg)
{
    ExecuteTheDrop(PointOf(msg.LParam));
    // The origin goes along as LParam, so WMActivate does not take a drop between windows of one
    // top-level ancestor for a return from outside.
    if (HWindow)
        SendMessage(HWindow, DM_APPROVEACTIVE, 1, reinterpret_cast<LPARAM>(GtStartWindow()));
    CalcScrollBars();
}

void cvIconWindow::RemoteDeselect(TMessage& msg) { DeselectAnIcon(RemoteDeselectIcon(msg.LParam), 0); }

void cvIconWindow::SetNewFolderPtr(TMessage& msg)
{
    folder = SetNewFolderPtrFolder(msg.LParam);
    // The icons are given the folder pointer too and must not go on with the old one.
    for (auto& [key, icon] : icons)
        icon->StFolder(folder);
}

void cvIconWindow::WMRefreshAnIcon(TMessage& msg)
{
    if (auto* icon = dynamic_cast<cvVisibleIcon*>(ChildWithId(static_cast<int>(msg.WParam))))
        icon->ReDisplay();
}

void cvIconWindow::CreateAFolder(TMessage& msg) { CreateChild(CreateAFolderFolder(msg.LParam)); }

void cvIconWindow::RemoteCallFocus(TMessage&) { FocusOnIcon(focusicon, 1); }

void cvIconWindow::AddWindowDtlMessage(TMessage& msg)
{
    const int flag = static_cast<int>(msg.WParam);
    AddWindowDtl(AddWindowDtlObject(msg.LParam), flag, -1, -1, flag, flag);
}

void cvIconWindow::CanDropOnIcons(TMessage& msg) { msg.Result = 1; }

void cvIconWindow::DeleteAlias(TMessage& msg)
{
    const char* name = reinterpret_cast<const char*>(msg.LParam);
    if (!name)
        return;
    std::vector<cvVisibleIcon*> doomed;
    // Matches are gathered first and removed afterwards, so the map does not change while this
    // loop walks it. Names are compared without regard to case.
    for (auto& [key, icon] : icons) {
        cvCommonIcon* object = icon->GtObject();
        if (object->GtIsIconAlias() && object->GtAliasListName() && strcasecmp(object->GtAliasListName(), name) == 0)
            doomed.push_back(icon);
    }
    for (cvVisibleIcon* icon : doomed) {
        // A selected icon leaves the selection first, so that no entry there points to an icon
        // already removed.
        if (icon->GtIconDisplayMode() & (cvModeSelected | cvModeSelectedUnfocused | cvModeHadFocus))
            DeselectAnIcon(icon, 0);
        DelVisibleIcon(icon);
    }
}
