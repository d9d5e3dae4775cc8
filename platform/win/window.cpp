// Window records: creation, destruction, relations, text and state.
#include <QApplication>
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/win/classic_look.h"
#include "platform/win/dialogs.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/winwidget.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

std::map<std::uintptr_t, std::unique_ptr<WindowRecord>>& records()
{
    static std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> all;
    return all;
}

// Record() is asked for on every message and for every window walked, so
// it finds handles in a table by number beside the ordered one (wndrecord.h).
HandleBlocks& blocks() { return gHandleBlocks; }

// The block and slot of a handle the platform may have made.
bool slotOf(std::uintptr_t key, std::size_t& block, std::size_t& slot)
{
    // Handles start at kFirstHandle and step by 2: kFirstHandle + 6 is number 3, and an odd
    // distance is no handle. The caller must check block against the table's size.
    if (key < kFirstHandle || (key - kFirstHandle) % 2 != 0)
        return false;
    const std::size_t number = (key - kFirstHandle) / 2;
    block = number / kHandleBlockSize;
    slot = number % kHandleBlockSize;
    return true;
}

// The table finds the record by number, the map owns it. slotOf's answer is not checked, so the
// key must come from nextHandle().
void addRecord(std::uintptr_t key, std::unique_ptr<WindowRecord> rec)
{
    std::size_t block = 0, slot = 0;
    slotOf(key, block, slot);
    auto& all = blocks();
    if (all.size() <= block)
        all.resize(block + 1);
    if (!all[block])
        all[block] = std::make_unique<HandleBlock>();
    all[block]->records[slot] = rec.get();
    ++all[block]->live;
    records().emplace(key, std::move(rec));
}

// The slot is cleared before the map entry goes, because erasing that entry deletes the record the
// slot points at.
void removeRecord(std::uintptr_t key)
{
    std::size_t block = 0, slot = 0;
    if (slotOf(key, block, slot) && block < blocks().size() && blocks()[block] &&
        blocks()[block]->records[slot]) {
        HandleBlock& b = *blocks()[block];
        b.records[slot] = nullptr;
        // The newest block still takes new windows.
        if (--b.live == 0 && block + 1 < blocks().size())
            blocks()[block].reset();
    }
    records().erase(key);
}

// Numbers are never used again, so an old handle cannot come to mean a newer window.
std::uintptr_t nextHandle()
{
    static std::uintptr_t next = kFirstHandle - 2;
    next += 2;
    return next;
}

// The desktop window: a record without widgets that stands for the screen.
HWND desktopHandle()
{
    // CreateWindowEx asks for the desktop first, so it takes the first handle. It is not in
    // TopLevelOrder(), so walks over the top-level windows do not meet it.
    static HWND desktop = [] {
        static WindowClass desktopClass;
        desktopClass.name = "#32769";
        desktopClass.wc.lpfnWndProc = DefWindowProc;
        desktopClass.builtIn = true;
        auto rec = std::make_unique<WindowRecord>();
        const std::uintptr_t key = nextHandle();
        rec->hwnd = reinterpret_cast<HWND>(key);
        rec->cls = &desktopClass;
        rec->proc = DefWindowProc;
        rec->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        rec->rect = QRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        rec->client = QRect(QPoint(0, 0), rec->rect.size());
        rec->visible = true;
        rec->creating = false;
        HWND h = rec->hwnd;
        addRecord(key, std::move(rec));
        return h;
    }();
    return desktop;
}

std::uintptr_t keyOf(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// Starts over after eight windows. With a caption of 20 and a frame of 4 the corners are 16, 40,
// 64 and so on up to 184, then 16 again.
QPoint cascadePosition()
{
    static int step = 0;
    const int offset = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const QPoint p(offset * (step % 8) + 16, offset * (step % 8) + 16);
    ++step;
    return p;
}

// Leaves the record itself alone, so that SetParent can use it to move a window. Links that name
// the window as focus child or last active popup are cleared along with the list entry.
void unlinkFromParent(WindowRecord& r)
{
    if (r.isChild()) {
        if (WindowRecord* p = Record(r.parent)) {
            auto& v = p->children.edit();
            v.erase(std::remove(v.begin(), v.end(), r.hwnd), v.end());
            if (p->focusChild == r.hwnd)
                p->focusChild = nullptr;
        }
    } else {
        auto& v = TopLevelOrder();
        v.erase(std::remove(v.begin(), v.end(), r.hwnd), v.end());
        for (auto& [key, other] : records())
            if (other->lastActivePopup == r.hwnd)
                other->lastActivePopup = nullptr;
    }
}

// WM_DESTROY goes from the top down, so a window gets it while its children still exist. The list
// is copied and each handle looked up again, since handlers may destroy windows.
void sendDestroy(HWND hwnd)
{
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if (WindowRecord* r = Record(hwnd))
        for (HWND child : std::vector<HWND>(r->children))
            if (Record(child) && !Record(child)->destroying) {
                // Marked first, so a DestroyWindow call on the child from a handler returns at
                // once.
                Record(child)->destroying = true;
                sendDestroy(child);
            }
}

// Works from the bottom up: children are gone before the window gets WM_NCDESTROY, and its own
// record goes last. Handlers may remove the record, so r is fetched again after the messages.
void ncDestroy(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return;
    for (HWND child : std::vector<HWND>(r->children))
        ncDestroy(child);
    // Children of a destroying window do not unlink themselves, so they are swept out here in one
    // pass.
    if ((r = Record(hwnd)))
        std::erase_if(r->children.edit(), [](HWND child) { return !Record(child); });
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    r = Record(hwnd);
    if (!r)
        return;
    ForgetWindow(hwnd);
    // Children of a window going away leave with its list, not one by one.
    WindowRecord* parent = r->isChild() ? Record(r->parent) : nullptr;
    if (parent && parent->destroying) {
        if (parent->focusChild == hwnd)
            parent->focusChild = nullptr;
    } else {
        unlinkFromParent(*r);
    }
    if (r->menu && !r->isChild())
        DestroyMenu(r->menu);
    if (r->systemMenu)
        DestroyMenu(r->systemMenu);
    QWidget* w = r->frame ? static_cast<QWidget*>(r->frame.data()) : r->widget.data();
    if (w) {
        // Deletion waits for the event loop, so the widget is hidden now. Under a parent being
        // destroyed it goes with the parent's Qt widget.
        w->hide();
        // Deleted later: the window may be destroyed from inside one of its
        // own widget's event handlers.
        if (!r->isChild() || !Record(r->parent) || !Record(r->parent)->destroying)
            w->deleteLater();
    }
    removeRecord(keyOf(hwnd));
}

} // namespace

// Walking the noted raises backwards puts the last raised child in front. With order A B C D and
// raises B, C, B the walk gives B, C; A and D follow, so the result is B C A D.
void ChildList::settle() const
{
    if (raised_.empty())
        return;
    // The latest raise of each child wins; children gone since are skipped.
    std::unordered_map<HWND, bool> found;
    std::vector<HWND> top;
    for (auto it = raised_.rbegin(); it != raised_.rend(); ++it)
        if (found.emplace(*it, false).second)
            top.push_back(*it);
    raised_.clear();
    std::vector<HWND> rest;
    rest.reserve(order_.size());
    for (HWND h : order_) {
        auto f = found.find(h);
        if (f == found.end())
            rest.push_back(h);
        else
            f->second = true;
    }
    std::erase_if(top, [&](HWND h) { return !found[h]; });
    top.insert(top.end(), rest.begin(), rest.end());
    order_ = std::move(top);
}

// Null for a light window, which is why Materialize and CreateWindowEx see to a light parent
// first.
QWidget* WindowRecord::childHost() const
{
    if (clientArea)
        return clientArea.data();
    if (frame)
        return frame.data();
    return widget.data();
}

// Gives a light window, one without widgets, a frame of its own. Light parents are done first, all
// the way up, because the new frame needs a host widget to sit in.
void Materialize(WindowRecord& r)
{
    if (!r.light)
        return;
    WindowRecord* p = Record(r.parent);
    if (p && p->light)
        Materialize(*p);
    r.light = false;
    r.frame = new FrameWidget(r.hwnd, p ? p->childHost() : nullptr, {});
    // r.rect counts from the parent's client area, so that area's corner is added to get window
    // coordinates: a child at 10, 10 in a client area at 4, 24 gives 14, 34.
    if (p)
        ShowImage(*p, r.rect.translated(p->client.topLeft()));
    RecalcFrame(r);
    ShowWidgetInSight(r);
}

QWidget* ShowingWidget(const WindowRecord& r)
{
    if (r.light)
        if (WindowRecord* p = Record(r.parent))
            return p->childHost();
    return r.widget ? r.widget.data() : r.childHost();
}

// Qt cannot tell light children apart, as they have no widget. Children are tried from the front,
// so the topmost wins; with no match, or outside the client area, the host itself is returned.
HWND LightChildAt(HWND host, QPoint screen)
{
    WindowRecord* r = Record(host);
    if (!r || r->children.empty())
        return host;
    const QPoint at = screen - ClientOriginOnScreen(*r);
    if (!QRect(QPoint(0, 0), r->client.size()).contains(at))
        return host;
    for (HWND child : r->children)
        if (WindowRecord* c = Record(child); c && c->light && c->visible && c->rect.contains(at))
            return child;
    return host;
}

QWidget* WindowRecord::outer() const
{
    if (frame)
        return frame.data();
    return widget.data();
}

HandleBlocks gHandleBlocks;

const std::map<std::uintptr_t, std::unique_ptr<WindowRecord>>& AllRecords() { return records(); }

// Front to back. Loops that call window code must walk a copy, since windows come and go under
// them.
std::vector<HWND>& TopLevelOrder()
{
    static std::vector<HWND> order;
    return order;
}

HWND TopLevelOf(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    while (r && r->isChild() && Record(r->parent))
        r = Record(r->parent);
    return r ? r->hwnd : nullptr;
}

// A child's rect is relative to its parent's client area, so the offsets add up. A top window at
// 100, 50 with client 4, 24 and a child at 10, 10 with client 1, 1 give 104, 74 plus 11, 11, which
// is 115, 85.
QPoint ClientOriginOnScreen(const WindowRecord& r)
{
    QPoint origin = r.rect.topLeft() + r.client.topLeft();
    if (r.isChild())
        if (WindowRecord* p = Record(r.parent))
            origin += ClientOriginOnScreen(*p);
    return origin;
}

} // namespace pdwin

using namespace pdwin;

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// The record is entered in the tables before the window gets its creation messages, so the window
// procedure can already use the handle. The factory and the handlers may destroy the window, so r
// may be used only while Record(hwnd) still finds it. A WM_NCCREATE answer of 0 or a WM_CREATE
// answer of -1 destroys the window and gives null.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    desktopHandle();
    PdUseClassicLook();
    WindowClass* cls = FindClass(className);
    if (!cls) {
        // The standard control classes exist before any dialog, as on Windows.
        PdRegisterStandardControls();
        cls = FindClass(className);
    }
    if (!cls)
        return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !Record(parent))
        return nullptr;
    if (parent == GetDesktopWindow())
        parent = nullptr;
    if (!child && parent && !Record(parent))
        return nullptr;

    auto rec = std::make_unique<WindowRecord>();
    const std::uintptr_t key = nextHandle();
    HWND hwnd = reinterpret_cast<HWND>(key);
    rec->hwnd = hwnd;
    rec->cls = cls;
    rec->proc = cls->wc.lpfnWndProc;
    rec->exStyle = exStyle;
    rec->instance = instance;
    rec->extra.assign(static_cast<std::size_t>(cls->wc.cbWndExtra), 0);
    // An overlapped window always has a caption.
    if (!child && !(style & WS_POPUP))
        style |= WS_CAPTION | WS_CLIPSIBLINGS;
    // The visible, minimized and maximized styles are held back from the record and carried out by
    // ShowWindow after the creation messages; the CREATESTRUCT still shows them.
    const bool showAtEnd = (style & WS_VISIBLE) != 0;
    rec->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    // Scroll bars of the style start shown, with Windows' default range.
    rec->vscroll = ScrollBarState{0, 100, 0, (style & WS_VSCROLL) != 0};
    rec->hscroll = ScrollBarState{0, 100, 0, (style & WS_HSCROLL) != 0};
    if (child) {
        rec->parent = parent;
        // A child's menu argument is its id number, not a menu to be destroyed with the window.
        rec->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu));
    } else {
        rec->owner = parent ? TopLevelOf(parent) : nullptr;
        rec->menu = menu;
    }

    if (!child && !(style & WS_POPUP)) {
        // A default x replaces y too, and a default width the height: an 800 by 600 screen gives
        // 600 by 450. Popups and children get 0 further down.
        if (x == CW_USEDEFAULT) {
            const QPoint p = cascadePosition();
            x = p.x();
            y = p.y();
        }
        if (width == CW_USEDEFAULT) {
            width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
            height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
        }
    }
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    rec->rect = BoundedWindowRect(x, y, width, height);
    rec->normalRect = rec->rect;

    WindowRecord& r = *rec;
    addRecord(key, std::move(rec));
    // A new child goes behind its siblings, a new top-level window in front of the others.
    if (child)
        Record(parent)->children.push_back(hwnd);
    else
        TopLevelOrder().insert(TopLevelOrder().begin(), hwnd);

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = r.rect.width();
    cs.cy = r.rect.height();
    cs.style = style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // A light parent has no widget for childHost() to give, so it gets one first.
    if (child && Record(parent)->light)
        Materialize(*Record(parent));
    QWidget* qtParent = child ? Record(parent)->childHost() : nullptr;
    if (cls->factory) {
        QWidget* w = cls->factory(hwnd, cs, qtParent);
        if (!w || !Record(hwnd)) {
            if (Record(hwnd)) {
                unlinkFromParent(r);
                removeRecord(key);
            }
            return nullptr;
        }
        r.widget = w;
        WatchWidgetWindow(hwnd, w);
    } else if (child && Record(parent)->frame) {
        // Stays without widgets until Materialize is called for it. Under a control's own widget
        // the child gets a frame at once, in the branch below.
        r.light = true;
    } else {
        Qt::WindowFlags flags;
        if (!child) {
            flags = Qt::Window | Qt::FramelessWindowHint;
            // With the owner's widget as Qt parent, Qt keeps the window above its owner.
            if (r.owner && Record(r.owner))
                qtParent = Record(r.owner)->outer();
        }
        r.frame = new FrameWidget(hwnd, qtParent, flags);
        // A child window without a frame of its own is one widget; the
        // client widget comes when a frame does (RecalcFrame).
        if (!child)
            r.clientArea = new ClientWidget(hwnd, r.frame);
    }
    if (!child) {
        const MINMAXINFO limits = QueryMinMaxInfo(r);
        if (!Record(hwnd))
            return nullptr;
        // Done before WM_NCCREATE, so the size the window procedure is told is already within the
        // limits.
        r.rect.setSize(WithinMaxTrack(limits, r.rect.size()));
        r.normalRect = r.rect;
        cs.cx = r.rect.width();
        cs.cy = r.rect.height();
        StartWindowService();
    }
    if (!Record(hwnd))
        return nullptr;
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!Record(hwnd))
        return nullptr;
    RecalcFrame(r);
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!Record(hwnd))
        return nullptr;
    r.creating = false;
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
        for (HWND p = parent; Record(p); p = Record(p)->isChild() ? Record(p)->parent : nullptr) {
            SendMessage(p, WM_PARENTNOTIFY, MAKELONG(WM_CREATE, static_cast<WORD>(r.id)),
                        reinterpret_cast<LPARAM>(hwnd));
            if (!Record(p) || (Record(p)->exStyle & WS_EX_NOPARENTNOTIFY))
                break;
        }
    if (!Record(hwnd))
        return nullptr;
    if (style & WS_DISABLED)
        r.style |= WS_DISABLED;
    if (r.widget)
        r.widget->setEnabled(!(r.style & WS_DISABLED));
    if (showAtEnd) {
        int cmd = SW_SHOW;
        if (style & WS_MINIMIZE)
            cmd = SW_SHOWMINIMIZED;
        else if (style & WS_MAXIMIZE)
            cmd = SW_SHOWMAXIMIZED;
        ShowWindow(hwnd, cmd);
    }
    return Record(hwnd) ? hwnd : nullptr;
}

// The order is owned windows, hiding, the parent's notice, WM_DESTROY down the tree, then
// WM_NCDESTROY and removal up the tree. The destroying flag comes first, so a second call from a
// handler returns TRUE without starting over.
BOOL DestroyWindow(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (!r || hwnd == GetDesktopWindow())
        return FALSE;
    if (r->destroying)
        return TRUE;
    r->destroying = true;
    if (!r->isChild()) {
        // Owned windows go first.
        for (HWND top : std::vector<HWND>(TopLevelOrder()))
            if (WindowRecord* o = Record(top); o && o->owner == hwnd)
                DestroyWindow(top);
    }
    if (!Record(hwnd))
        return TRUE;
    if (r->visible)
        ShowWindow(hwnd, SW_HIDE);
    if (r->isChild() && !(r->exStyle & WS_EX_NOPARENTNOTIFY) && Record(r->parent) &&
        !Record(r->parent)->destroying)
        SendMessage(r->parent, WM_PARENTNOTIFY, MAKELONG(WM_DESTROY, static_cast<WORD>(r->id)),
                    reinterpret_cast<LPARAM>(hwnd));
    sendDestroy(hwnd);
    ncDestroy(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return Record(hwnd) != nullptr || PdIsRemoteWindow(hwnd);
}

HWND GetDesktopWindow() { return desktopHandle(); }

HWND GetParent(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return nullptr;
    return r->isChild() ? r->parent : r->owner;
}

// Null stands for the desktop, which is refused as a parent. So are the child itself and its own
// descendants, which would close the parent chain into a loop. Returns the old parent, or null
// when refused.
HWND SetParent(HWND child, HWND newParent)
{
    WindowRecord* r = Record(child);
    if (!r || !r->isChild())
        return nullptr;
    if (!newParent)
        newParent = GetDesktopWindow();
    WindowRecord* p = Record(newParent);
    if (!p || newParent == child || IsChild(child, newParent) || newParent == GetDesktopWindow())
        return nullptr;
    HWND old = r->parent;
    if (r->light)
        if (WindowRecord* was = Record(old); was && was->visible)
            ShowImage(*was, r->rect.translated(was->client.topLeft()));
    unlinkFromParent(*r);
    r->parent = newParent;
    p->children.push_back(child);
    // A light window stays light only under a window with widgets.
    if (p->light)
        Materialize(*p);
    if (r->light && !p->frame) {
        r->light = false;
        r->frame = new FrameWidget(child, p->childHost(), {});
    }
    if (r->light && r->visible)
        ShowImage(*r, QRect(QPoint(0, 0), r->rect.size()));
    NotePaintPending(*r);
    NotePaintPendingBelow(*r);
    if (QWidget* w = r->outer()) {
        // Qt hides a widget when its parent changes, so the state is taken from the record and set
        // again after placing.
        const bool shown = r->visible;
        w->setParent(p->childHost());
        PlaceWidgets(*r);
        w->setVisible(shown);
        ShowWidgetInSight(*r);
    }
    return old;
}

// Lists run front to back, so GW_HWNDNEXT is the window behind and GW_HWNDPREV the one in front. A
// window in no list, such as the desktop, has neither.
HWND GetWindow(HWND hwnd, UINT cmd)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return nullptr;
    if (cmd == GW_CHILD)
        return r->children.empty() ? nullptr : r->children.front();
    if (cmd == GW_OWNER)
        return r->isChild() ? nullptr : r->owner;
    const std::vector<HWND>* siblings = &TopLevelOrder();
    if (r->isChild()) {
        WindowRecord* p = Record(r->parent);
        if (!p)
            return nullptr;
        siblings = &p->children.order();
    }
    if (siblings->empty())
        return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd || hwnd == GetDesktopWindow())
        return TopLevelOrder().empty() ? nullptr : TopLevelOrder().front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

BOOL IsChild(HWND parent, HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    while (r && r->isChild()) {
        if (r->parent == parent)
            return TRUE;
        r = Record(r->parent);
    }
    return FALSE;
}

namespace {

// Visits a child, then its descendants, then the next sibling. FALSE from proc ends the walk at
// all levels; handles that died during it are skipped.
BOOL enumChildren(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    WindowRecord* r = Record(parent);
    if (!r)
        return TRUE;
    for (HWND child : std::vector<HWND>(r->children)) {
        if (!Record(child))
            continue;
        if (!proc(child, lParam))
            return FALSE;
        if (!enumChildren(child, proc, lParam))
            return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    if (!parent || parent == GetDesktopWindow())
        return EnumWindows(proc, lParam);
    enumChildren(parent, proc, lParam);
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    for (HWND top : std::vector<HWND>(TopLevelOrder()))
        if (Record(top) && !proc(top, lParam))
            break;
    return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    return PdFindWindow(className, windowName, true);
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!Record(hwnd))
        return FALSE;
    return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowText(HWND hwnd, LPSTR buf, int maxCount)
{
    if (!buf || maxCount <= 0 || !Record(hwnd))
        return 0;
    // A procedure that does not answer WM_GETTEXT then leaves an empty string rather than old
    // bytes.
    buf[0] = '\0';
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND hwnd)
{
    if (!Record(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Every parent up to the first window that is not a child must be visible too.
BOOL IsWindowVisible(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    while (r) {
        if (!r->visible)
            return FALSE;
        if (!r->isChild())
            return TRUE;
        r = Record(r->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    if (!Record(hwnd) && PdIsRemoteWindow(hwnd))
        return PdForwardIsIconic(hwnd);
    WindowRecord* r = Record(hwnd);
    return r && (r->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r && (r->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call worked. Asking for the
// state it already has sends no WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return FALSE;
    const BOOL wasDisabled = (r->style & WS_DISABLED) ? TRUE : FALSE;
    if (static_cast<bool>(enable) == !wasDisabled)
        return wasDisabled;
    if (enable) {
        r->style &= ~WS_DISABLED;
    } else {
        r->style |= WS_DISABLED;
        if (GetFocus() == hwnd || IsChild(hwnd, GetFocus()))
            SetFocus(nullptr);
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    if (r->widget)
        r->widget->setEnabled(enable != 0);
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r && !(r->style & WS_DISABLED) ? TRUE : FALSE;
}

int GetDlgCtrlID(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r && r->isChild() ? r->id : 0;
}

// Looks at direct children only. When two share an id, the one nearer the front is found.
HWND GetDlgItem(HWND parent, int id)
{
    WindowRecord* p = Record(parent);
    if (!p)
        return nullptr;
    for (HWND child : p->children)
        if (WindowRecord* c = Record(child); c && c->id == id)
            return child;
    return nullptr;
}

// A light window gets its widgets here, since a caller needs a real one. With a client area that
// is the answer, not the frame.
QWidget* PdWidgetFromHwnd(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (r && r->light)
        Materialize(*r);
    return r ? r->childHost() : nullptr;
}

// Climbs to the nearest widget that belongs to a window, so an inner part of a control finds the
// control. Controls are searched for in all records, as only frame and client widgets carry a
// handle. Light windows cannot be found this way.
HWND PdHwndFromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* f = qobject_cast<const FrameWidget*>(w))
            return Record(f->hwnd()) ? f->hwnd() : nullptr;
        if (auto* c = qobject_cast<const ClientWidget*>(w))
            return Record(c->hwnd()) ? c->hwnd() : nullptr;
        for (auto& [key, rec] : records())
            if (rec->widget == w)
                return rec->hwnd;
    }
    return nullptr;
}

// The id goes into the low word, cut to 16 bits, and the code into the high word: id 100 with code
// 1 gives 0x00010064. Without a parent the answer is 0.
LRESULT PdNotifyParent(HWND control, WORD code)
{
    WindowRecord* r = Record(control);
    if (!r || !r->isChild() || !Record(r->parent))
        return 0;
    return SendMessage(r->parent, WM_COMMAND, MAKELONG(static_cast<WORD>(r->id), code),
                       reinterpret_cast<LPARAM>(control));
}
