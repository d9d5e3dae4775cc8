/*
 * Binds window handles to TWindow objects and turns messages into calls on them. PdStdWndProc
 * finds the object in a handle map, or takes the one now being created, and its WndProc looks up a
 * handler in the response tables before falling back to the default procedure. Create registers a
 * class for the object or subclasses a window of an existing class, and either way SetupWindow
 * goes on to make the children. Parents own their children and their scroller. An object that asks
 * to be deleted while it handles a message lives until its outermost WndProc call ends.
 */
#include "platform/owl/window.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/owl/application.h"
#include "platform/owl/scroller.h"
#include "platform/win/resources.h"
#include "platform/win/scoped_depth.h"

namespace {

// Looked up on every message: hashed.
std::unordered_map<HWND, TWindow*>& objects()
{
    static std::unordered_map<HWND, TWindow*> all;
    return all;
}

// The object whose window CreateWindow is making now: its first messages
// arrive before CreateWindow has returned the handle.
TWindow*& creating()
{
    static TWindow* w = nullptr;
    return w;
}

char* copyText(LPCSTR s)
{
    if (!s)
        return nullptr;
    const std::size_t n = std::strlen(s);
    char* out = new char[n + 1];
    std::memcpy(out, s, n + 1);
    return out;
}

} // namespace

// Goes through a class's own entries before those of its base, so a derived class overrides a
// message just by listing it again. The pointer leads into the table and is good as long as the
// table lives.
const std::function<void(TWindow&, TMessage&)>* TResponseTable::Find(TResponseKind kind, UINT key) const
{
    for (const TResponseTable* t = this; t; t = t->base_)
        for (const TResponse& e : t->entries_)
            if (e.kind == kind && e.key == key)
                return &e.handler;
    return nullptr;
}

LRESULT PdStdWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TWindow* w = TWindow::FromHandle(hwnd);
    // Just an object that has no handle yet may be taken. Once it has one, messages of other
    // unknown windows must not be bound to it.
    if (!w && creating() && !creating()->HWindow) {
        w = creating();
        // Setting the handle here also tells Create that the window uses this procedure, so it
        // will not subclass it or run SetupWindow a second time.
        w->HWindow = hwnd;
        w->DefaultProc = DefWindowProc;
        objects()[hwnd] = w;
    }
    if (!w)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return w->WndProc(message, wParam, lParam);
}

TWindow::TWindow(TWindow* parent, LPCSTR title, TApplication* module)
    : Parent(parent), Title(copyText(title)), Module(module)
{
    // A child enters its parent's list, which makes the parent its owner, and is marked to be
    // created along with the parent.
    if (parent) {
        parent->ChildList.push_back(this);
        Attr.Style = WS_VISIBLE;
        EnableAutoCreate();
    } else {
        Attr.Style = WS_OVERLAPPEDWINDOW;
    }
    Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
}

TWindow::~TWindow()
{
    if (HWindow) {
        HWND h = HWindow;
        // Detached first, so that messages sent during DestroyWindow no longer reach an object
        // that is already being destroyed. The child objects are still alive at this point and can
        // let go of their own handles.
        DetachHandle();
        DestroyWindow(h);
    }
    // The children go all at once: none need take itself out of the list
    // (which costs the length of the list for each of thousands of icons).
    const std::vector<TWindow*> children = std::move(ChildList);
    ChildList.clear();
    for (TWindow* child : children) {
        // With no parent set, the child's destructor skips RemoveChild.
        child->Parent = nullptr;
        delete child;
    }
    delete Scroller;
    if (Parent)
        Parent->RemoveChild(this);
    // The application keeps plain pointers to this window, so they are cleared to avoid leaving
    // them dangling.
    if (TApplication* app = GetApplication(); app && app->MainWindow == this)
        app->MainWindow = nullptr;
    if (TApplication* app = GetApplication(); app && app->KBHandlerWnd == this)
        app->KBHandlerWnd = nullptr;
    delete[] Title;
}

void TWindow::RemoveChild(TWindow* child)
{
    ChildList.erase(std::remove(ChildList.begin(), ChildList.end(), child), ChildList.end());
}

void TWindow::DetachHandle()
{
    if (!HWindow)
        return;
    objects().erase(HWindow);
    // Puts back the procedure that AttachHandle replaced, but just when ours is still the current
    // one: if someone subclassed the window later, overwriting would cut them out. With
    // DefWindowProc as the default there was nothing replaced.
    if (DefaultProc && DefaultProc != DefWindowProc && IsWindow(HWindow) &&
        reinterpret_cast<WNDPROC>(GetWindowLong(HWindow, GWL_WNDPROC)) == PdStdWndProc)
        SetWindowLong(HWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DefaultProc));
    HWindow = nullptr;
}

void TWindow::AttachHandle(HWND hwnd)
{
    HWindow = hwnd;
    // Entered before the procedure is swapped, so a message that arrives through PdStdWndProc
    // already finds the object.
    objects()[hwnd] = this;
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLong(hwnd, GWL_WNDPROC));
    // The former procedure is kept as the default, so a control goes on working as it did. If the
    // window already runs PdStdWndProc, storing that as the default would make it call itself
    // without end, hence DefWindowProc.
    if (current != PdStdWndProc)
        DefaultProc = reinterpret_cast<WNDPROC>(SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PdStdWndProc)));
    else
        DefaultProc = DefWindowProc;
}

TWindow* TWindow::FromHandle(HWND hwnd)
{
    auto it = objects().find(hwnd);
    return it == objects().end() ? nullptr : it->second;
}

TApplication* TWindow::GetApplication() const { return Module ? Module : TApplication::Current(); }

LPSTR TWindow::GetClassName()
{
    static char name[] = "OWLWindow";
    return name;
}

void TWindow::GetWindowClass(WNDCLASS& wc)
{
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PdStdWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = GetApplication() ? GetApplication()->hInstance : nullptr;
    wc.hIcon = nullptr;
    wc.hCursor = PdStandardCursor(IDC_ARROW);
    // Windows expects a system colour used as a class brush to be its index plus one, so that
    // index 0 is not mistaken for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = GetClassName();
}

BOOL TWindow::Create()
{
    if (HWindow)
        return TRUE;
    HINSTANCE instance = GetApplication() ? GetApplication()->hInstance : nullptr;
    WNDCLASS wc;
    // A class is registered once and then shared by name, so GetWindowClass of the first object
    // created decides for later ones. Objects that need other class data must return another name
    // from GetClassName.
    if (!GetClassInfo(instance, GetClassName(), &wc)) {
        wc = WNDCLASS{};
        GetWindowClass(wc);
        if (!RegisterClass(&wc)) {
            Status = EM_INVALIDWINDOW;
            return FALSE;
        }
    }
    HMENU menu = nullptr;
    // For a child window this argument of CreateWindowEx carries the control id, not a menu.
    if (Attr.Style & WS_CHILD)
        menu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<WORD>(Attr.Id)));
    else if (Attr.Menu)
        menu = LoadMenu(instance, Attr.Menu);
    HWND parent = Parent ? Parent->HWindow : nullptr;
    // Creations nest: WM_CREATE runs SetupWindow, which creates the children before this call
    // returns. The outer object is therefore saved and put back.
    TWindow* outer = creating();
    creating() = this;
    HWND h = CreateWindowEx(Attr.ExStyle, GetClassName(), Title, Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H, parent,
                            menu, instance, Attr.Param);
    creating() = outer;
    if (!h) {
        // The handle may have been set by an early message before creation failed. A Status set on
        // the way, such as EM_INVALIDCHILD, is kept because it says more.
        HWindow = nullptr;
        if (Status == 0)
            Status = EM_INVALIDWINDOW;
        return FALSE;
    }
    if (!HWindow) {
        // A class this object did not register (a control): subclass it.
        AttachHandle(h);
        // WM_CREATE went by before the object was attached, so the set-up it would have started is
        // run by hand.
        SetupWindow();
    }
    return TRUE;
}

BOOL TWindow::CreateChildren()
{
    // Works on a copy, because creating a child may change ChildList. The first failure ends the
    // loop and leaves the later children without windows.
    for (TWindow* child : std::vector<TWindow*>(ChildList))
        if (child->IsFlagSet(WB_AUTOCREATE) && !child->HWindow && !child->Create()) {
            Status = EM_INVALIDCHILD;
            return FALSE;
        }
    return TRUE;
}

void TWindow::SetupWindow()
{
    CreateChildren();
    // The bars can be set up now that there is a handle; earlier calls without one did nothing.
    if (Scroller)
        Scroller->SetSBarRange();
}

void TWindow::Paint(HDC, PAINTSTRUCT&) {}

BOOL TWindow::CanClose()
{
    // Children without a window have no say, and the first refusal ends the questioning.
    for (TWindow* child : ChildList)
        if (child->HWindow && !child->CanClose())
            return FALSE;
    return TRUE;
}

void TWindow::CloseWindow()
{
    TApplication* app = GetApplication();
    const bool isMain = app && app->MainWindow == this;
    // For the main window the application is asked, since closing it ends the program.
    if (isMain ? app->CanClose() : CanClose())
        ShutDownWindow();
}

void TWindow::ShutDownWindow()
{
    Destroy();
    // The object may be gone after this, so a caller must not touch it once ShutDownWindow
    // returns.
    DeleteSelf();
}

void TWindow::Destroy()
{
    if (HWindow)
        DestroyWindow(HWindow);
}

void TWindow::DeleteSelf()
{
    // While a handler of this object is running, deleting it would pull it from under its own
    // code, so WndProc is left to do it when the last handler is finished.
    if (dispatchDepth_ > 0)
        deleteAfterDispatch_ = true;
    else
        delete this;
}

void TWindow::Show(int cmdShow)
{
    if (HWindow)
        ShowWindow(HWindow, cmdShow);
}

void TWindow::SetCaption(LPCSTR title)
{
    // Copied before the old title is freed, so passing the object's own Title works.
    char* copy = copyText(title);
    delete[] Title;
    Title = copy;
    if (HWindow)
        SetWindowText(HWindow, Title ? Title : "");
}

void TWindow::SetFlags(int mask, BOOL on)
{
    Flags = on ? (Flags | mask) : (Flags & ~mask);
}

WORD TWindow::Transfer(void*, WORD) { return 0; }

TWindow* TWindow::FirstThat(TCondFunc test, void* param)
{
    for (TWindow* child : std::vector<TWindow*>(ChildList))
        if (test(child, param))
            return child;
    return nullptr;
}

void TWindow::ForEach(TActionFunc action, void* param)
{
    // The copy lets the action add or remove children, but a child deleted before its turn would
    // still be visited, so an action may delete no child other than the one it is given.
    for (TWindow* child : std::vector<TWindow*>(ChildList))
        action(child, param);
}

TWindow* TWindow::ChildWithId(int id) const
{
    // The id is compared with Attr.Id and with the window's real id, so a child whose window
    // carries another id is found under either.
    for (TWindow* child : ChildList)
        if (child->Attr.Id == id || (child->HWindow && GetDlgCtrlID(child->HWindow) == id))
            return child;
    return nullptr;
}

const TResponseTable& TWindow::GetResponseTable() const
{
    // Built once and shared by the objects of the class. An override of a virtual handler needs no
    // new entry, because a pointer to a virtual member calls the override; TDialog's scroll
    // handlers are reached this way.
    static const TResponseTable table({
        OnMessage(WM_CREATE, &TWindow::WMCreate),
        OnMessage(WM_CLOSE, &TWindow::WMClose),
        OnMessage(WM_DESTROY, &TWindow::WMDestroy),
        OnMessage(WM_NCDESTROY, &TWindow::WMNCDestroy),
        OnMessage(WM_SIZE, &TWindow::WMSize),
        OnMessage(WM_MOVE, &TWindow::WMMove),
        OnMessage(WM_PAINT, &TWindow::WMPaint),
        OnMessage(WM_ACTIVATE, &TWindow::WMActivate),
        OnMessage(WM_QUERYENDSESSION, &TWindow::WMQueryEndSession),
        OnMessage(WM_HSCROLL, &TWindow::WMHScroll),
        OnMessage(WM_VSCROLL, &TWindow::WMVScroll),
        OnMessage(WM_LBUTTONDOWN, &TWindow::WMLButtonDown),
        OnMessage(WM_MOUSEMOVE, &TWindow::WMMouseMove),
        OnMessage(WM_LBUTTONUP, &TWindow::WMLButtonUp),
    });
    return table;
}

LRESULT TWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    TMessage msg(HWindow, message, wParam, lParam);
    {
        // Counts nested messages. A handler that closes the window gets WM_DESTROY inside its own
        // message, at depth 2, and DeleteSelf is then called at depth 1, so it merely sets the
        // flag. The inner block brings the count down before the test below.
        const PdScopedDepth dispatching(dispatchDepth_);
        Dispatch(msg);
    }
    const LRESULT result = msg.Result;
    // Just the outermost call deletes, and from here on nothing but the local result may be used.
    if (dispatchDepth_ == 0 && deleteAfterDispatch_)
        delete this;
    return result;
}

void TWindow::Dispatch(TMessage& msg)
{
    const TResponseTable& table = GetResponseTable();
    // WM_COMMAND is sorted by its source below and is not looked up as a Message entry, so
    // handlers for it must be registered by id or notification code.
    if (msg.Message != WM_COMMAND) {
        if (auto* h = table.Find(TResponseKind::Message, msg.Message))
            (*h)(*this, msg);
        else
            DefWndProc(msg);
        return;
    }
    const auto control = reinterpret_cast<HWND>(msg.LParam);
    const WORD id = LOWORD(static_cast<DWORD>(msg.WParam));
    // No control handle means a menu item or an accelerator key.
    if (!control) {
        if (auto* h = table.Find(TResponseKind::Command, id))
            (*h)(*this, msg);
        else
            DefCommandProc(msg);
        return;
    }
    TWindow* child = FromHandle(control);
    // A control that has an object is offered its own notification first, by code and on the child
    // itself; if it has no entry, DefNotificationProc hands it back to its parent by id.
    if (child && child != this) {
        const WORD code = HIWORD(static_cast<DWORD>(msg.WParam));
        if (auto* h = child->GetResponseTable().Find(TResponseKind::Notification, code))
            (*h)(*child, msg);
        else
            child->DefNotificationProc(msg);
        return;
    }
    // The control has no object, so its id in this window's table decides.
    DispatchChild(msg);
}

void TWindow::DispatchChild(TMessage& msg)
{
    const WORD id = LOWORD(static_cast<DWORD>(msg.WParam));
    if (auto* h = GetResponseTable().Find(TResponseKind::Child, id))
        (*h)(*this, msg);
    else
        DefChildProc(msg);
}

void TWindow::DefWndProc(TMessage& msg)
{
    if (!msg.Receiver)
        return;
    // A subclassed window's former procedure must be called through CallWindowProc. Receiver still
    // holds the handle even when HWindow has been cleared during the message.
    msg.Result = CallWindowProc(DefaultProc ? DefaultProc : DefWindowProc, msg.Receiver, msg.Message, msg.WParam,
                                msg.LParam);
}

void TWindow::DefChildProc(TMessage& msg) { DefWndProc(msg); }
void TWindow::DefCommandProc(TMessage& msg) { DefWndProc(msg); }

// A control's own object did not take its notification: its parent gets it
// by the control's id.
void TWindow::DefNotificationProc(TMessage& msg)
{
    if (Parent)
        Parent->DispatchChild(msg);
    else
        DefWndProc(msg);
}

void TWindow::WMCreate(TMessage& msg)
{
    SetupWindow();
    DefWndProc(msg);
}

void TWindow::WMClose(TMessage&) { CloseWindow(); }

void TWindow::WMDestroy(TMessage& msg)
{
    // Ends the application's message loop when its main window goes.
    if (TApplication* app = GetApplication(); app && app->MainWindow == this)
        PostQuitMessage(0);
    DefWndProc(msg);
}

void TWindow::WMNCDestroy(TMessage& msg)
{
    DefWndProc(msg);
    // WM_NCDESTROY is the last message a window gets. The default runs first because it still
    // needs the old procedure; then the map entry has to go, since the system may give the same
    // handle to a new window.
    DetachHandle();
}

namespace {

// The window's position as Attr keeps it: parent-client coordinates for a
// child, screen coordinates otherwise.
RECT attrRect(HWND hwnd, bool child)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (child) {
        POINT tl{r.left, r.top};
        POINT br{r.right, r.bottom};
        // With the parent's client area starting at screen position 100, 50, a child at 130, 70 is
        // recorded at 30, 20.
        ScreenToClient(GetParent(hwnd), &tl);
        ScreenToClient(GetParent(hwnd), &br);
        r = RECT{tl.x, tl.y, br.x, br.y};
    }
    return r;
}

} // namespace

void TWindow::WMSize(TMessage& msg)
{
    // A minimized window has no useful client area and would shrink the page step to 1.
    if (Scroller && msg.WParam != SIZE_MINIMIZED) {
        Scroller->SetPageSize();
        Scroller->SetSBarRange();
    }
    // Minimized and maximized sizes are passed over, so Attr keeps the normal size.
    if (HWindow && !IsIconic(HWindow) && !IsZoomed(HWindow)) {
        const RECT r = attrRect(HWindow, (Attr.Style & WS_CHILD) != 0);
        Attr.W = r.right - r.left;
        Attr.H = r.bottom - r.top;
    }
    DefWndProc(msg);
}

void TWindow::WMMove(TMessage& msg)
{
    if (HWindow && !IsIconic(HWindow) && !IsZoomed(HWindow)) {
        const RECT r = attrRect(HWindow, (Attr.Style & WS_CHILD) != 0);
        Attr.X = r.left;
        Attr.Y = r.top;
    }
    DefWndProc(msg);
}

// The scroller shifts the origin before Paint and restores it before EndPaint gives the device
// context back. The default procedure is not called, as BeginPaint already marks the area as
// painted.
void TWindow::WMPaint(TMessage&)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(HWindow, &ps);
    if (Scroller)
        Scroller->BeginView(dc, ps);
    Paint(dc, ps);
    if (Scroller)
        Scroller->EndView();
    EndPaint(HWindow, &ps);
}

void TWindow::WMActivate(TMessage& msg)
{
    if (IsFlagSet(WB_KBHANDLER))
        if (TApplication* app = GetApplication())
            app->SetKBHandler(LOWORD(static_cast<DWORD>(msg.WParam)) != WA_INACTIVE ? this : nullptr);
    DefWndProc(msg);
}

void TWindow::WMQueryEndSession(TMessage& msg)
{
    TApplication* app = GetApplication();
    // A nonzero result lets the session end, so a refusing CanClose holds it up.
    msg.Result = (app && app->MainWindow == this) ? app->CanClose() : CanClose();
}

void TWindow::WMHScroll(TMessage& msg)
{
    // LParam is 0 for the window's own bars and a handle for a scroll bar control. The thumb
    // position has just 16 bits here, which is why TScroller scales larger ranges.
    if (Scroller && msg.LParam == 0)
        Scroller->HScroll(LOWORD(static_cast<DWORD>(msg.WParam)), static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(msg.WParam))));
    else
        DefWndProc(msg);
}

void TWindow::WMVScroll(TMessage& msg)
{
    if (Scroller && msg.LParam == 0)
        Scroller->VScroll(LOWORD(static_cast<DWORD>(msg.WParam)), static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(msg.WParam))));
    else
        DefWndProc(msg);
}

void TWindow::WMLButtonDown(TMessage& msg)
{
    if (Scroller && Scroller->AutoMode)
        SetCapture(HWindow);
    DefWndProc(msg);
}

void TWindow::WMMouseMove(TMessage& msg)
{
    // Scrolls just while this window holds the capture, that is, during a drag that began in it.
    if (Scroller && Scroller->AutoMode && GetCapture() == HWindow)
        Scroller->AutoScroll();
    DefWndProc(msg);
}

void TWindow::WMLButtonUp(TMessage& msg)
{
    // Releases the capture just when it is this window's own, so another window's capture is left
    // alone.
    if (Scroller && Scroller->AutoMode && GetCapture() == HWindow)
        ReleaseCapture();
    DefWndProc(msg);
}
