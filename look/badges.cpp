#include "look/badges.h"

#include "look/cvicoinf.h"
#include "look/facelayout.h"
#include "look/gdiobjects.h"
#include "platform/win/gdi.h"
#include "platform/win/metrics.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kSide = 11;  // height of every badge, width of the square ones
constexpr int kGap = 1;

// The badges' font: the caption's face, small enough for the badge.
class BadgeFont {
public:
    BadgeFont(HDC dc, const cvIconInfo& look) : dc_(dc)
    {
        LOGFONT lf{};
        look.GtTextLf(lf);
        lf.lfHeight = -(kSide - 2);
        lf.lfWidth = 0;
        lf.lfEscapement = lf.lfOrientation = 0;
        lf.lfWeight = FW_BOLD;
        font_ = CreateFontIndirect(&lf);
        old_ = SelectObject(dc_, font_);
    }
    ~BadgeFont()
    {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    BadgeFont(const BadgeFont&) = delete;
    BadgeFont& operator=(const BadgeFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HFONT old_;
};

std::string VersionText(int version) { return std::to_string(version); }

// The caption's colours; without a caption background the box's, else the
// window's, so a badge always stands out from what lies under it.
COLORREF Foreground(const cvIconInfo& look, int active)
{
    const COLORREF c = look.GtIconTextColor(active);
    return cvIsNoColor(c) ? GetSysColor(COLOR_WINDOWTEXT) : c;
}

COLORREF Background(const cvIconInfo& look, int active)
{
    if (const COLORREF c = look.GtIconTextBg(active); !cvIsNoColor(c))
        return c;
    if (const COLORREF c = look.GtBkgColor(active); !cvIsNoColor(c))
        return c;
    return GetSysColor(COLOR_WINDOW);
}

bool IsEmpty(const RECT& r) { return r.right <= r.left; }

}  // namespace

cvBadgePlaces cvPlaceBadges(HDC dc, const cvIconInfo& look, const cvBadges& badges)
{
    cvBadgePlaces places;
    const POINT box = look.GtIconBoxDim();
    const int inset = look.GtIconBorderWidth() + 1;
    // The caption below or in the box's middle: the top right is free; above:
    // the bottom right; left of the image: its top right; right: its top left.
    const unsigned char p = look.GtIconTextPos();
    const bool fromLeft = p == cvTextRight;
    const bool atBottom = p == cvTextAbove || p == cvTextCentred || p == cvTextOnly;
    // Beside a caption left or right the badges keep to the image's column,
    // in further rows when one is not wide enough.
    const int image = look.GtIconImageSize().x;
    const int start = fromLeft ? inset : box.x - inset;
    int limit = fromLeft ? box.x - inset : inset;
    if (p == cvTextRight)
        limit = std::min(limit, image);
    else if (p == cvTextLeft)
        limit = std::max(limit, box.x - image);
    int top = atBottom ? box.y - inset - kSide : inset;
    int x = start;
    auto place = [&](RECT& r, int width) {
        const bool fits = fromLeft ? x + width <= limit : x - width >= limit;
        if (!fits && x != start) {
            x = start;
            top += atBottom ? -(kSide + kGap) : kSide + kGap;
        }
        if (fromLeft) {
            r = RECT{x, top, x + width, top + kSide};
            x += width + kGap;
        } else {
            r = RECT{x - width, top, x, top + kSide};
            x -= width + kGap;
        }
    };
    if (badges.checkout != cvBadgeNotOut)
        place(places.checkout, kSide);
    if (badges.version > 1) {
        BadgeFont font(dc, look);
        const std::string text = VersionText(badges.version);
        SIZE size{};
        GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &size);
        place(places.version, std::max<int>(kSide, size.cx + 4));
    }
    if (badges.changed)
        place(places.changed, kSide);
    return places;
}

void cvDrawBadges(HDC dc, const cvIconInfo& look, int active, const cvBadges& badges)
{
    if (!badges.Any())
        return;
    const cvBadgePlaces places = cvPlaceBadges(dc, look, badges);
    const COLORREF fg = Foreground(look, active);
    const COLORREF bg = Background(look, active);
    auto plate = [&](const RECT& r, bool filled) {
        cvFillSolid(dc, r.left, r.top, r.right, r.bottom, filled ? fg : bg);
        cvSolidTools pen(dc, fg, false);
        MoveTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        LineTo(dc, r.left, r.top);
    };
    if (const RECT& r = places.checkout; !IsEmpty(r)) {
        // Mine: a full plate; another user's: a crossed one.
        plate(r, badges.checkout == cvBadgeOutMine);
        if (badges.checkout == cvBadgeOutOther) {
            cvSolidTools pen(dc, fg, false);
            MoveTo(dc, r.left + 2, r.top + 2);
            LineTo(dc, r.right - 2, r.bottom - 2);
            MoveTo(dc, r.right - 3, r.top + 2);
            LineTo(dc, r.left + 1, r.bottom - 2);
        }
    }
    if (const RECT& r = places.version; !IsEmpty(r)) {
        plate(r, false);
        BadgeFont font(dc, look);
        const std::string text = VersionText(badges.version);
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, fg);
        RECT inner = r;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
    }
    if (const RECT& r = places.changed; !IsEmpty(r)) {
        plate(r, false);
        cvSolidTools dot(dc, fg, true);
        Ellipse(dc, r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
    }
}
