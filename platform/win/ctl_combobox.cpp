// The "COMBOBOX" class over a QComboBox: an edit with a list always shown
// (CBS_SIMPLE) or dropped down (CBS_DROPDOWN), or a list alone that drops
// down (CBS_DROPDOWNLIST); sorted with CBS_SORT.
#include "platform/win/control_internal.h"

#include "platform/win/dlgdir_internal.h"
#include "platform/win/list_items.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <cstring>

namespace pdwin {

namespace {

// This is also the role in which QComboBox::insertItem stores its user data argument, so a new
// item starts with the 0 passed there and CB_GETITEMDATA finds it.
constexpr int kDataRole = Qt::UserRole;

// Turns the user's actions into CBN_ notifications. Changes made by messages run inside Quietly,
// which raises programmatic for their duration.
class ComboBox : public QComboBox {
public:
    ComboBox(HWND h, DWORD s, QWidget* parent) : QComboBox(parent), hwnd(h), style(s)
    {
        // The type is a number in the two low bits: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
        // CBS_DROPDOWNLIST 3. It has to be compared as a whole, since 3 contains both of the
        // others.
        bool editable = (style & 0x3) != CBS_DROPDOWNLIST;
        setEditable(editable);
        // Without this, pressing Enter in the edit would add the typed text to the list.
        setInsertPolicy(QComboBox::NoInsert);
        setMaxVisibleItems(10);
        if (editable) {
            lineEdit()->setMaxLength(30000);
            // textEdited is emitted for the user's typing but not for setEditText, so no test of
            // programmatic is needed here.
            connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
                Notify(hwnd, CBN_EDITUPDATE);
                Notify(hwnd, CBN_EDITCHANGE);
            });
        }
        // activated reports a choice by the user, even of the item already current. By then
        // currentIndex is updated, so an owner that sends CB_GETCURSEL from the handler gets the
        // new row.
        connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
            if (!programmatic) {
                Notify(hwnd, CBN_SELCHANGE);
                Notify(hwnd, CBN_SELENDOK);
            }
        });
    }

    void showPopup() override
    {
        // Sent before the list opens, so an owner that fills the box on CBN_DROPDOWN has its items
        // in place when the popup appears.
        Notify(hwnd, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // The list is closed first, so CB_GETDROPPEDSTATE no longer reports it open when the owner
        // handles CBN_CLOSEUP.
        QComboBox::hidePopup();
        Notify(hwnd, CBN_CLOSEUP);
    }

    template <typename F>
    void Quietly(F f)
    {
        // The old value is restored rather than set to false, so a nested call does not end the
        // quiet period of the outer one.
        bool was = programmatic;
        programmatic = true;
        f();
        programmatic = was;
    }

    QString TextAt(int i) const { return itemText(i); }

    HWND hwnd;
    // The style at creation; the type and sort tests below use this copy, not the window's current
    // style.
    DWORD style;
    bool programmatic = false;
};

// CBS_SIMPLE: the edit on top and its list always shown below it, over
// the same items.
class SimpleComboBox : public QWidget {
public:
    SimpleComboBox(HWND hwnd, DWORD style, QWidget* parent) : QWidget(parent)
    {
        combo = new ComboBox(hwnd, style, this);
        list = new QListView(this);
        // Both views share the combo's model, so an item inserted or removed through the combo
        // shows in the list without further work. The combo must exist first.
        list->setModel(combo->model());
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusProxy(combo);
        // Keeps the list's highlight in step when a message changes the selection. Row -1 gives an
        // invalid index, which means no current item.
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), list,
                [this](int row) { list->setCurrentIndex(combo->model()->index(row, 0)); });
        connect(list, &QListView::clicked, this, [this, hwnd](const QModelIndex& index) {
            // The row is set before the owner is told. setCurrentIndex does not emit activated, so
            // the notification has to be sent from here and cannot arrive twice.
            combo->setCurrentIndex(index.row());
            Notify(hwnd, CBN_SELCHANGE);
        });
        connect(list, &QListView::doubleClicked, this, [this, hwnd](const QModelIndex& index) {
            combo->setCurrentIndex(index.row());
            Notify(hwnd, CBN_DBLCLK);
        });
    }
    ComboBox* combo;
    QListView* list;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The edit keeps its natural height and the list takes the rest: in a box 100 high with an
        // edit of 24, the list starts at 24 and is 76 high. A box lower than its edit gives the
        // list height 0 rather than a negative one.
        int editHeight = combo->sizeHint().height();
        combo->setGeometry(0, 0, width(), editHeight);
        list->setGeometry(0, editHeight, width(), std::max(0, height() - editHeight));
    }
};

// For CBS_SIMPLE the window's widget is the container, so the real combo is taken from inside it.
// Any other widget, or none, gives null.
ComboBox* ComboOf(QWidget* w)
{
    if (auto* simple = dynamic_cast<SimpleComboBox*>(w))
        return simple->combo;
    return dynamic_cast<ComboBox*>(w);
}

QWidget* MakeComboBox(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)
{
    QWidget* widget;
    ComboBox* combo;
    if ((cs.style & 0x3) == CBS_SIMPLE) {
        auto* simple = new SimpleComboBox(hwnd, cs.style, parent);
        widget = simple;
        combo = simple->combo;
    } else {
        combo = new ComboBox(hwnd, cs.style, parent);
        widget = combo;
    }
    widget->setFocusPolicy((cs.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // A new box starts with nothing selected.
    combo->setCurrentIndex(-1);
    return widget;
}

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // All messages work on the inner combo, whichever type of box this is; only the font message
    // goes to the outer widget.
    auto* combo = ComboOf(PdWidgetFromHwnd(hwnd));
    if (!combo)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (HandleFontMessage(PdWidgetFromHwnd(hwnd), msg, wParam, result))
        return result;
    // Taken before the message is handled, so code that removes items must ask the combo again.
    const int count = combo->count();
    // Going through LONG makes 0xFFFFFFFF come out as -1 even where WPARAM is 64 bits wide.
    const auto index = static_cast<int>(static_cast<LONG>(wParam));
    auto valid = [&](int i) { return i >= 0 && i < count; };
    auto textAt = [combo](int i) { return combo->TextAt(i); };
    // Inserts with item data 0 and puts the selection and the edit text back. Both are saved
    // first, because Qt may select the first item put into an empty box, and changing the index
    // overwrites what was typed.
    auto insert = [&](int at, LPCSTR text) {
        combo->Quietly([&] {
            int current = combo->currentIndex();
            QString edit = combo->isEditable() ? combo->currentText() : QString();
            combo->insertItem(at, FromAnsi(text), static_cast<qulonglong>(0));
            // Adding items never changes what the box shows.
            combo->setCurrentIndex(current >= at && current >= 0 ? current + 1 : current);
            if (combo->isEditable())
                combo->setEditText(edit);
        });
        return static_cast<LRESULT>(at);
    };
    switch (msg) {
    case WM_CREATE:
        // The template's height includes the dropped list; the box itself
        // is as high as its edit.
        if ((combo->style & 0x3) != CBS_SIMPLE) {
            RECT r;
            GetWindowRect(hwnd, &r);
            // Screen coordinates are only used for the width; SWP_NOMOVE makes the two zeros for
            // the position irrelevant.
            SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, combo->sizeHint().height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_SETFOCUS:
        Notify(hwnd, CBN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        Notify(hwnd, CBN_KILLFOCUS);
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (combo->isEditable() ? DLGC_HASSETSEL : 0);
    case WM_SETTEXT:
        if (combo->isEditable()) {
            combo->Quietly([&] { combo->setEditText(FromAnsi(reinterpret_cast<LPCSTR>(lParam))); });
        } else {
            // A box without an edit can only show one of its items, so the text must match one in
            // full. Without a match the message fails before DefWindowProc sees it.
            int found = FindItem(count, textAt, -1, FromAnsi(reinterpret_cast<LPCSTR>(lParam)), true);
            if (found < 0)
                return CB_ERR;
            combo->Quietly([&] { combo->setCurrentIndex(found); });
        }
        DefWindowProc(hwnd, msg, wParam, lParam);
        return TRUE;
    case WM_GETTEXT:
        return CopyOut(ToAnsi(combo->currentText()), wParam, lParam);
    case WM_GETTEXTLENGTH:
        // Counts bytes after conversion, as WM_GETTEXT delivers them; in a multi-byte code page
        // this can exceed the number of characters.
        return static_cast<LRESULT>(ToAnsi(combo->currentText()).size());
    case CB_ADDSTRING: {
        int at = count;
        if (combo->style & CBS_SORT)
            at = SortedInsertPosition(count, textAt, FromAnsi(reinterpret_cast<LPCSTR>(lParam)));
        return insert(at, reinterpret_cast<LPCSTR>(lParam));
    }
    case CB_INSERTSTRING:
        // -1 appends, and so does an index equal to count. CBS_SORT is not consulted here: the
        // caller's position wins.
        if (index != -1 && !(index >= 0 && index <= count))
            return CB_ERR;
        return insert(index == -1 ? count : index, reinterpret_cast<LPCSTR>(lParam));
    case CB_DELETESTRING:
        if (!valid(index))
            return CB_ERR;
        combo->Quietly([&] { combo->removeItem(index); });
        // The number of items left, hence not the count taken above.
        return combo->count();
    case CB_RESETCONTENT:
        combo->Quietly([&] {
            combo->clear();
            combo->setCurrentIndex(-1);
        });
        return CB_OKAY;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_SETCURSEL:
        combo->Quietly([&] {
            combo->setCurrentIndex(valid(index) ? index : -1);
            // If the index was already -1, setCurrentIndex changes nothing and typed text would
            // stay, so the edit is emptied separately.
            if (!valid(index) && combo->isEditable())
                combo->setEditText(QString());
        });
        // Clearing the selection with -1 also answers CB_ERR, although it did what was asked.
        return valid(index) ? index : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid(index) || !lParam)
            return CB_ERR;
        // As on Windows the buffer must hold CB_GETLBTEXTLEN + 1 bytes.
        std::string text = ToAnsi(combo->TextAt(index));
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
        return valid(index) ? static_cast<LRESULT>(ToAnsi(combo->TextAt(index)).size()) : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        if (!lParam)
            return CB_ERR;
        // Only CB_FINDSTRINGEXACT asks for a full match, so CB_SELECTSTRING finds the same item as
        // CB_FINDSTRING and then selects it.
        int found = FindItem(count, textAt, index, FromAnsi(reinterpret_cast<LPCSTR>(lParam)), msg == CB_FINDSTRINGEXACT);
        if (found < 0)
            return CB_ERR;
        if (msg == CB_SELECTSTRING)
            combo->Quietly([&] { combo->setCurrentIndex(found); });
        return found;
    }
    case CB_GETITEMDATA:
        return valid(index) ? static_cast<LRESULT>(combo->itemData(index, kDataRole).toULongLong()) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid(index))
            return CB_ERR;
        // The cast to DWORD drops the sign extension of a 64-bit lParam: -1 is stored as
        // 4294967295.
        combo->setItemData(index, static_cast<qulonglong>(static_cast<DWORD>(lParam)), kDataRole);
        return CB_OKAY;
    case CB_LIMITTEXT:
        if (!combo->isEditable())
            return CB_ERR;
        // 0 means the largest limit, 100 stays 100 and 50000 becomes 30000. The minimum is taken
        // before the cast, so a huge wParam cannot turn negative. QLineEdit cuts text that is
        // already longer.
        combo->lineEdit()->setMaxLength(wParam == 0 ? 30000 : static_cast<int>(std::min<WPARAM>(wParam, 30000)));
        return TRUE;
    case CB_GETEDITSEL: {
        if (!combo->isEditable())
            return CB_ERR;
        QLineEdit* e = combo->lineEdit();
        // selectionStart() is -1 without a selection, so the caret is reported as both start and
        // end. With "ell" selected in "hello" the answer is start 1, end 4.
        int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int end = start + static_cast<int>(e->selectedText().size());
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
    }
    case CB_SETEDITSEL: {
        if (!combo->isEditable())
            return CB_ERR;
        QLineEdit* e = combo->lineEdit();
        int length = static_cast<int>(e->text().size());
        // Read as signed, so 0xFFFF becomes -1 and removes the selection.
        auto start = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        WORD endWord = HIWORD(static_cast<DWORD>(lParam));
        // An end of 0x7FFF or more means the end of the text: start 2 and end 0xFFFF in a text of
        // 5 characters select 3 characters from position 2.
        int end = endWord >= 0x7FFF ? length : std::min<int>(endWord, length);
        if (start < 0)
            e->deselect();
        else
            e->setSelection(std::min<int>(start, length), end - std::min<int>(start, length));
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            combo->showPopup();
        else
            combo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo->view() && combo->view()->isVisible() ? TRUE : FALSE;
    case CB_DIR: {
        auto listing = ListDirectory(reinterpret_cast<LPCSTR>(lParam), static_cast<UINT>(wParam), false);
        if (!listing)
            return CB_ERR;
        LRESULT last = CB_ERR;
        // Each entry goes through CB_ADDSTRING, so CBS_SORT applies. The answer is the position
        // given to the last entry added, or CB_ERR if the listing was empty.
        for (const std::string& entry : listing->entries)
            last = SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        return last;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Pairs MakeComboBox, which builds the widget, with ComboBoxProc, which answers its messages.
void RegisterComboBoxClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ComboBoxProc;
    wc.lpszClassName = "COMBOBOX";
    PdRegisterWidgetClass(wc, MakeComboBox);
}

} // namespace pdwin
