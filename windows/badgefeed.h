// The badges of the document icons (an extension of ours, switched on by
// badges=1 in section [paperdesk] of CVDSKTOP.INI): one timer of the desktop
// polls the DMS's change feed for all open folder windows and repaints the
// icons of the documents that changed, in whatever window they show.
#pragma once

#include "look/badges.h"
#include "platform/win/windef.h"

#include <string>

class cvCommonIcon;
class cvVisibleIcon;

class cvBadgeFeed {
public:
    // Milliseconds between polls.
    static constexpr UINT period = 250;

    // The setting, read once from CVDSKTOP.INI in the Windows directory.
    static bool Enabled();
    // Tests set it (1, 0); -1 reads the file again.
    static void PdSetEnabled(int value);

    // An icon shows or no longer shows its object; only documents count.
    // The timer runs while any document icon shows.
    static void Shown(cvVisibleIcon* icon, cvCommonIcon* object);
    static void Hidden(cvVisibleIcon* icon, cvCommonIcon* object);

    // One poll: repaints the icons of every changed document.
    static void Tick();

    // Draws the object's badges over its face (nothing for other kinds).
    static void Paint(HDC dc, cvCommonIcon* object);
    // The hint for a point of the icon's client area: who checked the
    // document out and since when, when the point is on that badge.
    static std::string HintAt(cvVisibleIcon* icon, POINT point);
    // The mouse moved to a point of the icon's client area: shows that hint,
    // or hides it off the badge.
    static void Hover(cvVisibleIcon* icon, POINT point);
    // The badges of a document as this desktop knows them now.
    static cvBadges BadgesOf(LONG doc);
    // The number of icons that show documents (for the tests).
    static std::size_t ShownCount();
};
