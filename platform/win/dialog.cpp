// Dialog boxes: creation from templates in dialog units, the modal loop,
// EndDialog and the default dialog procedure.
#include "platform/win/dialog_internal.h"

#include "platform/win/control_internal.h"
#include "platform/win/dlgtemplate.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/resource_registry.h"

#include <QFontMetrics>

#include <cstring>
#include <map>
#include <string>

namespace pdwin {

namespace {

// The Windows class name for dialog boxes, used when a template names no class of its own.
constexpr const char* kDialogClass = "#32770";

// One entry for each living dialog, added in CreateFromTemplate and erased at WM_NCDESTROY. A
// std::map keeps its elements in place, so a pointer from StateOf survives other dialogs opening
// and closing, but not the end of its own dialog.
std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> states;
    return states;
}

// Rounds to the nearest pixel, with halves going away from zero: 50 units at base 9 and divisor 4
// are 112.5, giving 113, and -50 gives -113. The product is formed in long long so that it cannot
// overflow.
int Scale(int value, int base, int divisor)
{
    // MulDiv rounding, as MapDialogRect does it.
    long long n = static_cast<long long>(value) * base;
    return static_cast<int>(n >= 0 ? (n + divisor / 2) / divisor : -((-n + divisor / 2) / divisor));
}

// The horizontal unit is the average width of the 52 letters, rounded: a total of 416 pixels gives
// 416 / 26 = 16, then 17 / 2 = 8. Both units are at least 1, so scaling never flattens a dialog to
// nothing.
void BaseUnitsOf(const QFont& font, int& x, int& y)
{
    QFontMetrics m(font);
    int width = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    x = std::max(1, (width / 26 + 1) / 2);
    y = std::max(1, m.height());
}

void RegisterDialogClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    // Makes room for the values a dialog keeps with its window, among them DWL_MSGRESULT, which
    // DefDlgProc writes and reads.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    // A system colour may stand in for a brush as its index plus one, which keeps colour 0 apart
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
}

HWND FirstTabStop(HWND dlg)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c))
            return c;
    return nullptr;
}

// Asks each control for its dialog code instead of reading style bits, so a control of the
// program's own can also be the default button.
HWND ButtonWithDefaultStyle(HWND dlg)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return c;
    return nullptr;
}

} // namespace

DialogState* StateOf(HWND dlg)
{
    auto it = States().find(dlg);
    return it == States().end() ? nullptr : &it->second;
}

// The search begins at the parent, so a dialog passed in is not returned as its own dialog.
HWND DialogOf(HWND control)
{
    for (HWND w = GetParent(control); w; w = GetParent(w))
        if (StateOf(w))
            return w;
    return nullptr;
}

void FocusControl(HWND, HWND ctl)
{
    if (!ctl)
        return;
    // The selection runs from 0 to 32767, the low and high words of lParam. Controls that do not
    // report DLGC_HASSETSEL are not sent the message.
    if (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(ctl, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
    SetFocus(ctl);
}

// Builds the dialog in a fixed order: font, base units, window, state, controls, then
// WM_INITDIALOG, and shows it last. The result is null when the template cannot be read, when the
// window or one control cannot be created, or when the dialog is destroyed during WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, const void* bytes, std::size_t size, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal)
{
    auto t = ParseDialogTemplate(bytes, size);
    if (!t)
        return nullptr;
    PdRegisterStandardControls();
    RegisterDialogClass();

    DialogState state;
    state.proc = proc;
    state.modal = modal;
    QFont qfont;
    if (t->hasFont) {
        HDC screen = GetDC(nullptr);
        int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ReleaseDC(nullptr, screen);
        LOGFONT lf;
        // A negative height asks for the height of the characters, not of the whole line cell. 8
        // points at 96 dpi are (768 + 36) / 72 = 11 pixels, so -11.
        lf.lfHeight = -Scale(t->pointSize, dpi > 0 ? dpi : 96, 72);
        lf.lfWeight = FW_BOLD;  // the dialog fonts of 3.1 draw bold
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t->faceName.c_str());
        state.font = CreateFontIndirect(&lf);
        // Only a font made here may be deleted with the dialog; the stock font used as fallback is
        // shared.
        state.ownsFont = state.font != nullptr;
    }
    if (!state.font)
        state.font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    qfont = PdFontOf(state.font);
    // Every measure below is scaled by these units, so they have to come from the font that is
    // really used, after any fallback.
    BaseUnitsOf(qfont, state.baseX, state.baseY);

    // The window stays hidden while controls are added and the program sets them up; WS_VISIBLE is
    // honoured at the end.
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD exStyle = (t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With base units of 8 and 16, the position (10,10) becomes (20,20).
    POINT origin{Scale(t->x, state.baseX, 4), Scale(t->y, state.baseY, 8)};
    // The template's position counts from the owner's client area. DS_ABSALIGN means screen
    // coordinates, and a child dialog is placed relative to its parent anyway, so neither is
    // converted.
    if (owner && !(t->style & DS_ABSALIGN) && !(t->style & WS_CHILD))
        ClientToScreen(owner, &origin);
    int cx = Scale(t->cx, state.baseX, 4), cy = Scale(t->cy, state.baseY, 8);
    HMENU menu = nullptr;
    if (!t->menuName.empty())
        menu = LoadMenu(instance, t->menuName.c_str());
    else if (t->menuNumber)
        menu = LoadMenu(instance, MAKEINTRESOURCE(t->menuNumber));
    const char* className = t->className.empty() ? kDialogClass : t->className.c_str();
    HWND dlg = CreateWindowEx(exStyle, className, t->caption.c_str(), style, origin.x, origin.y, cx, cy, owner, menu,
                              instance, nullptr);
    if (!dlg) {
        // The state is not stored yet, so WM_NCDESTROY could not free the font; it has to be done
        // here.
        if (state.ownsFont)
            DeleteObject(state.font);
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    // The template gives the client size; grow the window by its frame.
    RECT client, window;
    GetClientRect(dlg, &client);
    GetWindowRect(dlg, &window);
    // For a wanted client size of 200x100, a window of 200x100 whose client area is 192x73 has a
    // frame of 8 by 27 and grows to 208x127.
    int frameX = (window.right - window.left) - client.right, frameY = (window.bottom - window.top) - client.bottom;
    SetWindowPos(dlg, nullptr, 0, 0, cx + frameX, cy + frameY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Until this entry exists DefDlgProc finds no state, so the program's dialog procedure does
    // not see the messages of window creation. WM_SETFONT is the first one sent to it from here.
    States()[dlg] = state;
    SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);

    for (const DialogItemTemplate& item : t->items) {
        // A text given as a number is written in the Windows form for numbered resources, so 101
        // becomes "#101".
        std::string text = item.textIsNumber ? "#" + std::to_string(item.textNumber) : item.text;
        // For a child window the menu argument carries the control's id, which GetDlgItem later
        // searches for.
        HWND ctl = CreateWindowEx(0, item.className.c_str(), text.c_str(), item.style | WS_CHILD,
                                  Scale(item.x, state.baseX, 4), Scale(item.y, state.baseY, 8),
                                  Scale(item.cx, state.baseX, 4), Scale(item.cy, state.baseY, 8), dlg,
                                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)), instance, nullptr);
        if (!ctl) {
            // One missing control gives up the whole dialog. The state is stored by now, so
            // WM_NCDESTROY in DefDlgProc frees the font and erases the entry.
            DestroyWindow(dlg);
            return nullptr;
        }
        SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
    if (HWND def = ButtonWithDefaultStyle(dlg))
        StateOf(dlg)->defaultId = GetDlgCtrlID(def);

    HWND first = FirstTabStop(dlg);
    // A non-zero answer asks for the focus to go to the first tab stop; 0 means the procedure has
    // placed the focus itself. It may also have destroyed the dialog, so the window is checked
    // before it is used.
    if (SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dlg) && first)
        FocusControl(dlg, first);
    if (!IsWindow(dlg))
        return nullptr;
    // A dialog ended during WM_INITDIALOG is never shown.
    if ((t->style & WS_VISIBLE) && !(StateOf(dlg) && StateOf(dlg)->ended)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    return dlg;
}

// Runs a dialog to its end and returns the value given to EndDialog, or -1 when it could not be
// created.
int RunModal(HINSTANCE instance, const void* bytes, std::size_t size, HWND owner, DLGPROC proc, LPARAM param)
{
    // The dialog's owner is the owner's top-level window, which the loop disables.
    while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD))
        owner = GetParent(owner);
    // Remembered so that an owner that was disabled before the dialog opened is still disabled
    // after it.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    HWND dlg = CreateFromTemplate(instance, bytes, size, owner, proc, param, true);
    if (!dlg)
        return -1;
    // The owner is disabled only once the dialog exists, so a failed creation leaves it usable.
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    DialogState* state = StateOf(dlg);
    // When WM_INITDIALOG has already called EndDialog the loop is skipped, and the result is still
    // picked up below.
    if (state && !state->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
        // The state is looked up on each pass and not captured as a pointer, because a handler may
        // destroy the dialog and erase its entry. Either event ends the loop.
        PdRunModalLoop([dlg] { DialogState* s = StateOf(dlg); return !s || s->ended; },
                       [dlg](MSG& msg) { return IsDialogMessage(dlg, &msg); });
    }
    state = StateOf(dlg);
    // A loop ended by WM_QUIT ends the dialog as a cancel would.
    int result = state && state->ended ? state->result : IDCANCEL;
    // The owner has to be enabled before the dialog goes. A disabled window cannot be activated,
    // so the activation would otherwise pass to some other window.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    if (ownerWasEnabled && IsWindow(owner))
        SetActiveWindow(owner);
    return result;
}

} // namespace pdwin

using namespace pdwin;

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(instance, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    auto data = pdwin::FindResourceData(name, RT_DIALOG);
    if (data.empty())
        return nullptr;
    return CreateFromTemplate(instance, data.data(), data.size(), owner, proc, param, false);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, std::size_t size, HWND owner,
                               DLGPROC proc, LPARAM param)
{
    return CreateFromTemplate(instance, dialogTemplate, size, owner, proc, param, false);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(instance, name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    auto data = pdwin::FindResourceData(name, RT_DIALOG);
    // A missing resource gives -1, the same answer as a dialog that could not be created.
    if (data.empty())
        return -1;
    return RunModal(instance, data.data(), data.size(), owner, proc, param);
}

int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, std::size_t size, HWND owner, DLGPROC proc,
                           LPARAM param)
{
    return RunModal(instance, dialogTemplate, size, owner, proc, param);
}

// Only marks the dialog as ended, so the calling handler can finish with a living window. RunModal
// destroys a modal dialog afterwards; a modeless one is neither hidden nor destroyed here.
BOOL EndDialog(HWND dlg, int result)
{
    DialogState* state = StateOf(dlg);
    if (!state)
        return FALSE;
    state->ended = true;
    state->result = result;
    if (state->modal) {
        ShowWindow(dlg, SW_HIDE);
        PostMessage(dlg, WM_NULL, 0, 0);  // wakes the modal loop
    }
    return TRUE;
}

// The window procedure of dialogs. The program's dialog procedure gets each message first, and
// what it leaves goes to the dialog defaults and then to DefWindowProc.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = StateOf(dlg);
    if (state && state->proc) {
        // Cleared before each call, so that a result set for an earlier message is not returned
        // for this one.
        SetWindowLongPtr(dlg, DWL_MSGRESULT, 0);
        LRESULT r = state->proc(dlg, msg, wParam, lParam);
        switch (msg) {
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
            // For these messages the procedure's return value is itself the answer. 0 falls
            // through to the default, except for WM_INITDIALOG, where 0 has a meaning of its own.
            if (r || msg == WM_INITDIALOG)
                return r;
            break;
        default:
            // For other messages non-zero only means "handled"; the real result is what the
            // procedure stored in DWL_MSGRESULT, or 0.
            if (r)
                return GetWindowLongPtr(dlg, DWL_MSGRESULT);
            break;
        }
        state = StateOf(dlg);  // the procedure may have destroyed the dialog
    }
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        // Closing a dialog acts as pressing Cancel, so the program's cancel code runs and the
        // window is not destroyed here. A disabled Cancel button blocks the close; a missing one
        // does not.
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(dlg, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFONT:
        if (state)
            state->font = reinterpret_cast<HFONT>(wParam) ? reinterpret_cast<HFONT>(wParam) : state->font;
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID:
        // The flag in the high word tells PressDefault that the low word is a valid id.
        return state && state->defaultId ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(state->defaultId), DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
        if (!state)
            return FALSE;
        // The old button loses its default look before the new one gains it, so two are not marked
        // at once. The dialog codes are checked so that controls other than push buttons are not
        // restyled.
        if (HWND old = GetDlgItem(dlg, state->defaultId); old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        state->defaultId = static_cast<int>(wParam);
        if (HWND now = GetDlgItem(dlg, state->defaultId); now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        HWND target;
        // A non-zero low word of lParam means that wParam is the control to go to; otherwise
        // wParam is a direction, with non-zero for the previous tab stop.
        if (LOWORD(static_cast<DWORD>(lParam)))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dlg, GetFocus(), wParam != 0);
        FocusControl(dlg, target);
        return 0;
    }
    case WM_ACTIVATE:
        // Keeps the focused control when the dialog loses activation, so that WM_SETFOCUS can
        // return to it.
        if (state && LOWORD(static_cast<DWORD>(wParam)) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dlg, focus))
                state->lastFocus = focus;
        }
        break;
    case WM_SETFOCUS: {
        HWND target = state && state->lastFocus && IsWindow(state->lastFocus) ? state->lastFocus : FirstTabStop(dlg);
        if (target)
            SetFocus(target);
        return 0;
    }
    case WM_NCDESTROY:
        // The last message of the window. After the erase the state pointer is dead, and the code
        // below must not use it.
        if (state) {
            if (state->ownsFont)
                DeleteObject(state->font);
            States().erase(dlg);
        }
        break;
    default:
        break;
    }
    return DefWindowProc(dlg, msg, wParam, lParam);
}

// Uses the same scaling as the controls' creation, so mapped positions line up with them. With
// base units of 8 and 16, (4,8)-(40,16) becomes (8,16)-(80,32).
BOOL MapDialogRect(HWND dlg, LPRECT rect)
{
    DialogState* state = StateOf(dlg);
    if (!state || !rect)
        return FALSE;
    rect->left = Scale(rect->left, state->baseX, 4);
    rect->right = Scale(rect->right, state->baseX, 4);
    rect->top = Scale(rect->top, state->baseY, 8);
    rect->bottom = Scale(rect->bottom, state->baseY, 8);
    return TRUE;
}

// Gives the units of the system font, not those of a particular dialog. The low word is the width
// and the high word the height: 8 and 16 give 0x00100008.
LONG GetDialogBaseUnits()
{
    int x = 8, y = 16;
    BaseUnitsOf(PdFontOf(reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT))), x, y);
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}
