// Fonts from LOGFONT, text metrics, alignment, rotation and DrawText.
#include "tests/platform/gdi/gdi_fixture.h"

#include <cstring>

namespace {

// The one angle is passed as both escapement and orientation, in tenths of a degree, so the glyphs
// turn together with their line. The width of 0 leaves the choice of width to the font mapper.
HFONT Font(int height, int escapement = 0, const char* face = "Arial", int weight = FW_NORMAL)
{
    return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

} // namespace

TEST(GdiFont, NegativeHeightIsTheCharacterHeightPositiveTheCell)
{
    // The canvas is tiny because this test only asks its DC for metrics and draws nothing.
    Canvas c(4, 4);
    TEXTMETRIC tm;
    {
        Selected<HFONT> f(c.dc(), Font(-20));
        ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
        // Internal leading is the part of the cell above the characters, so cell height less
        // leading gives the character height asked for with -20.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    }
    {
        Selected<HFONT> f(c.dc(), Font(20));
        ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
        // A positive height is an upper limit for the whole cell. The mapper may settle a little
        // lower, hence the band from 18 to 20 and not one exact value.
        EXPECT_LE(tm.tmHeight, 20);
        EXPECT_GE(tm.tmHeight, 18);
    }
    // The stock fonts of Windows 3.1.
    SelectObject(c.dc(), reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    GetTextMetrics(c.dc(), &tm);
    EXPECT_GE(tm.tmHeight, 14);
    EXPECT_LE(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    char face[LF_FACESIZE];
    // The count leaves out the terminator: "System" is 6.
    EXPECT_EQ(GetTextFace(c.dc(), sizeof face, face), 6);
    EXPECT_STREQ(face, "System");
    SelectObject(c.dc(), reinterpret_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)));
    GetTextFace(c.dc(), sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");
    char small[4];
    // A buffer of 4 takes three characters and the terminator, so the name is cut to "MS " and the
    // count is 3.
    EXPECT_EQ(GetTextFace(c.dc(), sizeof small, small), 3);
    EXPECT_STREQ(small, "MS ");
}

TEST(GdiFont, ExtentsGrowWithTheTextAndMatchEachOther)
{
    Canvas c(4, 4);
    Selected<HFONT> f(c.dc(), Font(-16));
    SIZE one, two;
    ASSERT_TRUE(GetTextExtentPoint(c.dc(), "Paper", 5, &one));
    // A count of -1 measures up to the terminator, here all nine characters. The longer text must
    // come out wider but no taller, since height depends on the font alone.
    ASSERT_TRUE(GetTextExtentPoint(c.dc(), "Paperdesk", -1, &two));
    EXPECT_GT(two.cx, one.cx);
    EXPECT_EQ(one.cy, two.cy);
    // The older call packs both extents in one DWORD, width in the low word and height in the high
    // word. It has to agree with the SIZE filled above.
    const DWORD packed = GetTextExtent(c.dc(), "Paper", 5);
    EXPECT_EQ(LOWORD(packed), one.cx);
    EXPECT_EQ(HIWORD(packed), one.cy);
    SIZE none;
    GetTextExtentPoint(c.dc(), "", 0, &none);
    EXPECT_EQ(none.cx, 0);
    // The character range includes both ends, so 'i' to 'j' writes two widths and needs two slots.
    int widths[2];
    ASSERT_TRUE(GetCharWidth(c.dc(), 'i', 'j', widths));
    EXPECT_GT(widths[0], 0);
}

TEST(GdiText, TextOutDrawsInTheTextColourAndOpaqueModeFillsTheCell)
{
    Canvas c(80, 30, kBlue);
    Selected<HFONT> f(c.dc(), Font(-16));
    SetTextColor(c.dc(), kRed);
    SetBkColor(c.dc(), kWhite);
    SetBkMode(c.dc(), TRANSPARENT);
    ASSERT_TRUE(TextOut(c.dc(), 2, 2, "Hi", 2));
    RECT ink;
    // Blue is passed as the background, so n counts the pixels that the text changed and ink
    // receives their bounds.
    const int n = c.Ink(kBlue, &ink);
    EXPECT_GT(n, 10);
    // Each comparison adds 0 or 1. The sum also catches white pixels: the background colour is set
    // to white, and in TRANSPARENT mode none of it may reach the canvas.
    int other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            other += c.At(x, y) != kBlue && c.At(x, y) != kRed;
    EXPECT_EQ(other, 0); // no antialiasing
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 2);

    c.Fill(kBlue);
    SetBkMode(c.dc(), OPAQUE);
    TextOut(c.dc(), 2, 2, "Hi", 2);
    SIZE s;
    GetTextExtentPoint(c.dc(), "Hi", 2, &s);
    // The cell starts at (2,2) and is s.cx by s.cy, so its last pixel is at 2 + s.cx - 1 and
    // column 2 + s.cx is already outside. The corners can be tested for white because the strokes
    // of "Hi" do not reach them.
    EXPECT_EQ(c.At(2, 2), kWhite);
    EXPECT_EQ(c.At(2 + s.cx - 1, 2 + s.cy - 1), kWhite);
    EXPECT_EQ(c.At(2 + s.cx, 2), kBlue);
}

TEST(GdiText, AlignmentMovesTheTextAroundTheReferencePoint)
{
    Canvas c(120, 60);
    Selected<HFONT> f(c.dc(), Font(-16));
    SetBkMode(c.dc(), TRANSPARENT);
    // The flags say on which side of the reference point (60,30) the ink must lie. With
    // TA_BASELINE it lies above, because "Wx" has no descenders.
    struct Case {
        UINT align;
        bool leftOf, above;
    } cases[] = {
        {TA_LEFT | TA_TOP, false, false},
        {TA_RIGHT | TA_TOP, true, false},
        {TA_LEFT | TA_BOTTOM, false, true},
        {TA_RIGHT | TA_BASELINE, true, true},
    };
    for (const Case& k : cases) {
        // The canvas is wiped for each case, since the ink bounds would otherwise include the text
        // of the case before.
        c.Fill(kWhite);
        SetTextAlign(c.dc(), k.align);
        TextOut(c.dc(), 60, 30, "Wx", 2);
        RECT ink;
        ASSERT_GT(c.Ink(kWhite, &ink), 0) << k.align;
        // The bounds allow one pixel past the point on the right and bottom edges, as in 61 for x
        // = 60.
        if (k.leftOf)
            EXPECT_LE(ink.right, 61) << k.align;
        else
            EXPECT_GE(ink.left, 60) << k.align;
        if (k.above)
            EXPECT_LE(ink.bottom, 31) << k.align;
        else
            EXPECT_GE(ink.top, 30) << k.align;
    }
    // TA_CENTER straddles the point.
    c.Fill(kWhite);
    // Four wide letters make the text long enough to reach more than five pixels to either side of
    // x = 60.
    SetTextAlign(c.dc(), TA_CENTER | TA_TOP);
    TextOut(c.dc(), 60, 30, "WWWW", 4);
    RECT ink;
    c.Ink(kWhite, &ink);
    EXPECT_LT(ink.left, 55);
    EXPECT_GT(ink.right, 65);
}

TEST(GdiText, UpdateCpDrawsAtAndAdvancesTheCurrentPosition)
{
    Canvas c(100, 30);
    Selected<HFONT> f(c.dc(), Font(-16));
    SetTextAlign(c.dc(), TA_UPDATECP);
    MoveToEx(c.dc(), 10, 5, nullptr);
    // With TA_UPDATECP the coordinates 0, 0 are ignored and the text starts at the current
    // position (10,5). Afterwards x has advanced by the width of the text, while y stays.
    TextOut(c.dc(), 0, 0, "Ab", 2);
    SIZE s;
    GetTextExtentPoint(c.dc(), "Ab", 2, &s);
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 10 + s.cx);
    EXPECT_EQ(p.y, 5);
}

TEST(GdiText, EscapementTurnsTheTextIntoTheRightQuadrant)
{
    // From (60,60), top-left aligned: 0 runs right and down, 900 runs up and
    // right, 1800 left and up, 2700 down and left.
    struct Case {
        int escapement;
        bool right, below; // where the ink lies from the reference point
        bool tall;         // runs vertically
    } cases[] = {
        {0, true, true, false},
        {900, true, false, true},
        {1800, false, false, false},
        {2700, false, true, true},
    };
    for (const Case& k : cases) {
        Canvas c(120, 120);
        // Canvas and font are made anew for each angle, so no ink or selected font carries over.
        Selected<HFONT> f(c.dc(), Font(-14, k.escapement));
        SetBkMode(c.dc(), TRANSPARENT);
        TextOut(c.dc(), 60, 60, "Caption", 7);
        RECT ink;
        ASSERT_GT(c.Ink(kWhite, &ink), 20) << k.escapement;
        if (k.right)
            EXPECT_GE(ink.left, 59) << k.escapement;
        else
            EXPECT_LE(ink.right, 61) << k.escapement;
        if (k.below)
            EXPECT_GE(ink.top, 59) << k.escapement;
        else
            EXPECT_LE(ink.bottom, 61) << k.escapement;
        // Seven letters are much longer than they are high, so the longer side of the ink's box
        // tells whether the line runs vertically.
        const int w = ink.right - ink.left, h = ink.bottom - ink.top;
        EXPECT_EQ(h > w, k.tall) << k.escapement;
    }
}

TEST(GdiDrawText, HorizontalAlignment)
{
    Canvas c(200, 20);
    Selected<HFONT> f(c.dc(), Font(-14));
    SetBkMode(c.dc(), TRANSPARENT);
    SIZE s;
    GetTextExtentPoint(c.dc(), "Folder", 6, &s);
    // The rectangle runs from 10 to 190, 180 wide. If s.cx were 40, the cells would be 10 to 50 on
    // the left, 80 to 120 centred (10 + 140 / 2) and 150 to 190 on the right.
    struct Case {
        UINT format;
        int left, right; // the text cell expected
    } cases[] = {
        {DT_LEFT, 10, 10 + s.cx},
        {DT_CENTER, 10 + (180 - s.cx) / 2, 10 + (180 - s.cx) / 2 + s.cx},
        {DT_RIGHT, 190 - s.cx, 190},
    };
    for (const Case& k : cases) {
        c.Fill(kWhite);
        RECT r{10, 0, 190, 20};
        // DrawText returns the height of the text it laid out, which for a single line is the
        // extent's cy.
        EXPECT_EQ(DrawText(c.dc(), "Folder", -1, &r, k.format | DT_SINGLELINE), s.cy);
        RECT ink;
        ASSERT_GT(c.Ink(kWhite, &ink), 0);
        // The first pair of checks lets the ink overhang its cell by one pixel. The second pair
        // wants it within four pixels of both edges, which leaves room for the blank margins of
        // the glyphs and still tells the three alignments apart.
        EXPECT_GE(ink.left, k.left - 1) << k.format;
        EXPECT_LE(ink.right, k.right + 1) << k.format;
        EXPECT_LT(ink.left, k.left + 4) << k.format;
        EXPECT_GT(ink.right, k.right - 4) << k.format;
    }
}

TEST(GdiDrawText, CalcRectWordBreakAndVerticalCentre)
{
    Canvas c(200, 100);
    Selected<HFONT> f(c.dc(), Font(-14));
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    SIZE word;
    GetTextExtentPoint(c.dc(), "alpha", 5, &word);

    // The width has room for one "alpha" and two spare pixels, not for two words, so the text must
    // break into three lines. DT_CALCRECT keeps the top at 5 and moves the bottom down from there.
    RECT r{5, 5, 5 + word.cx + 2, 5};
    const int h = DrawText(c.dc(), "alpha alpha alpha", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 5 + 3 * tm.tmHeight);
    EXPECT_LE(r.right, 5 + word.cx + 2);
    EXPECT_EQ(c.Ink(kWhite), 0); // measuring draws nothing
    // A word wider than the line stays whole and widens the rectangle.
    RECT tight{0, 0, 3, 0};
    DrawText(c.dc(), "alpha", -1, &tight, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(tight.right, word.cx);
    EXPECT_EQ(tight.bottom, tm.tmHeight);

    RECT one{0, 0, 0, 0};
    // With prefix handling "&&" stands for one literal ampersand, so the width must be that of
    // "A&B".
    DrawText(c.dc(), "A&&B", -1, &one, DT_SINGLELINE | DT_CALCRECT);
    SIZE ab;
    GetTextExtentPoint(c.dc(), "A&B", 3, &ab);
    EXPECT_EQ(one.right, ab.cx);
    EXPECT_EQ(one.bottom, ab.cy);
    RECT raw{0, 0, 0, 0};
    // DT_NOPREFIX measures both ampersands as they are, which makes the same text wider.
    DrawText(c.dc(), "A&&B", -1, &raw, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GT(raw.right, one.right);

    RECT lines{0, 0, 200, 0};
    // "\r\n" counts as one break just like "\n", so there are three lines and no empty one.
    EXPECT_EQ(DrawText(c.dc(), "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);

    SetBkMode(c.dc(), TRANSPARENT);
    RECT box{0, 0, 200, 100};
    // DT_VCENTER works only together with DT_SINGLELINE. The box is 100 high, so the ink must lie
    // within one line height of y = 50.
    DrawText(c.dc(), "x", 1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    RECT ink;
    c.Ink(kWhite, &ink);
    EXPECT_GT(ink.top, 50 - tm.tmHeight);
    EXPECT_LT(ink.bottom, 50 + tm.tmHeight);
}

TEST(GdiDrawText, PrefixUnderlinesAndClipping)
{
    Canvas c(100, 30);
    Selected<HFONT> f(c.dc(), Font(-14));
    SetBkMode(c.dc(), TRANSPARENT);
    RECT r{0, 0, 100, 30};
    DrawText(c.dc(), "&Open", -1, &r, DT_SINGLELINE);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    SIZE o;
    GetTextExtentPoint(c.dc(), "O", 1, &o);
    // The underline runs under the "O" one pixel below the baseline.
    int under = 0;
    for (int x = 0; x < o.cx; ++x)
        under += c.At(x, tm.tmAscent + 1) == kBlack;
    // One pixel of the cell's width may stay without underline.
    EXPECT_GE(under, o.cx - 1);

    c.Fill(kWhite);
    RECT narrow{0, 0, 10, 30};
    // The text is wider than the 10 pixels of the rectangle. DrawText clips at its right edge by
    // default, and the second call with DT_NOCLIP shows that the text really does run past it.
    DrawText(c.dc(), "Wide text", -1, &narrow, DT_SINGLELINE);
    RECT ink;
    c.Ink(kWhite, &ink);
    EXPECT_LE(ink.right, 10);
    c.Fill(kWhite);
    DrawText(c.dc(), "Wide text", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    c.Ink(kWhite, &ink);
    EXPECT_GT(ink.right, 10);
}

TEST(GdiText, AnsiTextConvertsBothWays)
{
    // These bytes are Windows-1252: 0x80 is the euro sign and 0x93 and 0x94 are the curly quotes,
    // which Latin-1 would turn into control characters.
    const char text[] = "\x80 caf\xE9 \x93q\x94";
    const QString u = PdAnsiToQString(text, -1);
    EXPECT_EQ(u, QString::fromUtf8("€ café “q”"));
    EXPECT_EQ(PdQStringToAnsi(u), std::string(text));
    // A character that the code page lacks becomes a single question mark, however many UTF-8
    // bytes it takes.
    EXPECT_EQ(PdQStringToAnsi(QString::fromUtf8("漢")), "?");
}
