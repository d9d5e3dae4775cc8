/*
 * Checks where the badges on an icon box are placed and how they are drawn, using an in-memory
 * canvas. LookAt builds one fixed look that differs only in caption position; cvPlaceBadges turns
 * it into rectangles, and cvDrawBadges paints the same badges so that single pixels can be probed
 * at those rectangles. Untouched canvas pixels still hold kMarker, which is how drawing outside a
 * badge, or drawing nothing, is recognised.
 */
#include "look/badges.h"
#include "look/cvicoinf.h"
#include "look/facelayout.h"
#include "tests/look/look_canvas.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kText = 0x000000FF;
constexpr COLORREF kBack = 0x0000FF00;

cvIconInfo LookAt(unsigned char position)
{
    cvIconInfo look;
    look.StIconTextPos(position);
    look.StIconBoxDim(POINT{72, 64});
    look.StIconImageSize(POINT{32, 32});
    look.StIconTextColor(kText, 0);
    look.StIconTextBg(kBack, 0);
    return look;
}

bool Overlap(const RECT& a, const RECT& b)
{
    // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: one
    // ending at x = 10 and one starting at 10 are apart.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& r, POINT box) { return r.left >= 0 && r.top >= 0 && r.right <= box.x && r.bottom <= box.y; }

}  // namespace

// In every caption position the badges lie inside the box, apart from each
// other, and off the caption wherever the caption leaves room.
TEST(Badges, PlacedInTheCornerTheCaptionLeavesFree)
{
    const cvBadges all{cvBadgeOutOther, 12, true};
    TestCanvas canvas(72, 64);
    for (unsigned char p : {'B', 'T', 'L', 'R', 'N', 'C', 'O'}) {
        const cvIconInfo look = LookAt(p);
        const cvBadgePlaces at = cvPlaceBadges(canvas.dc(), look, all);
        SCOPED_TRACE(std::string(1, static_cast<char>(p)));
        for (const RECT* r : {&at.checkout, &at.version, &at.changed})
            EXPECT_TRUE(Inside(*r, look.GtIconBoxDim()) && r->right > r->left);
        EXPECT_FALSE(Overlap(at.checkout, at.version));
        EXPECT_FALSE(Overlap(at.version, at.changed));
        EXPECT_FALSE(Overlap(at.checkout, at.changed));
        // The remaining positions N, C and O are held to the box and to mutual separation, not to
        // staying off the caption.
        if (p == 'B' || p == 'T' || p == 'L' || p == 'R') {
            const POINT start = cvFaceTextStart(look, 0);
            const POINT area = cvFaceTextArea(look, 0);
            const RECT caption{start.x, start.y, start.x + area.x, start.y + area.y};
            for (const RECT* r : {&at.checkout, &at.version, &at.changed})
                EXPECT_FALSE(Overlap(*r, caption));
        }
    }
    const cvBadgePlaces none = cvPlaceBadges(canvas.dc(), LookAt('B'), cvBadges{});
    EXPECT_EQ(none.checkout.right, none.checkout.left);
    EXPECT_EQ(none.version.right, none.version.left);
}

// Mine is a full plate, another user's a crossed one, both in the caption's
// colours; nothing is drawn without a badge.
TEST(Badges, CheckOutsToldApartInTheCaptionColours)
{
    const cvIconInfo look = LookAt('B');
    for (int who : {cvBadgeOutMine, cvBadgeOutOther}) {
        TestCanvas canvas(72, 64);
        const cvBadges badges{who, 3, false};
        cvDrawBadges(canvas.dc(), look, 0, badges);
        const cvBadgePlaces at = cvPlaceBadges(canvas.dc(), look, badges);
        const RECT& r = at.checkout;
        EXPECT_EQ(canvas.at(r.left, r.top), kText);
        // A pixel inside the plate's edge tells the two apart: filled for the user's own
        // check-out, background between the strokes for another's.
        EXPECT_EQ(canvas.at(r.left + 2, r.top + 5), who == cvBadgeOutMine ? kText : kBack);
        EXPECT_EQ(canvas.at(at.version.left, at.version.top), kText);
        EXPECT_EQ(canvas.at(at.version.left + 1, at.version.top + 1), kBack);
        // The bottom edge is exclusive, so this row lies just below the plate; a badge at x = 0 is
        // probed on its right instead.
        EXPECT_EQ(canvas.at(r.left - 1 < 0 ? r.right : r.left - 1, r.bottom), kMarker) << "drawn outside";
    }
    TestCanvas canvas(72, 64);
    cvDrawBadges(canvas.dc(), look, 0, cvBadges{});
    EXPECT_TRUE(canvas.All(0, 0, 72, 64, kMarker));
}
