/*
 * Keeps a table from document number to the icons that show it, and repaints icons whose
 * document's state changed. Shown and Hidden fill and empty the table, and one timer runs from the
 * first entry to the last. Its tick asks cvDocStates which numbers changed and only invalidates
 * their windows; the badges are worked out afresh from the same states when an icon is painted or
 * the mouse is over it. The table and timer are shared without a lock, so calls belong on the
 * thread whose message loop runs the timer.
 */
#include "windows/badgefeed.h"

#include "core/dtstring.h"
#include "dms/docstates.h"
#include "look/cvicoinf.h"
#include "objects/cvdocum.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "platform/win/tooltip.h"
#include "platform/win/user.h"
#include "resources/strings/cvdsktop_ids.h"
#include "windows/visicon.h"

#include <unordered_map>

namespace {

// Below 0 the setting is still unread; after that only 1 counts as on.
int enabled = -1;
UINT_PTR timer = 0;
// The icon pointers are not owned. An icon must go through Hidden before it is destroyed, or Tick
// would follow a dead pointer.
std::unordered_multimap<LONG, cvVisibleIcon*> icons;

cvDocumentIcon* AsDocument(cvCommonIcon* object)
{
    return object && object->GtIconType() == cvDocumentType ? static_cast<cvDocumentIcon*>(object) : nullptr;
}

void CALLBACK TimerTick(HWND, UINT, UINT_PTR, DWORD) { cvBadgeFeed::Tick(); }

}  // namespace

bool cvBadgeFeed::Enabled()
{
    if (enabled < 0) {
        char windows[MAX_PATH] = {};
        GetWindowsDirectory(windows, sizeof windows);
        std::string ini = windows;
        if (ini.empty() || ini.back() != '\\')
            ini += '\\';
        ini += "CVDSKTOP.INI";
        enabled = GetPrivateProfileInt("paperdesk", "badges", 0, ini.c_str()) != 0 ? 1 : 0;
    }
    return enabled == 1;
}

void cvBadgeFeed::PdSetEnabled(int value) { enabled = value; }

void cvBadgeFeed::Shown(cvVisibleIcon* icon, cvCommonIcon* object)
{
    cvDocumentIcon* doc = AsDocument(object);
    if (!doc || !Enabled())
        return;
    icons.emplace(doc->GtDocNum(), icon);
    // With no window the system picks the timer's number, so it is kept here for KillTimer.
    if (!timer)
        timer = SetTimer(nullptr, 0, period, TimerTick);
}

void cvBadgeFeed::Hidden(cvVisibleIcon* icon, cvCommonIcon* object)
{
    cvDocumentIcon* doc = AsDocument(object);
    if (!doc)
        return;
    // One document may show in several windows, so the entry must match the icon too. Enabled is
    // not asked, so entries made before a switch-off still leave.
    auto [from, to] = icons.equal_range(doc->GtDocNum());
    for (auto it = from; it != to; ++it)
        if (it->second == icon) {
            icons.erase(it);
            break;
        }
    if (icons.empty() && timer) {
        KillTimer(nullptr, timer);
        timer = 0;
    }
}

void cvBadgeFeed::Tick()
{
    for (LONG doc : cvDocStates::Get().Poll()) {
        auto [from, to] = icons.equal_range(doc);
        for (auto it = from; it != to; ++it)
            // Painted by the message loop after the tick, one out of sight
            // when it comes into sight.
            if (HWND h = it->second->HWindow)
                InvalidateRect(h, nullptr, FALSE);
    }
}

cvBadges cvBadgeFeed::BadgesOf(LONG doc)
{
    cvBadges badges;
    const cvDocStates& states = cvDocStates::Get();
    if (const cvDocState* s = states.Find(doc)) {
        if (!s->checkedOutBy.empty())
            badges.checkout = states.IsMine(*s) ? cvBadgeOutMine : cvBadgeOutOther;
        badges.version = s->version;
        badges.changed = states.ChangedByOther(doc, *s);
    }
    return badges;
}

void cvBadgeFeed::Paint(HDC dc, cvCommonIcon* object)
{
    cvDocumentIcon* doc = AsDocument(object);
    if (!doc || !Enabled() || object->IsIconHidden() || !object->GtFormatPtr())
        return;
    cvDrawBadges(dc, *object->GtFormatPtr(), (object->GtIconDisplayMode() & cvModeSelected) != 0,
                 BadgesOf(doc->GtDocNum()));
}

std::string cvBadgeFeed::HintAt(cvVisibleIcon* icon, POINT point)
{
    cvDocumentIcon* doc = AsDocument(icon->GtObject());
    if (!doc || !Enabled() || !doc->GtFormatPtr())
        return {};
    const cvDocState* s = cvDocStates::Get().Find(doc->GtDocNum());
    if (!s || s->checkedOutBy.empty())
        return {};
    HDC dc = GetDC(icon->HWindow);
    // Placed from the same format and badges as in Paint, so the tested area is the one drawn.
    const cvBadgePlaces places = cvPlaceBadges(dc, *doc->GtFormatPtr(), BadgesOf(doc->GtDocNum()));
    ReleaseDC(icon->HWindow, dc);
    if (!PtInRect(&places.checkout, point))
        return {};
    std::string hint = cvStrings().cvGetStringCopy(IDS_CHECKEDOUTHINT);
    // A text without one of the marks is left as it is at that point.
    for (const auto& [mark, value] : {std::pair{"%1", &s->checkedOutBy}, std::pair{"%2", &s->checkedOutSince}})
        if (const std::size_t at = hint.find(mark); at != std::string::npos)
            hint.replace(at, 2, *value);
    return hint;
}

void cvBadgeFeed::Hover(cvVisibleIcon* icon, POINT point)
{
    if (!Enabled() || !AsDocument(icon->GtObject()))
        return;
    const std::string hint = HintAt(icon, point);
    POINT screen = point;
    ClientToScreen(icon->HWindow, &screen);
    PdShowToolTip(icon->HWindow, screen, hint.c_str());
}

std::size_t cvBadgeFeed::ShownCount() { return icons.size(); }
