// Windows are not yet bounded in size: a window gets a backing image of its
// full size, so a template asking for a huge dialog would exhaust memory
// (reported to the window code's owner). The dialog targets make windows
// only from templates of a size a screen can show.
#pragma once

#include "platform/win/dlgtemplate.h"

#include <cstdlib>

inline bool FitsOnAScreen(const pd::DialogTemplate& t)
{
    constexpr int kMaxUnits = 1024;  // dialog units; about 2000 pixels at common base units
    auto fits = [](int x, int y, int cx, int cy) {
        return std::abs(x) <= kMaxUnits && std::abs(y) <= kMaxUnits && std::abs(cx) <= kMaxUnits &&
               std::abs(cy) <= kMaxUnits;
    };
    if ((t.hasFont && t.pointSize > 36) || !fits(t.x, t.y, t.cx, t.cy))
        return false;
    for (const auto& item : t.items)
        if (!fits(item.x, item.y, item.cx, item.cy))
            return false;
    return true;
}
