/*
 * Moves a dialog without resizing, raising or activating it: one 600 high on a 900 high screen
 * with divisor 3 gets its top at 100. A null window or a divisor of zero or less changes nothing.
 */
#include "dialogs/dlgplace.h"

#include "platform/win/user.h"

void cvPlaceDialog(HWND dialog, int heightDivisor)
{
    RECT r{};
    if (!dialog || heightDivisor <= 0 || !GetWindowRect(dialog, &r))
        return;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / heightDivisor;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
