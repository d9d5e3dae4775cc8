// TControl and the button, static and edit control classes.
#include "platform/owl/controls.h"

#include <algorithm>
#include <string>

namespace {

// Writable arrays, because GetClassName returns a non-const LPSTR.
char buttonClass[] = "BUTTON";
char staticClass[] = "STATIC";
char editClass[] = "EDIT";

} // namespace

TControl::TControl(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, TApplication* module)
    : TWindow(parent, title, module)
{
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    // A default for plain controls; the derived constructors below adjust or replace it, and their
    // bodies run after this one.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
}

TControl::TControl(TWindow* parent, int resourceId, TApplication* module) : TWindow(parent, nullptr, module)
{
    Attr.Id = resourceId;
    // Create reads this flag to look up the dialog's existing control instead of making a window,
    // so no position or style is set here.
    SetFlags(WB_FROMRESOURCE, TRUE);
}

BOOL TControl::Create()
{
    if (HWindow)
        return TRUE;
    if (!IsFlagSet(WB_FROMRESOURCE))
        return TWindow::Create();
    // The parent's window must exist by now. A missing parent window and an id not found in it
    // both end in EM_INVALIDCHILD.
    HWND h = Parent && Parent->HWindow ? GetDlgItem(Parent->HWindow, Attr.Id) : nullptr;
    if (!h) {
        Status = EM_INVALIDCHILD;
        return FALSE;
    }
    // The handle is attached before SetupWindow because overrides such as TEdit's send messages to
    // the control, and Send drops them while HWindow is null.
    AttachHandle(h);
    SetupWindow();
    return TRUE;
}

void TControl::WMPaint(TMessage& msg)
{
    DefWndProc(msg);
}

LRESULT TControl::Send(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    // Without a window the answer is 0, so queries such as IsModified or GetNumLines then give
    // FALSE or 0.
    return HWindow ? SendMessage(HWindow, msg, wParam, lParam) : 0;
}

// ---- TStatic ----

TStatic::TStatic(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, WORD textLen,
                 TApplication* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLen(textLen)
{
    // Keeps the rest of TControl's style, WS_GROUP included, but takes the text out of the tab
    // order.
    Attr.Style = (Attr.Style | SS_LEFT) & ~WS_TABSTOP;
}

TStatic::TStatic(TWindow* parent, int resourceId, WORD textLen, TApplication* module)
    : TControl(parent, resourceId, module), TextLen(textLen)
{
}

LPSTR TStatic::GetClassName() { return staticClass; }

int TStatic::GetText(LPSTR text, int maxChars)
{
    if (!text || maxChars <= 0)
        return 0;
    // Ended at once, so the caller gets an empty string even when there is no window.
    text[0] = 0;
    return HWindow ? GetWindowText(HWindow, text, maxChars) : 0;
}

void TStatic::SetText(LPCSTR text)
{
    if (!HWindow)
        return;
    std::string value = text ? text : "";
    // TextLen counts the closing zero: with TextLen 5, "Hello" is cut to "Hell", while a text of 4
    // characters passes whole.
    if (TextLen > 0 && value.size() >= TextLen)
        value.resize(TextLen - 1u);
    SetWindowText(HWindow, value.c_str());
}

int TStatic::GetTextLen()
{
    return HWindow ? GetWindowTextLength(HWindow) : 0;
}

void TStatic::Clear()
{
    SetText("");
}

// ---- TEdit ----

TEdit::TEdit(TWindow* parent, int id, LPCSTR text, int x, int y, int w, int h, WORD textLen, BOOL multiline,
             TApplication* module)
    : TStatic(parent, id, text, x, y, w, h, textLen, module)
{
    // Assigned rather than added to, which drops the static style and WS_GROUP set by the base
    // constructors.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
    if (multiline)
        Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL;
}

TEdit::TEdit(TWindow* parent, int resourceId, WORD textLen, TApplication* module)
    : TStatic(parent, resourceId, textLen, module)
{
}

LPSTR TEdit::GetClassName() { return editClass; }

void TEdit::SetupWindow()
{
    TStatic::SetupWindow();
    // The message counts characters without the zero, so TextLen 21 allows 20. With TextLen 0 the
    // control keeps its own limit.
    if (TextLen > 0)
        Send(EM_LIMITTEXT, TextLen - 1u);
}

void TEdit::GetSelection(int& start, int& end)
{
    // The start comes in the low word and the position just after the last selected character in
    // the high word; equal values mean that nothing is selected.
    auto sel = static_cast<DWORD>(Send(EM_GETSEL));
    start = LOWORD(sel);
    end = HIWORD(sel);
}

void TEdit::SetSelection(int start, int end)
{
    Send(EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
}

// Replaces the selection, or inserts at the caret when there is none. A null text counts as empty
// and so just removes the selection.
void TEdit::Insert(LPCSTR text) { Send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text ? text : "")); }
// Unlike Cut, this leaves the clipboard alone.
void TEdit::DeleteSelection() { Send(WM_CLEAR); }
BOOL TEdit::IsModified() { return Send(EM_GETMODIFY) ? TRUE : FALSE; }
void TEdit::ClearModify() { Send(EM_SETMODIFY, FALSE); }
int TEdit::GetNumLines() { return static_cast<int>(Send(EM_GETLINECOUNT)); }
BOOL TEdit::CanUndo() { return Send(EM_CANUNDO) ? TRUE : FALSE; }
void TEdit::Undo() { Send(WM_UNDO); }
void TEdit::Cut() { Send(WM_CUT); }
void TEdit::Copy() { Send(WM_COPY); }
void TEdit::Paste() { Send(WM_PASTE); }

// ---- buttons ----

TButton::TButton(TWindow* parent, int id, LPCSTR text, int x, int y, int w, int h, BOOL isDefault,
                 TApplication* module)
    : TControl(parent, id, text, x, y, w, h, module)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

TButton::TButton(TWindow* parent, int resourceId, TApplication* module) : TControl(parent, resourceId, module) {}

LPSTR TButton::GetClassName() { return buttonClass; }

TCheckBox::TCheckBox(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, TGroupBox* group,
                     TApplication* module)
    : TButton(parent, id, title, x, y, w, h, FALSE, module), Group(group)
{
    // Button types are values, not separate flags, so the push button style from TButton is
    // replaced, not combined.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TApplication* module)
    : TButton(parent, resourceId, module), Group(group)
{
}

void TCheckBox::Toggle()
{
    // An indeterminate box becomes checked, since only BST_CHECKED leads to unchecked.
    SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}

WORD TCheckBox::GetCheck()
{
    return static_cast<WORD>(Send(BM_GETCHECK));
}

void TCheckBox::SetCheck(WORD state)
{
    // Larger values are capped, so a state of 5 is sent as BST_INDETERMINATE.
    Send(BM_SETCHECK, std::min<WORD>(state, BST_INDETERMINATE));
}

TRadioButton::TRadioButton(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, TGroupBox* group,
                           TApplication* module)
    : TCheckBox(parent, id, title, x, y, w, h, group, module)
{
    // Without WS_GROUP the button joins the group of the controls before it, which is what lets
    // its automatic unchecking reach its neighbours. A new group needs that style set on its first
    // control.
    Attr.Style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TApplication* module)
    : TCheckBox(parent, resourceId, group, module)
{
}

TGroupBox::TGroupBox(TWindow* parent, int id, LPCSTR text, int x, int y, int w, int h, TApplication* module)
    : TControl(parent, id, text, x, y, w, h, module)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TApplication* module) : TControl(parent, resourceId, module) {}

// A group box is a BUTTON window with the BS_GROUPBOX style, although this class does not derive
// from TButton.
LPSTR TGroupBox::GetClassName() { return buttonClass; }
