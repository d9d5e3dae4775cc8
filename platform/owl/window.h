// TWindow: an object that owns one window (an HWND) and answers its
// messages through a response table; the base of every window, dialog and
// control class of the program.
//
// Dispatch. Every message of the window reaches TWindow::WndProc as a
// TMessage and is looked up in the object's response table, most derived
// class first:
//   - WM_COMMAND from a menu or accelerator (lParam 0): by command id
//     (OnCommand); unhandled ones go to DefCommandProc.
//   - WM_COMMAND from a child control: first to the child's own object by
//     notification code (OnNotification; unhandled: the child's
//     DefNotificationProc, which hands it back to the parent), then to the
//     parent by the child's id (OnChild); unhandled ones go to
//     DefChildProc.
//   - everything else: by message number (OnMessage); unhandled ones go to
//     DefWndProc, the window's previous procedure (DefWindowProc for the
//     program's own classes).
// A class declares its table by overriding GetResponseTable:
//
//   const TResponseTable& cvIconWindow::GetResponseTable() const
//   {
//       static const TResponseTable table(TWindow::GetResponseTable(), {
//           OnMessage(WM_LBUTTONDOWN, &cvIconWindow::WMLButtonDown),
//           OnCommand(1126, &cvIconWindow::CMOpen),
//       });
//       return table;
//   }
//
// Handlers are member functions taking TMessage&; they set Result. The
// handlers TWindow itself has (WMClose, WMSize, ...) are virtual, so a class
// that overrides one needs no table entry for it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/owl/containers.h"
#include "platform/win/user.h"
#include "platform/win/gdi.h"

class TApplication;
class TScroller;
class TWindow;

// The message as the handlers see it.
struct TMessage {
    HWND Receiver = nullptr;
    UINT Message = 0;
    WPARAM WParam = 0;
    union {
        LPARAM LParam;
        struct {
            WORD Lo;
            WORD Hi;
        } LP;
    };
    LRESULT Result = 0;

    TMessage() : LParam(0) {}
    TMessage(HWND receiver, UINT message, WPARAM wParam, LPARAM lParam)
        : Receiver(receiver), Message(message), WParam(wParam), LParam(lParam)
    {
    }
};
using RTMessage = TMessage&;

enum class TResponseKind { Message, Command, Child, Notification };

struct TResponse {
    TResponseKind kind;
    UINT key;
    std::function<void(TWindow&, TMessage&)> handler;
};

template <class T>
TResponse OnMessage(UINT message, void (T::*handler)(TMessage&))
{
    return {TResponseKind::Message, message, [handler](TWindow& w, TMessage& m) { (static_cast<T&>(w).*handler)(m); }};
}
template <class T>
TResponse OnCommand(UINT commandId, void (T::*handler)(TMessage&))
{
    return {TResponseKind::Command, commandId, [handler](TWindow& w, TMessage& m) { (static_cast<T&>(w).*handler)(m); }};
}
// A notification from the child control with this id, handled by the parent.
template <class T>
TResponse OnChild(UINT childId, void (T::*handler)(TMessage&))
{
    return {TResponseKind::Child, childId, [handler](TWindow& w, TMessage& m) { (static_cast<T&>(w).*handler)(m); }};
}
// A notification code of this control, handled by the control's own object.
template <class T>
TResponse OnNotification(UINT code, void (T::*handler)(TMessage&))
{
    return {TResponseKind::Notification, code, [handler](TWindow& w, TMessage& m) { (static_cast<T&>(w).*handler)(m); }};
}

// A class's handlers, chained to its base class's table.
class TResponseTable {
public:
    TResponseTable(std::initializer_list<TResponse> entries) : entries_(entries) {}
    TResponseTable(const TResponseTable& base, std::initializer_list<TResponse> entries)
        : base_(&base), entries_(entries)
    {
    }
    // The handler for a key, looking in base tables too; null if none.
    const std::function<void(TWindow&, TMessage&)>* Find(TResponseKind kind, UINT key) const;

private:
    const TResponseTable* base_ = nullptr;
    std::vector<TResponse> entries_;
};

// The window attributes used at creation (and kept in step with moves).
struct TWindowAttr {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    LPSTR Menu = nullptr;   // menu resource name (a number via MAKEINTRESOURCE)
    int Id = 0;             // child window id
    LPSTR Param = nullptr;  // creation parameter
};

// Window object flags.
constexpr int WB_ALIAS = 0x01;
constexpr int WB_AUTOCREATE = 0x02;
constexpr int WB_FROMRESOURCE = 0x04;
constexpr int WB_KBHANDLER = 0x08;
constexpr int WB_MDICHILD = 0x10;
constexpr int WB_MDIFRAME = 0x20;
constexpr int WB_PREDEFINEDCLASS = 0x40;
constexpr int WB_TRANSFER = 0x80;

// Status values of window and application objects.
constexpr int EM_INVALIDCHILD = -1;
constexpr int EM_INVALIDCLIENT = -2;
constexpr int EM_INVALIDMAINWINDOW = -3;
constexpr int EM_INVALIDMODULE = -4;
constexpr int EM_INVALIDWINDOW = -5;
constexpr int EM_OUTOFMEMORY = -6;

constexpr classType windowClass = 32;

using TActionFunc = void (*)(TWindow* window, void* param);
using TCondFunc = BOOL (*)(TWindow* window, void* param);

class TWindow : public Object {
public:
    // A window with a parent object (0 for a top-level window) and a title.
    // A child window object is listed in its parent's ChildList and created
    // with it; the parent deletes it.
    TWindow(TWindow* parent, LPCSTR title, TApplication* module = nullptr);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    HWND HWindow = nullptr;
    TWindow* Parent = nullptr;
    char* Title = nullptr;
    int Status = 0;
    TWindowAttr Attr;
    TScroller* Scroller = nullptr;   // owned
    std::vector<TWindow*> ChildList; // owned, in creation order

    classType isA() const override { return windowClass; }
    const char* nameOf() const override { return "TWindow"; }

    // Registers the class if needed and creates the window; SetupWindow
    // runs inside. FALSE (and Status set) on failure.
    virtual BOOL Create();
    // Called once the window exists: creates the auto-create children.
    virtual void SetupWindow();
    // Draws the client area; ps.fErase tells whether the background is new.
    virtual void Paint(HDC dc, PAINTSTRUCT& ps);
    // Whether the window may close: all children agree.
    virtual BOOL CanClose();
    // Closes if CanClose agrees (the main window asks the application).
    virtual void CloseWindow();
    // Destroys the window and deletes the object.
    virtual void ShutDownWindow();
    // Destroys the window (the object stays).
    virtual void Destroy();
    virtual LPSTR GetClassName();
    // Fills in the class the window is registered with.
    virtual void GetWindowClass(WNDCLASS& wc);

    // Default processing.
    virtual void DefWndProc(TMessage& msg);
    virtual void DefChildProc(TMessage& msg);
    virtual void DefCommandProc(TMessage& msg);
    virtual void DefNotificationProc(TMessage& msg);

    // Handlers of the base class.
    virtual void WMCreate(TMessage& msg);
    virtual void WMClose(TMessage& msg);
    virtual void WMDestroy(TMessage& msg);
    virtual void WMNCDestroy(TMessage& msg);
    virtual void WMSize(TMessage& msg);
    virtual void WMMove(TMessage& msg);
    virtual void WMPaint(TMessage& msg);
    virtual void WMActivate(TMessage& msg);
    virtual void WMQueryEndSession(TMessage& msg);
    virtual void WMHScroll(TMessage& msg);
    virtual void WMVScroll(TMessage& msg);
    virtual void WMLButtonDown(TMessage& msg);
    virtual void WMMouseMove(TMessage& msg);
    virtual void WMLButtonUp(TMessage& msg);

    virtual const TResponseTable& GetResponseTable() const;
    // Runs one message through the response table; returns its result.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Children.
    TWindow* FirstThat(TCondFunc test, void* param);
    void ForEach(TActionFunc action, void* param);
    TWindow* ChildWithId(int id) const;
    // The object of a window of this program's objects, or null.
    static TWindow* FromHandle(HWND hwnd);

    void Show(int cmdShow);
    void SetCaption(LPCSTR title);
    TApplication* GetModule() const { return Module; }
    TApplication* GetApplication() const;
    void SetFlags(int mask, BOOL on);
    BOOL IsFlagSet(int mask) const { return (Flags & mask) == mask; }
    void EnableAutoCreate() { SetFlags(WB_AUTOCREATE, TRUE); }
    void DisableAutoCreate() { SetFlags(WB_AUTOCREATE, FALSE); }
    void EnableTransfer() { SetFlags(WB_TRANSFER, TRUE); }
    void DisableTransfer() { SetFlags(WB_TRANSFER, FALSE); }
    void EnableKBHandler() { SetFlags(WB_KBHANDLER, TRUE); }
    // Data transfer between the window and a buffer (dialogs and controls
    // override it); 0 bytes by default.
    virtual WORD Transfer(void* buffer, WORD direction);
    // Creates every child object that has auto-create set; FALSE if one fails.
    BOOL CreateChildren();

protected:
    // The window's previous procedure, called by DefWndProc. For a window of
    // a class this object did not register (controls), it is the class's own.
    WNDPROC DefaultProc = nullptr;
    TApplication* Module = nullptr;
    int Flags = 0;

    // Takes over a window that exists (made from a dialog template, say):
    // subclasses it so that its messages reach this object.
    void AttachHandle(HWND hwnd);

private:
    friend LRESULT PdStdWndProc(HWND, UINT, WPARAM, LPARAM);
    void RemoveChild(TWindow* child);
    void DetachHandle();
    void Dispatch(TMessage& msg);
    void DispatchChild(TMessage& msg);
    bool deleteAfterDispatch_ = false;
    int dispatchDepth_ = 0;

public:
    // Deletes the object now, or once its message handling has returned
    // (ShutDownWindow runs inside the window's own WM_CLOSE).
    void DeleteSelf();
};

// Transfer directions.
constexpr WORD TF_GETDATA = 0;
constexpr WORD TF_SETDATA = 1;
constexpr WORD TF_SIZEDATA = 2;

// The window procedure of the program's window classes.
LRESULT PdStdWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
