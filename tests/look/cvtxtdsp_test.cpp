/*
 * Checks how a caption is broken into lines and drawn at the four orientations. Measure supplies
 * pixel widths in the same font and DC that the line breaking uses, so the expected breaks do not
 * depend on fixed font metrics. GtNumStrings counts lines and GtPrtStr extracts line n, and the
 * two follow different rules for runs of spaces and for words that are too wide. The drawing tests
 * go through LookPainter, which hands the look's text attributes and caption area to TextToScreen,
 * and then scan the canvas for changed pixels.
 */
#include "look/cvtxtdsp.h"

#include "look/cvicoinf.h"
#include "look/facelayout.h"
#include "tests/look/look_canvas.h"
#include "tests/look/look_painter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

LOGFONT TestFont()
{
    LOGFONT f{};
    f.lfHeight = -12;
    f.lfWeight = 400;
    std::strcpy(f.lfFaceName, "DejaVu Sans");
    return f;
}

class Measure {
public:
    Measure() : canvas_(10, 10)
    {
        const LOGFONT f = TestFont();
        font_ = CreateFontIndirect(&f);
        old_ = SelectObject(canvas_.dc(), font_);
    }
    ~Measure()
    {
        // The font has to leave the DC before it can be deleted. This body runs before canvas_ is
        // destroyed, so the DC is still alive here.
        SelectObject(canvas_.dc(), old_);
        DeleteObject(font_);
    }
    HDC dc() const { return canvas_.dc(); }
    // GetTextExtent packs the width in the low word and the height in the high word.
    int width(const char* s) const { return LOWORD(GetTextExtent(canvas_.dc(), s, static_cast<int>(std::strlen(s)))); }

private:
    TestCanvas canvas_;
    HFONT font_;
    HFONT old_;
};

std::string Line(const cvTextDisplay& d, HDC dc, int width, const char* text, int n)
{
    auto line = d.GtPrtStr(dc, width, text, n);
    return line ? std::string(line.get()) : std::string("<none>");
}

} // namespace

TEST(TextDisplay, BreaksAtSpaces)
{
    Measure m;
    cvTextDisplay d;
    const char* text = "alpha beta gamma";
    // A line exactly as wide as the area still fits when it ends at a word break.
    const int width = m.width("alpha beta");
    EXPECT_EQ(d.GtNumStrings(text, width, m.dc()), 2);
    EXPECT_EQ(Line(d, m.dc(), width, text, 1), "alpha beta");
    EXPECT_EQ(Line(d, m.dc(), width, text, 2), "gamma");
    EXPECT_EQ(Line(d, m.dc(), width, text, 3), "<none>");
    EXPECT_EQ(d.GtNumStrings(text, m.width("alpha beta gamma"), m.dc()), 1);
    EXPECT_EQ(d.GtNumStrings("", 100, m.dc()), 0);
    EXPECT_EQ(d.GtNumStrings(nullptr, 100, m.dc()), 0);
    // extraction skips every following space, counting only one
    EXPECT_EQ(Line(d, m.dc(), m.width("a"), "a   a", 2), "a");
    // counting skips one space per line, so a run of spaces counts as lines
    EXPECT_EQ(d.GtNumStrings("a   a", m.width("a"), m.dc()), 3);
}

TEST(TextDisplay, WordWiderThanTheAreaIsCountedOnceAndDrawnSplit)
{
    Measure m;
    cvTextDisplay d;
    const char* text = "Supercalifragilistic";
    const int width = m.width("Sup");
    EXPECT_EQ(d.GtNumStrings(text, width, m.dc()), 1);
    // cut before the first character that would reach the width
    EXPECT_EQ(Line(d, m.dc(), width, text, 1), "Su");
    EXPECT_EQ(Line(d, m.dc(), width, text, 2).substr(0, 2), "pe");
    // a line that cannot hold a single character gives nothing
    EXPECT_EQ(Line(d, m.dc(), 1, text, 1), "<none>");
}

TEST(TextDisplay, RotatedCaptionsStayInsideTheirArea)
{
    for (int orient : {0, 900, 1800, 2700}) {
        SCOPED_TRACE(orient);
        cvIconInfo look;
        look.StTextLf(TestFont());
        look.StTextOrient(orient);
        look.StIconTextPos('O');
        look.StIconBoxDim(POINT{60, 60});
        // The 60-pixel box less 10 on each side leaves pixels 10 to 49 for text; the check below
        // allows one more on each side.
        look.StIconBorderWidth(10);
        look.StAlignText(cvAlignTop | cvAlignLeft);
        LookPainter painter(look);
        TestCanvas c(60, 60, 0x00FFFFFF);
        painter.TextToScreen(cvFaceTextStart(look, 1), 0x00000000, c.dc(), "ab cd ef");
        int ink = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (c.at(x, y) != 0x00FFFFFF) {
                    ++ink;
                    EXPECT_TRUE(x >= 9 && x <= 50 && y >= 9 && y <= 50) << x << "," << y;
                }
        // Without this, a caption that was never drawn would pass the bounds check.
        EXPECT_GT(ink, 20);
    }
}

TEST(TextDisplay, RightVerticalStacksLinesLeftward)
{
    cvIconInfo look;
    look.StTextLf(TestFont());
    look.StTextOrient(2700);
    look.StIconTextPos('O');
    look.StIconBoxDim(POINT{80, 40});
    look.StAlignText(cvAlignTop | cvAlignLeft);
    LookPainter painter(look);
    TestCanvas c(80, 40, 0x00FFFFFF);
    // wraps at the box height (40): one word a line
    painter.TextToScreen(cvFaceTextStart(look, 1), 0, c.dc(), "mmm mmm");
    // These start values make both checks below fail if nothing is drawn.
    int rightmost = -1, leftmost = 80;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if (c.at(x, y) != 0x00FFFFFF) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
    EXPECT_GE(rightmost, 70);        // first line at the right edge
    // The limit is 62: two 12-pixel font heights in from the right edge, with 6 pixels of slack.
    EXPECT_LT(leftmost, 80 - 2 * 12 + 6);  // second line to its left
}
