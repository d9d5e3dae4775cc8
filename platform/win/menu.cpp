// Menus: records, the menu functions, the menu bar drawn in the frame, the
// system menu, and pop-up menus shown as Qt menus.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/win/gdi_internal.h"
#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// An item is either a command with an id or the holder of a pop-up; for a pop-up, id stays 0 and
// the handle in popup identifies it. Menus refer to each other by handle, so a pop-up destroyed
// elsewhere merely stops being found.
struct MenuItem {
    UINT flags = 0;   // MF_ state and kind bits
    UINT_PTR id = 0;  // command id
    HMENU popup = nullptr;
    std::string text;
};

struct MenuRecord {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Owns the records by handle value. A MenuRecord pointer is good until that menu is destroyed,
// which a window procedure may do during any SendMessage, so callers look the handle up again
// after sending.
std::map<std::uintptr_t, std::unique_ptr<MenuRecord>>& menus()
{
    static std::map<std::uintptr_t, std::unique_ptr<MenuRecord>> all;
    return all;
}

MenuRecord* menuOf(HMENU h)
{
    auto it = menus().find(reinterpret_cast<std::uintptr_t>(h));
    return it == menus().end() ? nullptr : it->second.get();
}

HMENU newMenu(bool popup)
{
    static std::uintptr_t next = 0x20000;
    // The first handle is 0x20004 and later ones follow in steps of 4. The counter does not go
    // back, so a stale handle is not found rather than naming a newer menu.
    next += 4;
    auto rec = std::make_unique<MenuRecord>();
    rec->popup = popup;
    menus().emplace(next, std::move(rec));
    return reinterpret_cast<HMENU>(next);
}

constexpr UINT stateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;

// The item an id or a position names: its menu and index. By command the
// search goes depth first through the pop-ups.
bool locate(HMENU menu, UINT item, UINT flags, HMENU* owner, std::size_t* index)
{
    MenuRecord* m = menuOf(menu);
    if (!m)
        return false;
    // A position counts separators too and refers to this menu alone; the pop-ups are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *owner = menu;
        *index = item;
        return true;
    }
    // The commands of this level are tried before any pop-up is entered, so an id used both here
    // and deeper down means the item here.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *owner = menu;
            *index = i;
            return true;
        }
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // A pop-up item has no id of its own, so a caller working by command can name it by its
        // menu handle instead.
        if (it.popup && reinterpret_cast<UINT_PTR>(it.popup) == item) {
            *owner = menu;
            *index = i;
            return true;
        }
        if (it.popup && locate(it.popup, item, flags, owner, index))
            return true;
    }
    return false;
}

MenuItem makeItem(UINT flags, UINT_PTR newItem, LPCSTR text)
{
    MenuItem item;
    // Only state and kind bits are stored. MF_BYPOSITION describes the call, not the item, and is
    // dropped here.
    item.flags = flags & (stateBits | MF_SEPARATOR | MF_POPUP | MF_BITMAP | MF_OWNERDRAW);
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(newItem);
        // A menu made with CreateMenu becomes a pop-up once it is attached to an item.
        if (MenuRecord* p = menuOf(item.popup))
            p->popup = true;
    } else {
        item.id = newItem;
    }
    // For bitmap and owner-drawn items the last argument need not point to a string, so it must
    // not be read as one.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        item.text = text;
    return item;
}

bool insertItem(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    MenuRecord* m = menuOf(menu);
    if (!m)
        return false;
    // Tested before anything changes, so a call with an unknown pop-up handle leaves the menu as
    // it was.
    if ((flags & MF_POPUP) && !menuOf(reinterpret_cast<HMENU>(newItem)))
        return false;
    MenuItem item = makeItem(flags, newItem, text);
    if (position == static_cast<UINT>(-1)) {
        m->items.push_back(item);
        return true;
    }
    HMENU owner = nullptr;
    std::size_t index = 0;
    // An id or position that is not found appends instead of failing: position 7 in a menu of 3
    // items puts the new item at index 3.
    if (!locate(menu, position, flags & MF_BYPOSITION, &owner, &index)) {
        m->items.push_back(item);
        return true;
    }
    MenuRecord* o = menuOf(owner);
    // A search by command may have ended in a nested pop-up, so the item goes into the menu that
    // locate reported, in front of the item found.
    o->items.insert(o->items.begin() + static_cast<std::ptrdiff_t>(index), item);
    return true;
}

bool removeItem(HMENU menu, UINT position, UINT flags, bool destroyPopup)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, position, flags & MF_BYPOSITION, &owner, &index))
        return false;
    MenuRecord* o = menuOf(owner);
    // The handle is saved because the erase destroys the item. DeleteMenu then has the pop-up
    // destroyed as well, while RemoveMenu leaves it alive for the program to use again.
    const HMENU popup = o->items[index].popup;
    o->items.erase(o->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (destroyPopup && popup)
        DestroyMenu(popup);
    return true;
}

// A backspace (or the resource compiler's \a) before an item's key name
// puts it flush right, as a tab does.
QString menuText(const std::string& text)
{
    QString q = PdAnsiToQString(text.c_str(), static_cast<int>(text.size()));
    q.replace(QChar('\b'), QChar('\t'));
    q.replace(QChar('\a'), QChar('\t'));
    return q;
}

// The text before a tab (the item's label) and after it (accelerator text).
QString labelOf(const std::string& text) { return menuText(text).section('\t', 0, 0); }

// barLayout measures with this font and PaintMenuBar draws with it; the two must stay the same or
// the labels no longer fit their rectangles.
QFont menuFont()
{
    QFont f;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

// Item rectangles of a menu bar drawn in `bar` (window coordinates).
std::vector<QRect> barLayout(const MenuRecord& m, const QRect& bar)
{
    const QFontMetrics fm(menuFont());
    std::vector<QRect> rects;
    int x = bar.left() + 4;
    // Painting, hit testing and pop-up placement all take their rectangles from here, so they
    // agree. With the bar's left edge at 4 and labels 30 and 50 wide, the items start at 8 and 54
    // and are 46 and 66 wide.
    for (const MenuItem& it : m.items) {
        QString label = labelOf(it.text);
        label.remove('&');
        const int w = fm.horizontalAdvance(label) + 16;
        // One row is left free at the bottom for the line PaintMenuBar draws under the bar.
        rects.emplace_back(x, bar.top(), w, bar.height() - 1);
        x += w;
    }
    return rects;
}

QRect barRectOf(const WindowRecord& r)
{
    const int f = FrameThickness(r);
    // WS_CAPTION consists of two bits, one of them the plain border, so both must be present to
    // count as a caption. With a frame of 4 and a caption of 20 the bar starts at row 23.
    const int top = (r.style & WS_CAPTION) == WS_CAPTION ? f + GetSystemMetrics(SM_CYCAPTION) - 1 : f;
    return QRect(f, top, r.rect.width() - 2 * f, MenuBarHeight(r));
}

// Builds a Qt menu showing an HMENU; WM_INITMENUPOPUP reaches `owner`
// before each pop-up opens and WM_MENUSELECT as items are hovered.
void fillQMenu(QMenu& qm, HMENU menu, HWND owner, bool systemMenu, UINT_PTR* chosen)
{
    // A nested menu is filled anew each time it opens, so the entries of the last opening have to
    // go first.
    qm.clear();
    MenuRecord* m = menuOf(menu);
    if (!m)
        return;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR) {
            qm.addSeparator();
            continue;
        }
        const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        if (it.popup) {
            QMenu* sub = qm.addMenu(menuText(it.text));
            sub->setEnabled(enabled);
            HMENU popup = it.popup;
            const WORD pos = static_cast<WORD>(i);
            // The nested menu stays empty until it is about to open. The owner gets
            // WM_INITMENUPOPUP first and may change items, and the filling afterwards shows the
            // result. The handle is captured rather than the record, so if the owner destroys the
            // menu, fillQMenu finds nothing and leaves it empty.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, owner, pos, systemMenu, chosen] {
                SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(pos, systemMenu ? 1 : 0));
                fillQMenu(*sub, popup, owner, systemMenu, chosen);
            });
            continue;
        }
        QAction* a = qm.addAction(menuText(it.text));
        a->setEnabled(enabled);
        if (it.flags & MF_CHECKED) {
            // Qt ignores setChecked on an action that is not checkable. Qt toggles the action on a
            // click, but that touches only this temporary action; MF_CHECKED in the record changes
            // through the menu functions.
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Copies for the handlers below: the item they came from may have moved or gone by the
        // time the user reaches the action.
        const UINT_PTR id = it.id;
        const UINT flags = it.flags;
        QObject::connect(a, &QAction::hovered, a, [owner, id, flags, menu, systemMenu] {
            SendMessage(owner, WM_MENUSELECT, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(flags | (systemMenu ? MF_SYSMENU : 0))),
                        reinterpret_cast<LPARAM>(menu));
        });
        // Writes into the caller's variable, which therefore has to live as long as the menu can
        // be used; runPopup keeps it across exec.
        QObject::connect(a, &QAction::triggered, a, [id, chosen] { *chosen = id; });
    }
}

// Left and Right in a menu bar's pop-up move to the neighbouring pop-up
// (Right only where the item under the cursor opens no pop-up of its own).
class BarNavigation : public QObject {
public:
    // Being a child of the menu, the filter is deleted together with it, which is why runPopup can
    // create it with new and keep no pointer.
    BarNavigation(QMenu& menu, int* step) : QObject(&menu), menu_(menu), step_(step) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        const QAction* active = menu_.activeAction();
        // Right on an item with a pop-up is passed on, so that Qt opens that pop-up. In the other
        // cases the key is swallowed, and step tells RunMenuBar to go on to the left (-1) or right
        // (1).
        if (key == Qt::Key_Left || (key == Qt::Key_Right && !(active && active->menu()))) {
            *step_ = key == Qt::Key_Left ? -1 : 1;
            menu_.close();
            return true;
        }
        return false;
    }

private:
    QMenu& menu_;
    int* step_;
};

// Runs a pop-up menu at a screen point; returns the chosen id or 0. With
// `step`, Left/Right close it and say which way to go.
UINT_PTR runPopup(HMENU popup, HWND owner, QPoint at, WORD position, bool systemMenu, int* step = nullptr)
{
    // Sent before the Qt menu is filled, so that changes the owner makes now are shown. The owner
    // may even destroy the menu, hence the lookup that follows.
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, systemMenu ? 1 : 0));
    if (!menuOf(popup))
        return 0;
    QMenu qm;
    UINT_PTR chosen = 0;
    fillQMenu(qm, popup, owner, systemMenu, &chosen);
    if (step)
        qm.installEventFilter(new BarNavigation(qm, step));
    qm.exec(at);
    // Flags of 0xFFFF with a null menu are the Windows signal that the menu has closed; it is sent
    // whether or not something was chosen.
    SendMessage(owner, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
    // Still 0 when the menu was dismissed, so an item whose id is 0 cannot be told from no choice.
    return chosen;
}

void updateSystemMenu(HWND hwnd, HMENU sys)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return;
    const bool min = (r->style & WS_MINIMIZE) != 0, max = (r->style & WS_MAXIMIZE) != 0;
    // An entry the program has removed from its system menu is passed over, since EnableMenuItem
    // changes nothing for an id it cannot find. For a maximized window with a sizing frame and
    // both boxes, Restore and Minimize are enabled while Move, Size and Maximize are greyed.
    auto set = [&](UINT id, bool on) { EnableMenuItem(sys, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    set(SC_RESTORE, min || max);
    set(SC_MOVE, !max);
    set(SC_SIZE, !min && !max && (r->style & WS_THICKFRAME));
    set(SC_MINIMIZE, !min && (r->style & WS_MINIMIZEBOX));
    set(SC_MAXIMIZE, !max && (r->style & WS_MAXIMIZEBOX));
    set(SC_CLOSE, !(r->cls->wc.style & CS_NOCLOSE));
}

HMENU standardSystemMenu()
{
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return m;
}

} // namespace

int MenuBarHeight(const WindowRecord& r)
{
    // The extra row holds the line under the bar. In a child window's record the menu field does
    // not count as a menu, so no bar is reserved there.
    return r.menu && !r.isChild() ? GetSystemMetrics(SM_CYMENU) + 1 : 0;
}

void PaintMenuBar(WindowRecord& r, QPainter& p, const QRect& bar)
{
    const auto textColor = [](int index) {
        const COLORREF c = GetSysColor(index);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    p.fillRect(bar, textColor(COLOR_MENU));
    p.setPen(textColor(COLOR_WINDOWFRAME));
    p.drawLine(bar.bottomLeft(), bar.bottomRight());
    MenuRecord* m = menuOf(r.menu);
    if (!m)
        return;
    p.setFont(menuFont());
    const std::vector<QRect> rects = barLayout(*m, bar);
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        const bool grayed = (it.flags & MF_GRAYED) != 0;
        const bool hilite = (it.flags & MF_HILITE) != 0;
        if (hilite)
            p.fillRect(rects[i], textColor(COLOR_HIGHLIGHT));
        // The highlight wins over greying: an item that is both gets the highlighted text colour,
        // as its background has been filled with the highlight.
        p.setPen(textColor(hilite ? COLOR_HIGHLIGHTTEXT : grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        // Qt draws the & mnemonic underlined with this flag.
        p.drawText(rects[i], Qt::AlignCenter | Qt::TextShowMnemonic, labelOf(it.text));
    }
}

HMENU MenuForHit(HWND hwnd, QPoint windowPos, int* position, QRect* itemRect)
{
    WindowRecord* r = Record(hwnd);
    MenuRecord* m = r ? menuOf(r->menu) : nullptr;
    if (!m)
        return nullptr;
    // windowPos counts from the window's outer corner, frame included, as barRectOf does; client
    // or screen coordinates have to be converted first.
    const std::vector<QRect> rects = barLayout(*m, barRectOf(*r));
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(windowPos)) {
            if (position)
                *position = static_cast<int>(i);
            if (itemRect)
                *itemRect = rects[i];
            return r->menu;
        }
    // The -1 marks a miss on an existing bar. For an unknown window or one without a menu the
    // function has returned earlier and position keeps its old value.
    if (position)
        *position = -1;
    return nullptr;
}

int MenuMnemonicPosition(HMENU menu, char letter)
{
    MenuRecord* m = menuOf(menu);
    if (!m)
        return -1;
    const QChar wanted = QChar::fromLatin1(letter).toLower();
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const QString label = labelOf(m->items[i].text);
        // Stopping one short of the end lets the loop read the character after each mark; a mark
        // at the very end is ignored.
        for (int k = 0; k + 1 < label.size(); ++k) {
            if (label[k] != '&')
                continue;
            // A doubled mark is a literal ampersand: in "Save && &Exit" the pair is skipped and
            // the mnemonic is E.
            if (label[k + 1] == '&') {
                ++k;
                continue;
            }
            if (label[k + 1].toLower() == wanted)
                return static_cast<int>(i);
            // Only the first single mark of a label counts; after a mismatch the search goes on
            // with the next item.
            break;
        }
    }
    return -1;
}

UINT_PTR runBarItem(HWND hwnd, HMENU bar, int pos, int* step);

void RunMenuBar(HWND hwnd, int pos)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !menuOf(r->menu) || (r->style & WS_DISABLED))
        return;
    HMENU bar = r->menu;
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // The program may have destroyed the window or the menu while handling WM_INITMENU, so both
    // are looked up again, and pos is checked against the items as they are now.
    r = Record(hwnd);
    MenuRecord* m = r ? menuOf(bar) : nullptr;
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size())
        return;
    const MenuItem first = m->items[static_cast<std::size_t>(pos)];
    if (first.flags & (MF_GRAYED | MF_DISABLED))
        return;
    if (!first.popup) {
        // A bar item without a pop-up acts as a command at once. It is posted, so the program
        // handles it after this function has returned.
        PostMessage(hwnd, WM_COMMAND, MAKELONG(static_cast<WORD>(first.id), 0), 0);
        return;
    }
    // One pop-up after another while the keyboard moves along the bar.
    for (int tries = 0; tries < 64; ++tries) {
        r = Record(hwnd);
        m = r ? menuOf(bar) : nullptr;
        if (!m || m->items.empty())
            return;
        int step = 0;
        const UINT_PTR chosen = runBarItem(hwnd, bar, pos, &step);
        if (chosen && Record(hwnd))
            PostMessage(hwnd, WM_COMMAND, MAKELONG(static_cast<WORD>(chosen), 0), 0);
        // No step means the pop-up was closed without Left or Right, which ends the run just as a
        // choice does.
        if (chosen || step == 0)
            return;
        if (!(m = menuOf(bar)) || m->items.empty())
            return;
        const int count = static_cast<int>(m->items.size());
        do {
            // Adding count keeps the left operand from going negative: from position 0 with step
            // -1 and 5 items, the result is 4. Items without a pop-up are skipped, and the shared
            // counter ends the search when none has one.
            pos = (pos + step + count) % count;
        } while (!m->items[static_cast<std::size_t>(pos)].popup && ++tries < 64);
    }
}

// Opens the pop-up of one bar item and returns the chosen id, or 0 with step telling whether an
// arrow key ended it. An item that is greyed or has no pop-up returns 0 and leaves step alone.
UINT_PTR runBarItem(HWND hwnd, HMENU bar, int pos, int* step)
{
    WindowRecord* r = Record(hwnd);
    MenuRecord* m = menuOf(bar);
    if (!r || !m || static_cast<std::size_t>(pos) >= m->items.size())
        return 0;
    // A copy, because the owner can change the item list while the pop-up is open.
    const MenuItem item = m->items[static_cast<std::size_t>(pos)];
    if (!item.popup || (item.flags & (MF_GRAYED | MF_DISABLED)))
        return 0;
    const std::vector<QRect> rects = barLayout(*m, barRectOf(*r));
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The rectangles are relative to the window, so its screen corner is added. For a window at
    // 100, 50 and an item at left 8 with its last row at 41, the pop-up opens at 108, 92.
    const QPoint at = QPoint(wr.left, wr.top) + rects[static_cast<std::size_t>(pos)].bottomLeft() + QPoint(0, 1);
    // The bar item stays highlighted while its pop-up is open.
    auto highlight = [&](bool on) {
        // Runs again after the pop-up has closed, when the menu, the item or the window may be
        // gone; each is therefore looked up afresh instead of using m and r.
        if (MenuRecord* bm = menuOf(bar); bm && static_cast<std::size_t>(pos) < bm->items.size()) {
            UINT& flags = bm->items[static_cast<std::size_t>(pos)].flags;
            flags = on ? (flags | MF_HILITE) : (flags & ~MF_HILITE);
        }
        if (Record(hwnd))
            SendMessage(hwnd, WM_NCPAINT, 1, 0);
    };
    highlight(true);
    const UINT_PTR chosen = runPopup(item.popup, hwnd, at, static_cast<WORD>(pos), false, step);
    highlight(false);
    return chosen;
}

void RunSystemMenu(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !(r->style & WS_SYSMENU))
        return;
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    // The standard greying comes before WM_INITMENU, so the program has the last word on the state
    // of its items.
    updateSystemMenu(hwnd, sys);
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(sys), 0);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    r = Record(hwnd);
    if (!r)
        return;
    const int f = FrameThickness(*r);
    // A minimized window gets the menu 120 pixels above its top edge; otherwise it opens below the
    // caption, at the height where a menu bar would start.
    const QPoint at = (r->style & WS_MINIMIZE) ? QPoint(wr.left, wr.top - 120)
                                               : QPoint(wr.left + f, wr.top + f + GetSystemMetrics(SM_CYCAPTION) - 1);
    const UINT_PTR chosen = runPopup(sys, hwnd, at, 0, true);
    if (chosen && Record(hwnd))
        PostMessage(hwnd, WM_SYSCOMMAND, chosen, 0);
}

} // namespace pdwin

using namespace pdwin;

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

BOOL DestroyMenu(HMENU menu)
{
    MenuRecord* m = menuOf(menu);
    if (!m)
        return FALSE;
    // Windows that use the menu are detached first, so none keeps a handle that no longer leads
    // anywhere. Child records are left out for menu, as that field is not a menu there.
    for (auto& [key, rec] : AllRecords()) {
        if (rec->menu == menu && !rec->isChild())
            rec->menu = nullptr;
        if (rec->systemMenu == menu)
            rec->systemMenu = nullptr;
    }
    // The handles are collected first because erasing the record frees its items. As the record is
    // gone before the pop-ups are destroyed, a pop-up that refers back to this menu finds nothing
    // and the recursion ends.
    std::vector<HMENU> popups;
    for (const MenuItem& it : m->items)
        if (it.popup)
            popups.push_back(it.popup);
    menus().erase(reinterpret_cast<std::uintptr_t>(menu));
    for (HMENU p : popups)
        DestroyMenu(p);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return menuOf(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    return insertItem(menu, static_cast<UINT>(-1), flags, newItem, text) ? TRUE : FALSE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    return insertItem(menu, position, flags, newItem, text) ? TRUE : FALSE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, position, flags & MF_BYPOSITION, &owner, &index))
        return FALSE;
    // Has to come before the item is overwritten, so that a refused call changes nothing.
    if ((flags & MF_POPUP) && !menuOf(reinterpret_cast<HMENU>(newItem)))
        return FALSE;
    MenuItem& item = menuOf(owner)->items[index];
    const HMENU oldPopup = item.popup;
    item = makeItem(flags, newItem, text);
    // The replaced pop-up has no item left here and is destroyed, unless the call passed the same
    // handle again, as when only the text changes.
    if (oldPopup && oldPopup != item.popup)
        DestroyMenu(oldPopup);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true) ? TRUE : FALSE; }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false) ? TRUE : FALSE; }

UINT EnableMenuItem(HMENU menu, UINT idItem, UINT enable)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, idItem, enable & MF_BYPOSITION, &owner, &index))
        return static_cast<UINT>(-1);
    MenuItem& item = menuOf(owner)->items[index];
    const UINT old = item.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so enabling an item clears whichever was set. The caller
    // gets the earlier bits back, or -1 if there is no such item.
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT idItem, UINT check)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, idItem, check & MF_BYPOSITION, &owner, &index))
        return static_cast<DWORD>(-1);
    MenuItem& item = menuOf(owner)->items[index];
    const DWORD old = item.flags & MF_CHECKED;
    item.flags = (item.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT idItem, UINT hilite)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, idItem, hilite & MF_BYPOSITION, &owner, &index))
        return FALSE;
    MenuItem& item = menuOf(owner)->items[index];
    item.flags = (item.flags & ~MF_HILITE) | (hilite & MF_HILITE);
    return TRUE;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, id, flags & MF_BYPOSITION, &owner, &index))
        return static_cast<UINT>(-1);
    const MenuItem& item = menuOf(owner)->items[index];
    UINT state = item.flags & (stateBits | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW);
    if (item.popup) {
        const MenuRecord* p = menuOf(item.popup);
        // For a pop-up the number of its items is put above the low byte: 5 items add 0x500. A
        // handle that is no longer known counts as 0 items.
        state |= MF_POPUP | (static_cast<UINT>(p ? p->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buf, int maxCount, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, id, flags & MF_BYPOSITION, &owner, &index))
        return 0;
    const std::string& text = menuOf(owner)->items[index].text;
    // Without a usable buffer the full length is returned, so a caller can ask for the size first
    // and add one for the terminator.
    if (!buf || maxCount <= 0)
        return static_cast<int>(text.size());
    // One byte is kept for the terminator: "&File" with maxCount 4 gives "&Fi" and returns 3.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

UINT GetMenuItemID(HMENU menu, int pos)
{
    MenuRecord* m = menuOf(menu);
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = m->items[static_cast<std::size_t>(pos)];
    if (item.popup)
        return static_cast<UINT>(-1);
    // A separator answers 0, whereas a pop-up or a position outside the menu answers -1.
    return (item.flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(item.id);
}

int GetMenuItemCount(HMENU menu)
{
    MenuRecord* m = menuOf(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

HMENU GetSubMenu(HMENU menu, int pos)
{
    MenuRecord* m = menuOf(menu);
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size())
        return nullptr;
    return m->items[static_cast<std::size_t>(pos)].popup;
}

HMENU GetMenu(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r && !r->isChild() ? r->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    WindowRecord* r = Record(hwnd);
    if (!r || r->isChild() || (menu && !menuOf(menu)))
        return FALSE;
    // A null menu takes the bar away. The previous menu is not destroyed, so it remains the
    // program's to reuse or destroy.
    r->menu = menu;
    DrawMenuBar(hwnd);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return nullptr;
    // Reverting throws away the window's copy with all changes and returns null; the next call
    // without revert builds a standard menu again.
    if (revert) {
        if (r->systemMenu)
            DestroyMenu(r->systemMenu);
        r->systemMenu = nullptr;
        return nullptr;
    }
    if (!r->systemMenu)
        r->systemMenu = standardSystemMenu();
    return r->systemMenu;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT)
{
    if (!menuOf(menu) || !Record(owner))
        return FALSE;
    // Aligning needs the width before the menu is shown, so a second Qt menu is filled just for
    // measuring. It is not opened, so it sends no messages. With width 120 and x 300, centring
    // gives 240 and right alignment 180.
    QMenu probe;
    UINT_PTR dummy = 0;
    fillQMenu(probe, menu, owner, false, &dummy);
    QPoint at(x, y);
    const int width = probe.sizeHint().width();
    if (flags & TPM_CENTERALIGN)
        at.rx() -= width / 2;
    else if (flags & TPM_RIGHTALIGN)
        at.rx() -= width;
    const UINT_PTR chosen = runPopup(menu, owner, at, 0, false);
    // With TPM_RETURNCMD the id is the result, 0 for no choice, and no WM_COMMAND is posted.
    // Without it the result is TRUE even if nothing was chosen.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && Record(owner))
        PostMessage(owner, WM_COMMAND, MAKELONG(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

namespace pdwin {
// Whether cmd is an item of the window's menu bar or system menu, and which:
// 1 menu bar, 2 system menu, 0 neither; `popup` gets the pop-up holding it.
int FindCommand(HWND hwnd, UINT cmd, HMENU* popup, UINT* state)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return 0;
    // The menu bar is searched first and wins if both hold the id. The system menu is read
    // straight from the record, so it takes part only once GetSystemMenu has created it.
    for (int which : {1, 2}) {
        HMENU root = which == 1 ? r->menu : r->systemMenu;
        HMENU owner = nullptr;
        std::size_t index = 0;
        // locate also matches a pop-up by its handle; such a match is no command and is rejected
        // here.
        if (root && locate(root, cmd, MF_BYCOMMAND, &owner, &index) && !menuOf(owner)->items[index].popup) {
            if (popup)
                *popup = owner;
            if (state)
                *state = menuOf(owner)->items[index].flags;
            return which;
        }
    }
    return 0;
}
} // namespace pdwin
