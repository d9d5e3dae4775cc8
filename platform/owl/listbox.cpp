// TListBox and TComboBox: one set of operations over the LB_ and CB_
// messages.
#include "platform/owl/controls.h"

#include <cstring>
#include <string>

namespace {

// Writable arrays, because GetClassName returns a non-const LPSTR.
char listBoxClass[] = "LISTBOX";
char comboBoxClass[] = "COMBOBOX";

// Puts an empty string in place of null, so the control gets a pointer it can read.
LPARAM Text(LPCSTR s) { return reinterpret_cast<LPARAM>(s ? s : ""); }
// Goes through a signed LONG so that -1 arrives with its bits all set, whatever the width of
// WPARAM. The list messages give -1 a meaning of its own, such as the end of the list or no
// selection.
WPARAM Index(int i) { return static_cast<WPARAM>(static_cast<LONG>(i)); }

} // namespace

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TApplication* module)
    : TControl(parent, id, nullptr, x, y, w, h, module)
{
    // LBS_STANDARD includes sorting, so AddString puts a text in its alphabetical place, while
    // InsertString uses the given index without sorting.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_STANDARD;
}

TListBox::TListBox(TWindow* parent, int resourceId, TApplication* module) : TControl(parent, resourceId, module) {}

LPSTR TListBox::GetClassName() { return listBoxClass; }

// Translates an operation into the control's message number, so that the wrappers below need not
// name LB_ messages themselves. A new Op needs a case here and in TComboBox::MessageFor; without
// one it falls through to 0, which is WM_NULL and does nothing.
UINT TListBox::MessageFor(Op op) const
{
    switch (op) {
    case Op::Add: return LB_ADDSTRING;
    case Op::Insert: return LB_INSERTSTRING;
    case Op::Delete: return LB_DELETESTRING;
    case Op::Reset: return LB_RESETCONTENT;
    case Op::Count: return LB_GETCOUNT;
    case Op::Find: return LB_FINDSTRING;
    case Op::FindExact: return LB_FINDSTRINGEXACT;
    case Op::Text: return LB_GETTEXT;
    case Op::TextLen: return LB_GETTEXTLEN;
    case Op::SelectString: return LB_SELECTSTRING;
    case Op::GetCur: return LB_GETCURSEL;
    case Op::SetCur: return LB_SETCURSEL;
    case Op::GetData: return LB_GETITEMDATA;
    case Op::SetData: return LB_SETITEMDATA;
    }
    return 0;
}

// Returns the index the text landed at, or a negative value when the control reports an error or
// lack of space.
int TListBox::AddString(LPCSTR text) { return static_cast<int>(Send(MessageFor(Op::Add), 0, Text(text))); }
// An index of -1 appends the text.
int TListBox::InsertString(LPCSTR text, int index) { return static_cast<int>(Send(MessageFor(Op::Insert), Index(index), Text(text))); }
int TListBox::DeleteString(int index) { return static_cast<int>(Send(MessageFor(Op::Delete), Index(index))); }
void TListBox::ClearList() { Send(MessageFor(Op::Reset)); }
int TListBox::GetCount() { return static_cast<int>(Send(MessageFor(Op::Count))); }
// The search begins after searchIndex and wraps round to the top, so -1 looks from the first item.
// To find the next match, pass the index of the last one.
int TListBox::FindString(LPCSTR prefix, int searchIndex) { return static_cast<int>(Send(MessageFor(Op::Find), Index(searchIndex), Text(prefix))); }
int TListBox::FindExactString(LPCSTR text, int searchIndex) { return static_cast<int>(Send(MessageFor(Op::FindExact), Index(searchIndex), Text(text))); }
// The control copies the whole item with no limit, so the buffer needs room for
// GetStringLen(index) + 1 characters. GetSelString is the variant that takes a buffer size.
int TListBox::GetString(LPSTR text, int index) { return text ? static_cast<int>(Send(MessageFor(Op::Text), Index(index), reinterpret_cast<LPARAM>(text))) : -1; }
int TListBox::GetStringLen(int index) { return static_cast<int>(Send(MessageFor(Op::TextLen), Index(index))); }
int TListBox::SetSelString(LPCSTR prefix, int searchIndex) { return static_cast<int>(Send(MessageFor(Op::SelectString), Index(searchIndex), Text(prefix))); }
int TListBox::GetSelIndex() { return static_cast<int>(Send(MessageFor(Op::GetCur))); }
// An index of -1 clears the selection, and the control then answers -1 although nothing failed.
int TListBox::SetSelIndex(int index) { return static_cast<int>(Send(MessageFor(Op::SetCur), Index(index))); }
// An error comes back as 0xFFFFFFFF, which cannot be told apart from an item that stores that very
// value.
DWORD TListBox::GetItemData(int index) { return static_cast<DWORD>(Send(MessageFor(Op::GetData), Index(index))); }
int TListBox::SetItemData(int index, DWORD data) { return static_cast<int>(Send(MessageFor(Op::SetData), Index(index), static_cast<LPARAM>(data))); }

int TListBox::GetSelString(LPSTR text, int maxChars)
{
    if (!text || maxChars <= 0)
        return -1;
    // Set first, so the caller has an empty string on the failure returns below.
    text[0] = 0;
    int index = GetSelIndex();
    int length = index < 0 ? -1 : GetStringLen(index);
    if (length < 0)
        return -1;
    // LB_GETTEXT and CB_GETLBTEXT take no buffer size, so the item goes into a string of its full
    // length first, with one more character for the terminator, and is cut afterwards.
    std::string whole(static_cast<std::size_t>(length) + 1, '\0');
    GetString(whole.data(), index);
    // One place is kept for the terminator: with an item of 10 characters and maxChars 5, four are
    // copied, text[4] is set to 0 and 4 is returned.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), static_cast<std::size_t>(maxChars - 1));
    std::memcpy(text, whole.data(), n);
    text[n] = 0;
    return static_cast<int>(n);
}

// The multiple-selection calls from here on send LB_ messages directly and have no Op, so they are
// not meant for a combo box. A single-selection list box answers this one with -1.
int TListBox::GetSelCount() { return static_cast<int>(Send(LB_GETSELCOUNT)); }
int TListBox::GetSelIndexes(int* indexes, int maxCount)
{
    return indexes && maxCount > 0 ? static_cast<int>(Send(LB_GETSELITEMS, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(indexes))) : 0;
}
// Here the item index travels in LPARAM and the on/off state in WPARAM, the reverse of what the
// other calls might suggest. An index of -1 applies the state to the whole list.
int TListBox::SetSel(int index, BOOL select) { return static_cast<int>(Send(LB_SETSEL, select, index)); }

// ---- TComboBox ----

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, WORD textLen,
                     TApplication* module)
    : TListBox(parent, id, x, y, w, h, module), TextLen(textLen)
{
    // Replaces the list box style that the base constructor has just set; the caller's style adds
    // the kind of combo box, such as CBS_DROPDOWN.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | style;
}

TComboBox::TComboBox(TWindow* parent, int resourceId, WORD textLen, TApplication* module)
    : TListBox(parent, resourceId, module), TextLen(textLen)
{
}

LPSTR TComboBox::GetClassName() { return comboBoxClass; }

void TComboBox::SetupWindow()
{
    TListBox::SetupWindow();
    // TextLen counts the terminator but the control's limit does not: 41 allows 40 typed
    // characters. With 0 no limit is sent. The message needs a window, so it waits until set-up.
    if (TextLen > 0)
        Send(CB_LIMITTEXT, TextLen - 1u);
}

// The CB_ twin of TListBox::MessageFor, which lets a combo box answer the inherited list calls.
UINT TComboBox::MessageFor(Op op) const
{
    switch (op) {
    case Op::Add: return CB_ADDSTRING;
    case Op::Insert: return CB_INSERTSTRING;
    case Op::Delete: return CB_DELETESTRING;
    case Op::Reset: return CB_RESETCONTENT;
    case Op::Count: return CB_GETCOUNT;
    case Op::Find: return CB_FINDSTRING;
    case Op::FindExact: return CB_FINDSTRINGEXACT;
    case Op::Text: return CB_GETLBTEXT;
    case Op::TextLen: return CB_GETLBTEXTLEN;
    case Op::SelectString: return CB_SELECTSTRING;
    case Op::GetCur: return CB_GETCURSEL;
    case Op::SetCur: return CB_SETCURSEL;
    case Op::GetData: return CB_GETITEMDATA;
    case Op::SetData: return CB_SETITEMDATA;
    }
    return 0;
}

// Reads the edit field or the current choice, not a list item. The result is cut to maxChars - 1
// characters, and a bad buffer or a missing window gives 0.
int TComboBox::GetText(LPSTR text, int maxChars)
{
    if (!text || maxChars <= 0)
        return 0;
    text[0] = 0;
    return HWindow ? GetWindowText(HWindow, text, maxChars) : 0;
}

void TComboBox::SetText(LPCSTR text)
{
    if (HWindow)
        SetWindowText(HWindow, text ? text : "");
}

int TComboBox::GetTextLen() { return HWindow ? GetWindowTextLength(HWindow) : 0; }
void TComboBox::Clear() { SetText(""); }
void TComboBox::ShowList() { Send(CB_SHOWDROPDOWN, TRUE); }
void TComboBox::HideList() { Send(CB_SHOWDROPDOWN, FALSE); }
// Each end is cut to 16 bits, so -1 becomes 0xFFFF, which the control reads as -1: start 0 with
// end -1 selects the whole text.
void TComboBox::SetEditSel(int start, int end) { Send(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end))); }
