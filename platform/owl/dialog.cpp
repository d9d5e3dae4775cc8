/*
 * Lets a window object stand over a dialog that the system builds from a resource. Execute and
 * Create put the object into a single pending slot; the dialog procedure takes it out at the first
 * message, attaches it to the handle and passes that message on. Later messages enter through the
 * object's own WndProc, where WM_INITDIALOG leads to SetupWindow. Closing ends in ShutDownWindow,
 * which gives a modal dialog its result and leaves a modeless one to TWindow.
 */
#include "platform/owl/dialog.h"

#include "platform/owl/application.h"
#include "platform/owl/controls.h"

#include <cstring>

namespace {

// The dialog object whose window is being made: its first messages arrive
// before the handle is known.
TDialog*& pending()
{
    static TDialog* d = nullptr;
    return d;
}

HINSTANCE InstanceOf(TWindow* w)
{
    TApplication* app = w->GetApplication();
    return app ? app->hInstance : nullptr;
}

// For these messages the dialog manager takes the procedure's return value itself as the answer;
// for others it wants TRUE or FALSE and reads the answer from DWL_MSGRESULT.
bool ReturnsDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG: case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

} // namespace

// Before the object is attached, a message reaches the object from here;
// afterwards the window is subclassed and every message goes straight to
// the object, whose default processing (DefDlgProc) calls this procedure
// again, which then leaves it to the default.
LRESULT PdTDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (TWindow::FromHandle(hwnd))
        return FALSE;
    TDialog* d = pending();
    if (!d)
        return FALSE;
    // Emptied before the object sees a message, so that another dialog started from its handler
    // cannot pick up the same object.
    pending() = nullptr;
    d->Attach(hwnd);
    LRESULT r = d->WndProc(message, wParam, lParam);
    if (ReturnsDirectly(message))
        return r;
    SetWindowLongPtr(hwnd, DWL_MSGRESULT, r);
    return TRUE;
}

TDialog::TDialog(TWindow* parent, LPCSTR name, TApplication* module) : TWindow(parent, nullptr, module)
{
    // A resource number packed into a pointer must not be read as text, so it is stored as it is
    // and ownedName stays null. A real name is copied, because the dialog may be made long after
    // the caller's string is gone.
    if (IS_INTRESOURCE(name)) {
        resource = name;
    } else {
        std::size_t n = std::strlen(name);
        ownedName = new char[n + 1];
        std::memcpy(ownedName, name, n + 1);
        resource = ownedName;
    }
    // A dialog is no auto-created child of its parent.
    DisableAutoCreate();
    // Replaces the style set by the TWindow constructor; the resource decides the real one.
    // Without WS_CHILD here, WMMove and WMSize record screen coordinates.
    Attr.Style = 0;
}

TDialog::TDialog(TWindow* parent, int resourceId, TApplication* module)
    : TDialog(parent, MAKEINTRESOURCE(static_cast<WORD>(resourceId)), module)
{
}

TDialog::~TDialog()
{
    delete[] ownedName;
}

int TDialog::Execute()
{
    if (HWindow)
        return -1;
    IsModal = TRUE;
    // Saved and put back afterwards, so that starting one dialog while another is being made does
    // not lose the outer one. Putting it back also clears this object from the slot when no
    // message ever arrived.
    TDialog* outer = pending();
    pending() = this;
    int result = DialogBoxParam(InstanceOf(this), resource, Parent ? Parent->HWindow : nullptr, PdTDialogProc,
                                reinterpret_cast<LPARAM>(this));
    pending() = outer;
    // DialogBoxParam reports failure as -1, so a dialog should not use -1 as its own closing
    // value.
    if (result == -1)
        Status = EM_INVALIDWINDOW;
    return result;
}

BOOL TDialog::Create()
{
    if (HWindow)
        return TRUE;
    IsModal = FALSE;
    TDialog* outer = pending();
    pending() = this;
    HWND h = CreateDialogParam(InstanceOf(this), resource, Parent ? Parent->HWindow : nullptr, PdTDialogProc,
                               reinterpret_cast<LPARAM>(this));
    pending() = outer;
    if (!h) {
        Status = EM_INVALIDWINDOW;
        return FALSE;
    }
    return TRUE;
}

void TDialog::SetupWindow()
{
    TWindow::SetupWindow();
}

void TDialog::WMInitDialog(TMessage& msg)
{
    // The controls of the resource already exist at this point, so set-up can reach them.
    SetupWindow();
    DefWndProc(msg);
}

void TDialog::Ok(TMessage&)
{
    CloseWindow(IDOK);
}

void TDialog::Cancel(TMessage&)
{
    // Skips CanClose, so Cancel cannot be refused. WM_CLOSE goes through CloseWindow instead and
    // does ask.
    ShutDownWindow(IDCANCEL);
}

void TDialog::CloseWindow(int retValue)
{
    if (CanClose())
        ShutDownWindow(retValue);
}

void TDialog::CloseWindow()
{
    CloseWindow(IDCANCEL);
}

void TDialog::ShutDownWindow(int retValue)
{
    // EndDialog makes the DialogBoxParam call in Execute return retValue, and the object is not
    // deleted because Execute's caller still holds it. A modeless dialog has nobody waiting, so
    // retValue is dropped there.
    if (IsModal) {
        if (HWindow)
            EndDialog(HWindow, retValue);
        return;
    }
    TWindow::ShutDownWindow();
}

void TDialog::ShutDownWindow()
{
    ShutDownWindow(IDCANCEL);
}

void TDialog::Destroy()
{
    if (IsModal && HWindow)
        EndDialog(HWindow, IDCANCEL);
    else
        TWindow::Destroy();
}

// A scroll bar control with an object of its own handles its scrolling.
void TDialog::RouteScroll(TMessage& msg, bool vertical)
{
    // LParam holds the scroll bar control's handle and is zero for the dialog's own bars, which
    // then go to TWindow. The request is in the low word of WParam and the thumb position in the
    // high word: 0x00280004 gives SB_THUMBPOSITION at 40.
    if (auto* bar = dynamic_cast<TScrollBar*>(FromHandle(reinterpret_cast<HWND>(msg.LParam)))) {
        bar->HandleScroll(LOWORD(static_cast<DWORD>(msg.WParam)), static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(msg.WParam))));
        msg.Result = 0;
        return;
    }
    if (vertical)
        TWindow::WMVScroll(msg);
    else
        TWindow::WMHScroll(msg);
}

void TDialog::WMHScroll(TMessage& msg) { RouteScroll(msg, false); }
void TDialog::WMVScroll(TMessage& msg) { RouteScroll(msg, true); }

const TResponseTable& TDialog::GetResponseTable() const
{
    // Both kinds are needed: a command that carries a button's handle is looked up as a Child
    // entry, one with LParam 0 as a Command entry.
    static const TResponseTable table(TWindow::GetResponseTable(), {
        OnMessage(WM_INITDIALOG, &TDialog::WMInitDialog),
        OnChild(IDOK, &TDialog::Ok),
        OnChild(IDCANCEL, &TDialog::Cancel),
        OnCommand(IDOK, &TDialog::Ok),
        OnCommand(IDCANCEL, &TDialog::Cancel),
    });
    return table;
}
