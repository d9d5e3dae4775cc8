/*
 * Registers a window class on the first call for a name; a repeated call succeeds and leaves the
 * existing class as it is.
 */
#include "look/controlclass.h"

#include "platform/win/cursor.h"
#include "platform/win/window.h"

#include <cstdint>

BOOL cvRegisterControlClass(HINSTANCE instance, const char* name, int background, UINT style)
{
    WNDCLASS existing;
    if (GetClassInfo(instance, name, &existing))
        return TRUE;
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = instance;
    wc.hCursor = PdStandardCursor(IDC_ARROW);
    // The added 1 keeps colour index 0 from becoming a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(background + 1));
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}
