// The keyboard rules of dialogs: Tab and Shift+Tab between tab stops,
// arrows within a group, Enter for the default button, Esc for Cancel,
// mnemonics, and F1 for help.
#include "platform/win/dialog_internal.h"

#include "platform/win/control_internal.h"

#include <utility>
#include <vector>

namespace pdwin {

namespace {

DWORD Style(HWND w) { return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)); }
bool Usable(HWND w) { return IsWindowVisible(w) && IsWindowEnabled(w); }

// A copy of the child list in window order, which is also the order for Tab, groups and mnemonics.
std::vector<HWND> Children(HWND dlg)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// The direct child of dlg that holds w (w itself when it is one).
HWND ControlOf(HWND dlg, HWND w)
{
    // Resolves a window nested inside a control to that control. The result is null for the dialog
    // itself and for windows outside it.
    while (w && GetParent(w) != dlg)
        w = GetParent(w);
    return w;
}

bool IsPushButton(HWND ctl)
{
    return SendMessage(ctl, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

// Tells the dialog that a button was pressed without clicking the button; ctl may be null when no
// such control exists.
void Command(HWND dlg, int id, HWND ctl)
{
    SendMessage(dlg, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
}

// Enter: the focused push button, else the default one (or IDOK).
void PressDefault(HWND dlg, HWND focus)
{
    if (focus && IsPushButton(focus)) {
        Command(dlg, GetDlgCtrlID(focus), focus);
        return;
    }
    LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    // A dialog that names no default button falls back to IDOK. The command is sent even if no
    // control has that id, but a disabled button only beeps.
    int id = HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(def)) : IDOK;
    HWND button = GetDlgItem(dlg, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    Command(dlg, id, button);
}

void PressCancel(HWND dlg)
{
    HWND button = GetDlgItem(dlg, IDCANCEL);
    // Esc also works in a dialog without a Cancel button, while a disabled one makes it do
    // nothing.
    if (button && !IsWindowEnabled(button))
        return;
    Command(dlg, IDCANCEL, button);
}

// Moves along the group; an automatic radio button reached is checked.
void MoveInGroup(HWND dlg, HWND ctl, bool previous)
{
    HWND next = GetNextDlgGroupItem(dlg, ctl, previous);
    // A group with one usable control leads back to itself, and there is nothing to do.
    if (!next || next == ctl)
        return;
    FocusControl(dlg, next);
    LRESULT code = SendMessage(next, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_RADIOBUTTON) && (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessage(next, BM_CLICK, 0, 0);
}

} // namespace

// False means that the key belongs to the control, and IsDialogMessage then dispatches it in the
// usual way.
bool DialogKey(HWND dlg, HWND ctl, int vk, bool shift)
{
    HWND control = ControlOf(dlg, ctl);
    // The key is passed along, so a control can answer differently for different keys.
    LRESULT code = control ? SendMessage(control, WM_GETDLGCODE, static_cast<WPARAM>(vk), 0) : 0;
    if (code & DLGC_WANTALLKEYS)
        return false;
    switch (vk) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        FocusControl(dlg, GetNextDlgTabItem(dlg, control, shift));
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS)
            return false;
        if (control)
            MoveInGroup(dlg, control, vk == VK_LEFT || vk == VK_UP);
        // The arrow is used up even when no control has the focus.
        return true;
    case VK_RETURN:
        PressDefault(dlg, control);
        return true;
    case VK_ESCAPE:
        PressCancel(dlg);
        return true;
    default:
        return false;
    }
}

bool DialogMnemonic(HWND dlg, HWND ctl, QChar letter, bool alt)
{
    HWND focus = ControlOf(dlg, ctl);
    // Without Alt, a letter typed into a control that takes characters is text and not a mnemonic.
    if (!alt && focus && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS))
        return false;
    QChar wanted = letter.toLower();
    std::vector<HWND> all = Children(dlg);
    for (std::size_t i = 0; i < all.size(); ++i) {
        HWND c = all[i];
        if (!Usable(c))
            continue;
        char text[256] = {};
        GetWindowText(c, text, sizeof text);
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        // In a label with SS_NOPREFIX an ampersand is an ordinary character and marks no mnemonic.
        if ((code & DLGC_STATIC) && (Style(c) & SS_NOPREFIX))
            continue;
        if (pdwin::MnemonicOf(pdwin::FromAnsi(text)) != wanted)
            continue;
        if (code & DLGC_STATIC) {
            // A label hands the focus to the next control that takes it.
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (Usable(all[j]) && (Style(all[j]) & WS_TABSTOP)) {
                    FocusControl(dlg, all[j]);
                    break;
                }
        } else if (code & DLGC_BUTTON) {
            SetFocus(c);
            SendMessage(c, BM_CLICK, 0, 0);
        } else {
            FocusControl(dlg, c);
        }
        // The first match in child order wins, so of two controls with the same letter the second
        // is not reached.
        return true;
    }
    return false;
}

} // namespace pdwin

using namespace pdwin;

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous)
{
    std::vector<HWND> all = Children(dlg);
    if (all.empty())
        return nullptr;
    ctl = ControlOf(dlg, ctl);
    int n = static_cast<int>(all.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (all[i] == ctl)
            start = i;
    // Starts just outside the end, so that the first step lands right. With five children, forward
    // goes from 4 to 0 and backward from 0 to 4.
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added: -1 in a list of 5
        // becomes 4. The last step returns to the start, so a lone tab stop finds itself.
        int i = ((start + (previous ? -step : step)) % n + n) % n;
        if ((Style(all[i]) & WS_TABSTOP) && Usable(all[i]))
            return all[i];
    }
    return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous)
{
    std::vector<HWND> all = Children(dlg);
    ctl = ControlOf(dlg, ctl);
    int n = static_cast<int>(all.size()), at = -1;
    for (int i = 0; i < n; ++i)
        if (all[i] == ctl)
            at = i;
    if (at < 0)
        return nullptr;
    // A group runs from the nearest WS_GROUP control at or before ctl up to the next one. With
    // WS_GROUP on children 2 and 5 and ctl at 3, first is 2, last is 5 and size is 3; forward
    // visits 4, then 2.
    int first = at;
    while (first > 0 && !(Style(all[first]) & WS_GROUP))
        --first;
    // Begins after ctl, whose own WS_GROUP opens the group and does not end it.
    int last = at + 1;
    while (last < n && !(Style(all[last]) & WS_GROUP))
        ++last;
    int size = last - first;
    for (int step = 1; step <= size; ++step) {
        int i = first + (((at - first) + (previous ? -step : step)) % size + size) % size;
        if (Usable(all[i]))
            return all[i];
    }
    return ctl;
}

namespace {

PdDialogHelpHandler& helpHandler()
{
    static PdDialogHelpHandler handler = nullptr;
    return handler;
}

} // namespace

// Returns the previous handler, so the caller can put it back later. Null removes the handler.
PdDialogHelpHandler PdSetDialogHelpHandler(PdDialogHelpHandler handler) { return std::exchange(helpHandler(), handler); }

// TRUE means that the message is finished, dispatching included, so the caller's loop must not
// dispatch it again. FALSE leaves messages for windows outside the dialog to the caller.
BOOL IsDialogMessage(HWND dlg, LPMSG msg)
{
    if (!msg || !dlg || !IsWindow(dlg) || (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN: {
        int vk = static_cast<int>(msg->wParam);
        if (vk == VK_F1) {
            // The dialog is asked first, and the program-wide handler runs only when WM_HELP is
            // answered with 0. F1 does not reach the control in either case.
            if (SendMessage(dlg, WM_HELP, 0, 0) == 0 && helpHandler())
                helpHandler()(dlg);
            return TRUE;
        }
        if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP
            || vk == VK_DOWN) {
            if (DialogKey(dlg, msg->hwnd, vk, GetKeyState(VK_SHIFT) < 0))
                return TRUE;
        }
        break;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        // The cast to unsigned char keeps codes above 127 from being sign-extended: 0xE9 becomes
        // U+00E9.
        QChar c(static_cast<char16_t>(static_cast<unsigned char>(msg->wParam)));
        if (c.isLetterOrNumber() && DialogMnemonic(dlg, msg->hwnd, c, msg->message == WM_SYSCHAR))
            return TRUE;
        break;
    }
    default:
        break;
    }
    // Keys the dialog did not use take the normal way. Translating a key press can produce the
    // WM_CHAR that comes back here for the mnemonic test.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
