// Accelerator tables and TranslateAccelerator.
#include <map>
#include <memory>
#include <vector>

#include "platform/win/wndrecord.h"

namespace pdwin {
// TranslateAccelerator reads the result as 0 when cmd is in neither menu of the window, 1 for its
// own menu and 2 for its system menu; popup and state are filled in through the pointers.
int FindCommand(HWND hwnd, UINT cmd, HMENU* popup, UINT* state);
}

using namespace pdwin;

namespace {

std::map<std::uintptr_t, std::vector<ACCEL>>& tables()
{
    static std::map<std::uintptr_t, std::vector<ACCEL>> all;
    return all;
}

bool matches(const ACCEL& a, const MSG& msg)
{
    const bool alt = (msg.lParam & (LPARAM(1) << 29)) != 0;
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        if (a.key != static_cast<WORD>(msg.wParam))
            return false;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        // Modifiers must match exactly: an entry for Ctrl+S is refused when Shift is held as well.
        return shift == ((a.fVirt & FSHIFT) != 0) && ctrl == ((a.fVirt & FCONTROL) != 0) &&
               alt == ((a.fVirt & FALT) != 0);
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    // A character entry ignores Shift and Ctrl, which have already shaped the character, so 'a'
    // and 'A' are different keys.
    return a.key == static_cast<WORD>(msg.wParam) && alt == ((a.fVirt & FALT) != 0);
}

} // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (count < 0 || (count > 0 && !entries) || count > 32767)
        return nullptr;
    // Handles count up in fours, the first being 0x30004, and a destroyed one is not given out
    // again.
    static std::uintptr_t next = 0x30000;
    next += 4;
    tables().emplace(next, std::vector<ACCEL>(entries, entries + count));
    return reinterpret_cast<HACCEL>(next);
}

BOOL DestroyAcceleratorTable(HACCEL accel)
{
    return tables().erase(reinterpret_cast<std::uintptr_t>(accel)) ? TRUE : FALSE;
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg)
{
    auto it = tables().find(reinterpret_cast<std::uintptr_t>(accel));
    if (it == tables().end() || !msg || !Record(hwnd))
        return 0;
    // Work on a copy: the messages sent below run program code that may destroy the table while a
    // is still in use.
    const std::vector<ACCEL> entries = it->second;
    for (const ACCEL& a : entries) {
        if (!matches(a, *msg))
            continue;
        HMENU popup = nullptr;
        UINT state = 0;
        const int where = FindCommand(hwnd, a.cmd, &popup, &state);
        if (where != 0 && !IsIconic(hwnd) && GetCapture() == nullptr) {
            // The program brings its menu up to date first, as when it opens.
            HMENU root = where == 1 ? GetMenu(hwnd) : GetSystemMenu(hwnd, FALSE);
            SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(root), 0);
            if (popup && popup != root)
                SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, where == 2 ? 1 : 0));
            // The handlers may have destroyed the window; the key still counts as used.
            if (!Record(hwnd))
                return 1;
            // The handlers may have enabled or grayed the item, so this second lookup decides; a
            // grayed item swallows the key without a command.
            FindCommand(hwnd, a.cmd, &popup, &state);
            if (state & (MF_GRAYED | MF_DISABLED))
                return 1;
        }
        if (where == 2)
            SendMessage(hwnd, WM_SYSCOMMAND, a.cmd, 0);
        else
            SendMessage(hwnd, WM_COMMAND, MAKELONG(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
