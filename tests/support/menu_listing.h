// A menu as text for tests: the captions, "-" for a separator, a popup's
// items in brackets after its caption.
#pragma once

#include "platform/win/menu.h"

#include <string>

inline std::string MenuListing(HMENU menu)
{
    std::string s;
    for (int pos = 0; menu != nullptr && pos < GetMenuItemCount(menu); ++pos) {
        if (!s.empty())
            s += ' ';
        char text[64] = {};
        GetMenuString(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
        if (state & MF_POPUP)
            s += std::string(text) + "[" + MenuListing(GetSubMenu(menu, pos)) + "]";
        else if (state & MF_SEPARATOR)
            s += "-";
        else
            s += text;
    }
    return s;
}
