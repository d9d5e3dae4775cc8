/*
 * Checks the box painter pixel by pixel on small canvases, along with its colour rules and its
 * 18-byte record. Box builds the five settings, and Paint draws them over a canvas filled with the
 * marker colour, so a pixel the painter left alone can be recognised. A part set to cvNoColor is
 * not painted, while cvDerivedColor has its colour worked out from the background. The rectangles
 * given to All exclude their right and bottom edges, and many stop short of the corners, where the
 * bevel sides meet on a diagonal.
 */
#include "look/paintbox.h"

#include "tests/look/look_canvas.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

coloredbox Box(COLORREF bg, COLORREF hi, COLORREF sh, COLORREF frame, int style)
{
    return coloredbox{bg, hi, sh, frame, static_cast<std::int16_t>(style)};
}

// A width of 0 in size stands for the whole canvas; border is the bevel width in pixels.
void Paint(const cvPaintBox& box, TestCanvas& c, int border, POINT origin = {0, 0}, POINT size = {0, 0})
{
    if (size.x == 0)
        size = POINT{c.width(), c.height()};
    box.PaintTheBox(c.dc(), origin, size, border);
}

} // namespace

TEST(PaintBox, DerivedColours)
{
    struct Case {
        COLORREF bg, hilight, shadow;
    };
    // The highlight moves each channel halfway to 255, rounded down: 0x80 gives 128 + 127 / 2 =
    // 191, or 0xBF. The shadow halves each channel, so 0xC0 gives 0x60. White and black have fixed
    // pairs of their own, and the top byte is ignored when testing for them, as the last two rows
    // show.
    const Case cases[] = {
        {0x00808080, 0x00BFBFBF, 0x00404040}, {0x00C0C0C0, 0x00DFDFDF, 0x00606060},
        {0x00FF0000, 0x00FF7F7F, 0x007F0000}, {0x00FFFFFF, 0x00C0C0C0, 0x00808080},
        {0x00000000, 0x00FFFFFF, 0x00808080}, {0x01000000, 0x00FFFFFF, 0x00808080},
        {0x05FFFFFF, 0x00C0C0C0, 0x00808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bg);
        EXPECT_EQ(cvPaintBox::CalcDefHilight(c.bg), c.hilight);
        EXPECT_EQ(cvPaintBox::CalcDefShadow(c.bg), c.shadow);
    }
}

TEST(PaintBox, ColoursFromOneValueAndRecord)
{
    coloredbox out;
    cvPaintBox none(cvNoColor);
    none.GtBoxColors(out);
    EXPECT_EQ(out.highlight, cvNoColor);
    EXPECT_EQ(out.frame, cvNoColor);
    EXPECT_EQ(out.style, cvBoxRaised);

    // A box made from one real colour gets derived highlight and shadow and a black frame.
    cvPaintBox red(0x000000FF);
    red.GtBoxColors(out);
    EXPECT_EQ(out.background, 0x000000FFu);
    EXPECT_EQ(out.highlight, cvDerivedColor);
    EXPECT_EQ(out.shadow, cvDerivedColor);
    EXPECT_EQ(out.frame, 0u);

    // only the exact none value clears the other colours
    cvPaintBox flagged(0x01FF0000);
    flagged.GtBoxColors(out);
    EXPECT_EQ(out.highlight, cvDerivedColor);

    const cvPaintBox box(Box(0x11223344, 0x55667788, 0x99AABBCC, 0x01000000, -3));
    std::uint8_t r[cvBoxRecordSize];
    box.ToRecord(r);
    // Four 32-bit colours, low byte first, in the order background, highlight, shadow, frame, then
    // the style in 16 bits: -3 is 0xFFFD, stored as 0xFD 0xFF. The top byte of a colour has to
    // survive, since it can mark a special value.
    const std::uint8_t expected[cvBoxRecordSize] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC,
                                                    0xBB, 0xAA, 0x99, 0x00, 0x00, 0x00, 0x01, 0xFD, 0xFF};
    EXPECT_EQ(0, std::memcmp(r, expected, sizeof r));
    cvPaintBox back;
    back.FromRecord(r);
    back.GtBoxColors(out);
    EXPECT_EQ(out.shadow, 0x99AABBCCu);
    EXPECT_EQ(out.style, -3);
}

TEST(PaintBox, NoneBoxLeavesTheTargetAlone)
{
    // Includes 7, which is not a known style, to show that it paints nothing either when there are
    // no colours.
    for (int style : {0, 1, 2, 3, 7}) {
        TestCanvas c(30, 20);
        cvPaintBox box(cvNoColor);
        box.StBoxStyle(style);
        Paint(box, c, 4);
        EXPECT_TRUE(c.All(0, 0, 30, 20, kMarker)) << style;
    }
}

TEST(PaintBox, FlatLeavesLastRowAndColumnToTheFrame)
{
    TestCanvas c(10, 8);
    Paint(cvPaintBox(Box(0x000000FF, cvNoColor, cvNoColor, cvNoColor, 0)), c, 3);
    // The fill covers 9 by 7 of the 10 by 8 pixels. Without a frame the last column and row keep
    // what was there; with one, the outline covers them. The border of 3 has no effect in this
    // style.
    EXPECT_TRUE(c.All(0, 0, 9, 7, 0x000000FF));
    EXPECT_TRUE(c.All(9, 0, 10, 8, kMarker));
    EXPECT_TRUE(c.All(0, 7, 10, 8, kMarker));

    TestCanvas f(10, 8);
    Paint(cvPaintBox(Box(0x000000FF, cvNoColor, cvNoColor, 0x00000000, 0)), f, 3);
    EXPECT_TRUE(f.All(9, 0, 10, 8, 0));
    EXPECT_TRUE(f.All(0, 7, 10, 8, 0));
    EXPECT_TRUE(f.All(0, 0, 10, 1, 0));
    EXPECT_TRUE(f.All(0, 0, 1, 8, 0));
    EXPECT_TRUE(f.All(1, 1, 9, 7, 0x000000FF));
}

TEST(PaintBox, RaisedBevelAndInside)
{
    const int W = 40, H = 30, b = 4;
    TestCanvas c(W, H);
    Paint(cvPaintBox(Box(0x00808080, cvDerivedColor, cvDerivedColor, cvNoColor, 2)), c, b);
    const COLORREF hi = 0x00BFBFBF, sh = 0x00404040, bg = 0x00808080;
    EXPECT_EQ(c.at(0, 0), hi);
    // Top and left are highlight, bottom and right shadow, each 4 pixels deep. The ranges start
    // and stop a few pixels in to keep clear of the corners.
    EXPECT_TRUE(c.All(5, 0, W - 6, b, hi));       // top
    EXPECT_TRUE(c.All(0, 5, b, H - 6, hi));       // left
    EXPECT_TRUE(c.All(6, H - b, W - 5, H, sh));   // bottom
    EXPECT_TRUE(c.All(W - b, 6, W, H - 5, sh));   // right
    EXPECT_TRUE(c.All(b, b, W - b, H - b, bg));   // inside, diagonals restored
    EXPECT_EQ(c.at(W - 1, H - 1), sh);

    // with a frame the outline is black
    TestCanvas f(W, H);
    // A box made from one colour has a black frame, so the outermost pixel is black and the
    // highlight shows from pixel 1 inwards.
    Paint(cvPaintBox(0x00808080), f, b);
    EXPECT_EQ(f.at(0, 0), 0u);
    EXPECT_EQ(f.at(W - 1, H / 2), 0u);
    EXPECT_EQ(f.at(W / 2, H - 1), 0u);
    EXPECT_EQ(f.at(1, H / 2), hi);
}

TEST(PaintBox, RaisedPartsWithoutColourShowWhatWasUnderneath)
{
    const int W = 40, H = 30, b = 4;
    TestCanvas c(W, H);
    // Only the highlight has a colour here, so the inside and the shadow sides must still show the
    // marker.
    Paint(cvPaintBox(Box(cvNoColor, 0x0000FF00, cvNoColor, cvNoColor, 2)), c, b);
    EXPECT_TRUE(c.All(5, 0, W - 6, b, 0x0000FF00));
    EXPECT_TRUE(c.All(b, b, W - b, H - b, kMarker));
    EXPECT_TRUE(c.All(6, H - b, W - 5, H, kMarker));
    // border 0: no bevel at all
    TestCanvas z(W, H);
    Paint(cvPaintBox(Box(0x000000FF, 0x0000FF00, 0x00FF0000, cvNoColor, 2)), z, 0);
    EXPECT_TRUE(z.All(0, 0, W, H, 0x000000FF));
}

TEST(PaintBox, RaisedWithSunkenInnerHalf)
{
    // 5 / 2 rounds down to 2, so the outer part is 2 pixels deep and the inner part takes the
    // other 3. At the top, rows 0 and 1 are highlight and rows 2 to 4 shadow; at the bottom the
    // colours are the other way round.
    const int W = 40, H = 30, b = 5;  // inner half h = 2
    TestCanvas c(W, H);
    Paint(cvPaintBox(Box(0x00808080, 0x00FFFFFF, 0x00000000, cvNoColor, 1)), c, b);
    EXPECT_TRUE(c.All(8, 0, W - 8, 2, 0x00FFFFFF));      // outer half raised
    EXPECT_TRUE(c.All(8, 2, W - 8, b, 0x00000000));      // inner half sunken
    EXPECT_TRUE(c.All(8, H - 2, W - 8, H, 0x00000000));  // outer bottom: shadow
    EXPECT_TRUE(c.All(8, H - b, W - 8, H - 2, 0x00FFFFFF));
    EXPECT_TRUE(c.All(b, b, W - b, H - b, 0x00808080));
}

TEST(PaintBox, UnknownStyleIsRaised)
{
    TestCanvas a(24, 18), b(24, 18);
    Paint(cvPaintBox(Box(0x00C0C0C0, cvDerivedColor, cvDerivedColor, 0, 2)), a, 3);
    Paint(cvPaintBox(Box(0x00C0C0C0, cvDerivedColor, cvDerivedColor, 0, 7)), b, 3);
    // ASSERT stops at the first differing pixel, so a mismatch gives one message instead of
    // hundreds.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

TEST(PaintBox, DepressedLineAndDerivedRules)
{
    const int W = 30, H = 20, b = 3;
    TestCanvas c(W, H);
    // An origin away from (0, 0) shows whether the offset reaches every line. The larger canvas
    // leaves 2 columns free on each side, and the marker checked there shows that nothing is drawn
    // outside the box.
    const POINT o{2, 1};
    TestCanvas big(W + 4, H + 2);
    Paint(cvPaintBox(Box(0x00808080, cvDerivedColor, cvDerivedColor, cvNoColor, 3)), big, b, o, POINT{W, H});
    // grey background: white highlight, black shadow
    EXPECT_TRUE(big.All(o.x + b - 1, o.y + b, o.x + b, o.y + H - b + 1, 0x00000000));      // left shadow
    EXPECT_TRUE(big.All(o.x + b, o.y + b - 1, o.x + W - b + 1, o.y + b, 0x00000000));      // top shadow
    EXPECT_TRUE(big.All(o.x + b, o.y + H - b + 1, o.x + W - b + 1, o.y + H - b + 2, 0x00FFFFFF));  // bottom
    EXPECT_TRUE(big.All(o.x + W - b + 1, o.y + b - 1, o.x + W - b + 2, o.y + H - b + 1, 0x00FFFFFF));
    EXPECT_EQ(big.at(o.x + W / 2, o.y + H / 2), 0x00808080u);
    EXPECT_EQ(big.at(o.x - 1, o.y), kMarker);
    EXPECT_EQ(big.at(o.x + W, o.y), kMarker);

    // black background uses the raised rules
    TestCanvas k(W, H);
    Paint(cvPaintBox(Box(0x00000000, cvDerivedColor, cvDerivedColor, cvNoColor, 3)), k, b);
    // The same pair that CalcDefShadow and CalcDefHilight give for black, unlike the fixed black
    // and white used on grey above.
    EXPECT_EQ(k.at(b - 1, H / 2), 0x00808080u);
    EXPECT_EQ(k.at(W / 2, H - b + 1), 0x00FFFFFFu);
    // border 0: no sunken line
    TestCanvas z(W, H);
    Paint(cvPaintBox(Box(0x000000FF, cvDerivedColor, cvDerivedColor, cvNoColor, 3)), z, 0);
    EXPECT_TRUE(z.All(0, 0, W, H, 0x000000FF));
}
