// TDialog: a window object over a dialog made from a dialog resource, run
// modally (Execute) or modelessly (Create).
//
// Its controls are reached through control objects made with the
// resource-id constructors of controls.h; they are attached to the
// dialog's controls when the dialog sets itself up. OK and Cancel arrive as
// WM_COMMAND with the ids IDOK and IDCANCEL, from the buttons or from the
// keyboard (Enter, Esc), and call Ok and Cancel.
#pragma once

#include "platform/owl/window.h"
#include "platform/win/dialogs.h"

constexpr classType dialogClass = 33;

class TDialog : public TWindow {
public:
    // A dialog on the resource of that name, or of that number.
    TDialog(TWindow* parent, LPCSTR name, TApplication* module = nullptr);
    TDialog(TWindow* parent, int resourceId, TApplication* module = nullptr);
    ~TDialog() override;

    classType isA() const override { return dialogClass; }
    const char* nameOf() const override { return "TDialog"; }

    // Runs the dialog modally and returns what it ended with (IDOK,
    // IDCANCEL, a CloseWindow value); -1 when it could not be made
    // (Status is then EM_INVALIDWINDOW). The object stays for the caller.
    virtual int Execute();
    // Makes the dialog modeless; FALSE when it could not be made.
    BOOL Create() override;

    // Called when the dialog exists (WM_INITDIALOG): attaches the control
    // objects and runs their set-up.
    void SetupWindow() override;

    // OK: closes with IDOK when CanClose agrees. Cancel: closes with IDCANCEL.
    virtual void Ok(TMessage& msg);
    virtual void Cancel(TMessage& msg);
    // Closes with retValue when CanClose agrees.
    virtual void CloseWindow(int retValue);
    void CloseWindow() override;
    // Ends a modal dialog with retValue; destroys and deletes a modeless one.
    virtual void ShutDownWindow(int retValue);
    void ShutDownWindow() override;
    void Destroy() override;

    virtual void WMInitDialog(TMessage& msg);
    void WMHScroll(TMessage& msg) override;
    void WMVScroll(TMessage& msg) override;

    const TResponseTable& GetResponseTable() const override;

    // The resource name (a string or a MAKEINTRESOURCE number).
    LPCSTR DialogName() const { return resource; }
    BOOL IsModal = FALSE;

private:
    friend LRESULT PdTDialogProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND hwnd) { AttachHandle(hwnd); }
    void RouteScroll(TMessage& msg, bool vertical);

    LPCSTR resource = nullptr;
    char* ownedName = nullptr;
};

// The dialog procedure of TDialog windows (platform-internal).
LRESULT PdTDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
