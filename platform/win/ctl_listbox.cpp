// The "LISTBOX" class over a QListWidget: single, multiple and extended
// selection, sorting, item data, and owner-drawn items.
#include "platform/win/control_internal.h"

#include "platform/win/dlgdir_internal.h"
#include "platform/win/list_items.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

namespace pdwin {

namespace {

// Each item carries its 32-bit item data under this role and, in LBS_OWNERDRAWVARIABLE boxes, its
// own height under the next.
constexpr int kDataRole = Qt::UserRole;
constexpr int kHeightRole = Qt::UserRole + 1;

bool IsOwnerDraw(DWORD style) { return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// An ordinary list always holds text; an owner-drawn one does so only with LBS_HASSTRINGS. Where
// this is false, the lParam of LB_ADDSTRING is the item data itself, not a pointer to a string.
bool HasStrings(DWORD style) { return !IsOwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool IsMultiple(DWORD style) { return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

class ListBox;

// Paints owner-drawn items by asking the owner with WM_DRAWITEM.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(HWND h, QObject* parent) : QStyledItemDelegate(parent), hwnd(h) {}
    // Each item is drawn into an image of its own with the origin at 0, 0, then copied to its
    // place in the list. The owner's coordinates therefore do not depend on scrolling.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QImage image(option.rect.size(), QImage::Format_RGB32);
        // An item without width or height gives a null image, and there is nothing to ask the
        // owner for.
        if (image.isNull())
            return;
        // A new QImage has undefined pixels, so the background must be filled before the owner
        // draws.
        image.fill(option.palette.color(QPalette::Base));
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_LISTBOX;
        item.itemID = static_cast<UINT>(index.row());
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0)
                         | ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0)
                         | ((option.state & QStyle::State_Enabled) ? 0 : ODS_DISABLED);
        item.rcItem = RECT{0, 0, image.width(), image.height()};
        // For a box without strings this is the value given when the item was added, which tells
        // the owner what to draw.
        item.itemData = static_cast<DWORD>(index.data(kDataRole).toULongLong());
        OwnerDraw(hwnd, image, item);
        painter->drawImage(option.rect.topLeft(), image);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Items with a measured height use it; the others share fixedHeight.
        QVariant h = index.data(kHeightRole);
        return QSize(option.rect.width(), h.isValid() ? h.toInt() : fixedHeight);
    }
    // Used until WM_CREATE asks the owner for the real height.
    int fixedHeight = 16;

private:
    HWND hwnd;
};

class ListBox : public QListWidget {
public:
    ListBox(HWND h, DWORD s, QWidget* parent) : QListWidget(parent), hwnd(h), style(s)
    {
        // LBS_EXTENDEDSEL is tested first and so wins if both styles are set.
        if (style & LBS_EXTENDEDSEL)
            setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (style & LBS_MULTIPLESEL)
            setSelectionMode(QAbstractItemView::MultiSelection);
        else
            setSelectionMode(QAbstractItemView::SingleSelection);
        setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
        setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With uniform sizes Qt measures one item and uses the result for all, which would be
        // wrong when each item has its own height.
        setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
        if (IsOwnerDraw(style)) {
            // setItemDelegate does not take ownership; the list deletes the delegate as its
            // parent.
            delegate = new OwnerDrawDelegate(hwnd, this);
            setItemDelegate(delegate);
        }
        connect(this, &QListWidget::itemSelectionChanged, this, [this] {
            // itemSelectionChanged also fires when the program changes the selection, so the flag
            // filters those out.
            if (!programmatic && (style & LBS_NOTIFY))
                Notify(hwnd, LBN_SELCHANGE);
        });
        connect(this, &QListWidget::itemDoubleClicked, this, [this] {
            if (style & LBS_NOTIFY)
                Notify(hwnd, LBN_DBLCLK);
        });
    }

    // Changes made by messages are the program's, not the user's, and
    // send no notification.
    template <typename F>
    auto Quietly(F f)
    {
        // Restoring the old value lets calls nest.
        bool was = programmatic;
        programmatic = true;
        // The result is kept in a variable, so f must return something; lambdas with nothing to
        // say return 0.
        auto r = f();
        programmatic = was;
        return r;
    }

    // Gives an empty string for a row that does not exist.
    QString TextAt(int i) const { return item(i) ? item(i)->text() : QString(); }

    // Builds the item completely before it enters the list, so the view never lays it out without
    // its data or height. at must lie between 0 and the item count; the callers see to that.
    LRESULT Insert(int at, LPARAM lParam)
    {
        auto* it = new QListWidgetItem;
        DWORD data = 0;
        if (HasStrings(style)) {
            it->setText(FromAnsi(reinterpret_cast<LPCSTR>(lParam)));
        } else {
            data = static_cast<DWORD>(lParam);
        }
        it->setData(kDataRole, static_cast<qulonglong>(data));
        // The owner is asked once for each item, with the row it is about to get. In a box with
        // strings the data passed is 0.
        if (style & LBS_OWNERDRAWVARIABLE)
            it->setData(kHeightRole, static_cast<int>(MeasureItem(hwnd, ODT_LISTBOX, static_cast<UINT>(at), data,
                                                                   static_cast<UINT>(fontMetrics().height()))));
        Quietly([&] {
            // From here on the list owns the item.
            insertItem(at, it);
            return 0;
        });
        return at;
    }

    HWND hwnd;
    DWORD style;
    bool programmatic = false;
    // Null unless the box is owner-drawn; the height messages use this as their test.
    OwnerDrawDelegate* delegate = nullptr;
};

QWidget* MakeListBox(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)
{
    auto* list = new ListBox(hwnd, cs.style, parent);
    list->setFocusPolicy((cs.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return list;
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* list = dynamic_cast<ListBox*>(PdWidgetFromHwnd(hwnd));
    if (!list)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (HandleFontMessage(list, msg, wParam, result))
        return result;
    // The number of items before the message takes effect.
    const int count = list->count();
    // Going through LONG turns 0xFFFFFFFF into -1 even with a 64-bit WPARAM.
    const auto index = static_cast<int>(static_cast<LONG>(wParam));
    auto valid = [&](int i) { return i >= 0 && i < count; };
    auto textAt = [list](int i) { return list->TextAt(i); };
    auto single = [&] { return !IsMultiple(list->style); };
    switch (msg) {
    case WM_CREATE:
        // With LBS_OWNERDRAWFIXED the owner is asked a single time, at creation, and the answer
        // holds for all items until LB_SETITEMHEIGHT changes it.
        if (list->delegate && (list->style & LBS_OWNERDRAWFIXED))
            list->delegate->fixedHeight = static_cast<int>(
                MeasureItem(hwnd, ODT_LISTBOX, 0, 0, static_cast<UINT>(list->fontMetrics().height())));
        break;
    case WM_SETFOCUS:
        Notify(hwnd, LBN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        Notify(hwnd, LBN_KILLFOCUS);
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
        int at = count;
        // Without strings there is no text to sort by, so such items go to the end even with
        // LBS_SORT.
        if ((list->style & LBS_SORT) && HasStrings(list->style))
            at = SortedInsertPosition(count, textAt, FromAnsi(reinterpret_cast<LPCSTR>(lParam)));
        return list->Insert(at, lParam);
    }
    case LB_INSERTSTRING:
        // -1 and count both append. LBS_SORT is not consulted, so the caller's position wins.
        if (index != -1 && !(index >= 0 && index <= count))
            return LB_ERR;
        return list->Insert(index == -1 ? count : index, lParam);
    case LB_DELETESTRING:
        if (!valid(index))
            return LB_ERR;
        list->Quietly([&] {
            // takeItem removes the item from the list and hands over its ownership, so it must be
            // deleted here.
            delete list->takeItem(index);
            return 0;
        });
        return list->count();
    case LB_RESETCONTENT:
        list->Quietly([&] {
            list->clear();
            return 0;
        });
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        // The current row can be unselected, so a single-selection box looks at the selection
        // itself. A multiple-selection box answers the current row instead, selected or not.
        if (single()) {
            auto sel = list->selectedItems();
            return sel.isEmpty() ? LB_ERR : list->row(sel.front());
        }
        return count ? list->currentRow() : LB_ERR;
    case LB_SETCURSEL:
        if (!single())
            return LB_ERR;
        list->Quietly([&] {
            // The old selection goes first. An index out of range, -1 included, thus leaves
            // nothing selected and answers LB_ERR.
            list->clearSelection();
            if (valid(index)) {
                list->setCurrentRow(index);
                // If the row was already current, setCurrentRow may change nothing after the
                // selection was cleared, so the item is selected explicitly.
                list->item(index)->setSelected(true);
                list->scrollToItem(list->item(index));
            }
            return 0;
        });
        return valid(index) ? index : LB_ERR;
    case LB_GETSEL: {
        if (!valid(index))
            return LB_ERR;
        return list->item(index)->isSelected() ? 1 : 0;
    }
    case LB_SETSEL: {
        // lParam: the item, or -1 for all of them.
        if (single())
            return LB_ERR;
        auto item = static_cast<int>(static_cast<LONG>(lParam));
        if (item != -1 && !valid(item))
            return LB_ERR;
        list->Quietly([&] {
            // wParam tells whether to select or unselect; items not addressed keep their state.
            for (int i = 0; i < count; ++i)
                if (item == -1 || i == item)
                    list->item(i)->setSelected(wParam != 0);
            return 0;
        });
        return 0;
    }
    case LB_SELITEMRANGE: {
        if (single())
            return LB_ERR;
        // Both ends are included and cut to the existing rows: 2 to 10 in a box of 5 items touches
        // rows 2, 3 and 4. A first above last touches nothing.
        int first = LOWORD(static_cast<DWORD>(lParam)), last = HIWORD(static_cast<DWORD>(lParam));
        list->Quietly([&] {
            for (int i = std::max(0, first); i <= std::min(last, count - 1); ++i)
                list->item(i)->setSelected(wParam != 0);
            return 0;
        });
        return 0;
    }
    case LB_GETSELCOUNT:
        if (single())
            return LB_ERR;
        return list->selectedItems().size();
    case LB_GETSELITEMS: {
        // wParam: room in the buffer at lParam (ints); the items in order.
        if (single())
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Stops when the buffer is full: with rows 1, 3 and 4 selected and room for 2, it writes 1
        // and 3 and answers 2. A null buffer answers 0.
        for (int i = 0; i < count && out && n < static_cast<int>(wParam); ++i)
            if (list->item(i)->isSelected())
                out[n++] = i;
        return n;
    }
    case LB_GETTEXT: {
        if (!valid(index) || !lParam)
            return LB_ERR;
        // Without strings the caller gets the four bytes of item data with no terminating zero,
        // and LB_GETTEXTLEN answers 4 to match.
        if (!HasStrings(list->style)) {
            DWORD data = static_cast<DWORD>(list->item(index)->data(kDataRole).toULongLong());
            std::memcpy(reinterpret_cast<void*>(lParam), &data, sizeof data);
            return sizeof data;
        }
        // As on Windows the buffer must hold LB_GETTEXTLEN + 1 bytes.
        std::string text = ToAnsi(list->TextAt(index));
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN:
        if (!valid(index))
            return LB_ERR;
        return HasStrings(list->style) ? static_cast<LRESULT>(ToAnsi(list->TextAt(index)).size()) : 4;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        if (!lParam)
            return LB_ERR;
        int found = -1;
        if (HasStrings(list->style)) {
            found = FindItem(count, textAt, index, FromAnsi(reinterpret_cast<LPCSTR>(lParam)), msg == LB_FINDSTRINGEXACT);
        } else {
            // Item data is compared as decimal text so that FindItem can serve here too. The match
            // must be exact, or 12 would also find 123.
            auto dataAt = [list](int i) { return QString::number(list->item(i)->data(kDataRole).toULongLong()); };
            found = FindItem(count, dataAt, index, QString::number(static_cast<DWORD>(lParam)), true);
        }
        if (found < 0)
            return LB_ERR;
        if (msg == LB_SELECTSTRING) {
            // Sent as messages so that the selection rules of LB_SETCURSEL and LB_SETSEL apply.
            // Single-selection boxes refuse LB_SETSEL and multiple-selection ones refuse
            // LB_SETCURSEL.
            if (single())
                SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            else
                SendMessage(hwnd, LB_SETSEL, TRUE, found);
        }
        return found;
    }
    case LB_GETITEMDATA:
        if (!valid(index))
            return LB_ERR;
        return static_cast<LRESULT>(list->item(index)->data(kDataRole).toULongLong());
    case LB_SETITEMDATA:
        if (!valid(index))
            return LB_ERR;
        // The cast to DWORD drops the sign extension of a 64-bit lParam.
        list->item(index)->setData(kDataRole, static_cast<qulonglong>(static_cast<DWORD>(lParam)));
        return 0;
    case LB_GETTOPINDEX: {
        // The item under a point just inside the upper left corner is the top one. An empty list
        // has none there and answers 0.
        QListWidgetItem* top = list->itemAt(2, 2);
        return top ? list->row(top) : 0;
    }
    case LB_SETTOPINDEX:
        if (!valid(index))
            return LB_ERR;
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_GETCARETINDEX:
        // With no current row the answer is 0, not LB_ERR.
        return list->currentRow() < 0 ? 0 : list->currentRow();
    case LB_SETCARETINDEX:
        if (!valid(index))
            return LB_ERR;
        list->Quietly([&] {
            // NoUpdate moves the caret and leaves the selection alone.
            list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
            return 0;
        });
        return 0;
    case LB_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!valid(index) || !r)
            return LB_ERR;
        // The rectangle is relative to the viewport, which lies inside the frame, so the offset is
        // added. QRect's right and bottom are the last pixels inside while RECT's lie one beyond,
        // hence the + 1. A 100 by 16 item at 0, 16 within a frame of 1 becomes {1, 17, 101, 33}.
        QRect q = list->visualItemRect(list->item(index));
        QPoint offset = list->viewport()->mapTo(list, QPoint(0, 0));
        *r = RECT{q.left() + offset.x(), q.top() + offset.y(), q.right() + 1 + offset.x(), q.bottom() + 1 + offset.y()};
        return 0;
    }
    case LB_SETITEMHEIGHT:
        if (list->delegate) {
            // 0 becomes 1 and 300 becomes 255.
            int height = std::clamp(static_cast<int>(LOWORD(static_cast<DWORD>(lParam))), 1, 255);
            if (list->style & LBS_OWNERDRAWVARIABLE) {
                if (!valid(index))
                    return LB_ERR;
                list->item(index)->setData(kHeightRole, height);
            } else {
                list->delegate->fixedHeight = height;
            }
            // The view cannot notice that fixedHeight changed, so it is told to lay out its items
            // again.
            list->doItemsLayout();
        }
        return 0;
    case LB_GETITEMHEIGHT:
        if (list->delegate) {
            // In a variable-height box an index out of range falls back to the shared height.
            if ((list->style & LBS_OWNERDRAWVARIABLE) && valid(index))
                return list->item(index)->data(kHeightRole).toInt();
            return list->delegate->fixedHeight;
        }
        return list->fontMetrics().height();
    case LB_DIR: {
        auto listing = ListDirectory(reinterpret_cast<LPCSTR>(lParam), static_cast<UINT>(wParam), false);
        if (!listing)
            return LB_ERR;
        LRESULT last = LB_ERR;
        // Each entry goes through LB_ADDSTRING, so LBS_SORT applies. The answer is the row given
        // to the last entry added, or LB_ERR if there were none.
        for (const std::string& entry : listing->entries)
            last = SendMessage(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        return last;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Pairs MakeListBox, which builds the widget, with ListBoxProc, which answers its messages.
void RegisterListBoxClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ListBoxProc;
    wc.lpszClassName = "LISTBOX";
    PdRegisterWidgetClass(wc, MakeListBox);
}

} // namespace pdwin
