// Windows' pixel rules for lines, shapes, fills and raster modes.
#include "tests/platform/gdi/gdi_fixture.h"

#include "platform/win/metrics.h"

// Draws small figures on a canvas and checks which pixels changed. The usual path is to make a
// Canvas, select pens, brushes or modes into its DC, call the drawing function, and read the
// result back as single pixels, as a text picture, or as a count of changed pixels with their
// bounding box. Settings stay in a DC between calls, so later steps of a test build on earlier
// ones. Right and bottom bounds are exclusive throughout, which explains most of the expected
// numbers.
TEST(GdiLines, LineLeavesOutItsEndPointAndMovesThePosition)
{
    Canvas c(8, 4);
    MoveToEx(c.dc(), 1, 1, nullptr);
    EXPECT_TRUE(LineTo(c.dc(), 6, 1));
    EXPECT_EQ(c.Picture(), "........\n"
                           ".#####..\n"
                           "........\n"
                           "........\n");
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 1);
    // The next segment starts where the last one stopped short.
    LineTo(c.dc(), 6, 3);
    EXPECT_EQ(c.At(6, 1), kBlack);
    EXPECT_EQ(c.At(6, 2), kBlack);
    EXPECT_EQ(c.At(6, 3), kWhite);
    // MoveTo returns the previous position, with x in the low word and y in the high word.
    EXPECT_EQ(MoveTo(c.dc(), 0, 0), MAKELONG(6, 3));
}

TEST(GdiLines, DiagonalsAndPolylineEndpoints)
{
    Canvas c(6, 6);
    const POINT pts[] = {{0, 0}, {4, 4}, {4, 0}};
    // The corner (4,4) is the end of the first segment and is painted as the start of the second.
    // The last vertex, (4,0), is nobody's start and stays white.
    EXPECT_TRUE(Polyline(c.dc(), pts, 3));
    EXPECT_EQ(c.Picture(), "#.....\n"
                           ".#..#.\n"
                           "..#.#.\n"
                           "...##.\n"
                           "....#.\n"
                           "......\n");
}

TEST(GdiShapes, RectangleLeavesOutRightAndBottomEdges)
{
    Canvas c(12, 12);
    {
        Selected<HBRUSH> brush(c.dc(), CreateSolidBrush(kRed));
        // The box from 0 to 10 covers pixels 0 to 9 in both directions, with the black outline
        // inside it.
        EXPECT_TRUE(Rectangle(c.dc(), 0, 0, 10, 10));
    }
    EXPECT_EQ(c.At(0, 0), kBlack);
    EXPECT_EQ(c.At(9, 9), kBlack);
    EXPECT_EQ(c.At(9, 0), kBlack);
    EXPECT_EQ(c.At(10, 5), kWhite);
    EXPECT_EQ(c.At(5, 10), kWhite);
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(8, 8), kRed);
    RECT box;
    // Outline and red inside both differ from white, so all 10 * 10 pixels count.
    EXPECT_EQ(c.Ink(kWhite, &box), 100);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 10);
}

TEST(GdiShapes, RectangleWithNullPenIsOnePixelSmaller)
{
    Canvas c(12, 12);
    SelectObject(c.dc(), reinterpret_cast<HPEN>(GetStockObject(NULL_PEN)));
    SelectObject(c.dc(), reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Without a pen the fill does not take over the last row and column of the outline: 9 * 9 = 81
    // pixels remain.
    Rectangle(c.dc(), 0, 0, 10, 10);
    RECT box;
    EXPECT_EQ(c.Ink(kWhite, &box), 81);
    EXPECT_EQ(box.right, 9);
    EXPECT_EQ(box.bottom, 9);
}

TEST(GdiShapes, InsideFramePenStaysInsideTheBox)
{
    Canvas c(20, 20);
    Selected<HPEN> pen(c.dc(), CreatePen(PS_INSIDEFRAME, 3, kBlack));
    SelectObject(c.dc(), reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    // The three-pixel frame covers 2, 3 and 4 from the left and top edges, so (5,5) is the first
    // free pixel. A pen centred on the edge would have reached out to 1.
    Rectangle(c.dc(), 2, 2, 12, 12);
    RECT box;
    c.Ink(kWhite, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 12);
    EXPECT_EQ(box.bottom, 12);
    EXPECT_EQ(c.At(4, 4), kBlack);
    EXPECT_EQ(c.At(5, 5), kWhite);
}

TEST(GdiShapes, EllipseStaysInItsBox)
{
    Canvas c(24, 24);
    SelectObject(c.dc(), reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The ink must touch all four sides of the box, with right and bottom exclusive, so the
    // ellipse may be neither too large nor too small. Its centre is (12,9).
    Ellipse(c.dc(), 2, 4, 22, 14);
    RECT box;
    c.Ink(kWhite, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.right, 22);
    EXPECT_EQ(box.bottom, 14);
    EXPECT_EQ(c.At(2, 4), kWhite); // the corner is outside the ellipse
    EXPECT_EQ(c.At(12, 9), kBlack);
}

TEST(GdiFills, FillRectFrameRectAndInvertRect)
{
    Canvas c(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    // Width 6 - 2 = 4 and height 5 - 2 = 3 make the 12 pixels expected below.
    RECT r{2, 2, 6, 5};
    EXPECT_TRUE(FillRect(c.dc(), &r, red));
    RECT box;
    EXPECT_EQ(c.Ink(kWhite, &box), 12);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 5);

    c.Fill(kWhite);
    FrameRect(c.dc(), &r, red);
    EXPECT_EQ(c.Picture(), "..........\n"
                           "..........\n"
                           "..####....\n"
                           "..#..#....\n"
                           "..####....\n"
                           "..........\n"
                           "..........\n"
                           "..........\n"
                           "..........\n"
                           "..........\n");
    // Inversion covers the whole rectangle: the red frame turns cyan, the white inside turns
    // black, and (6,5), the exclusive corner, is untouched.
    InvertRect(c.dc(), &r);
    EXPECT_EQ(c.At(2, 2), RGB(0, 255, 255));
    EXPECT_EQ(c.At(3, 3), kBlack);
    EXPECT_EQ(c.At(6, 5), kWhite);
    DeleteObject(red);

    // An empty or inverted rectangle paints nothing.
    c.Fill(kWhite);
    RECT backwards{6, 5, 2, 2};
    FillRect(c.dc(), &backwards, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Ink(kWhite), 0);
}

TEST(GdiFills, SystemColorBrushesPaintBeforeAnyWindow)
{
    Canvas c(4, 4);
    RECT r{0, 0, 4, 4};
    // A system colour can stand in for a brush handle as its index plus one. The added one keeps
    // index 0 from looking like a null handle.
    const auto colourBrush = [](int index) { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1)); };
    const COLORREF before = GetSysColor(COLOR_WINDOW);
    const int index = COLOR_WINDOW;
    const COLORREF odd = RGB(1, 2, 3);
    // An unusual value shows that the fill reads the present system colour and not a fixed
    // default.
    SetSysColors(1, &index, &odd);
    EXPECT_EQ(FillRect(c.dc(), &r, colourBrush(COLOR_WINDOW)), 1);
    EXPECT_EQ(c.At(3, 3), odd);
    // System colours do not belong to this canvas, so the old value is put back for the tests that
    // follow.
    SetSysColors(1, &index, &before);
    EXPECT_EQ(FillRect(c.dc(), &r, colourBrush(PD_COLOR_COUNT)), 0) << "no such colour";
}

TEST(GdiPolygons, AlternateFillLeavesTheStarsCentreHollowWindingFillsIt)
{
    const POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(40, 40);
        SelectObject(c.dc(), reinterpret_cast<HPEN>(GetStockObject(NULL_PEN)));
        SelectObject(c.dc(), reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Returns the previous mode, which is ALTERNATE in both rounds because each round has a
        // new canvas.
        EXPECT_EQ(SetPolyFillMode(c.dc(), mode), ALTERNATE);
        Polygon(c.dc(), star, 5);
        // The outline runs around the centre twice. ALTERNATE counts crossings and finds an even
        // number, so the centre stays hollow; WINDING fills wherever the turns do not cancel out.
        EXPECT_EQ(c.At(20, 20), mode == ALTERNATE ? kWhite : kBlack) << mode;
        EXPECT_EQ(c.At(20, 6), kBlack) << mode;  // a point of the star
        EXPECT_EQ(c.At(4, 30), kWhite) << mode;  // outside
    }
}

TEST(GdiPolygons, FilledSquareCoversPixelsWhoseCentresAreInside)
{
    Canvas c(8, 8);
    SelectObject(c.dc(), reinterpret_cast<HPEN>(GetStockObject(NULL_PEN)));
    SelectObject(c.dc(), reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    // Pixel centres inside the square lie at x 1.5 to 4.5 and y 1.5 to 3.5, so 4 * 3 = 12 pixels
    // are filled.
    Polygon(c.dc(), square, 4);
    RECT box;
    EXPECT_EQ(c.Ink(kWhite, &box), 12);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 5);
    // With the pen the outline reaches the vertices themselves.
    SelectObject(c.dc(), reinterpret_cast<HPEN>(GetStockObject(BLACK_PEN)));
    // The outline passes through the vertices at x = 5 and y = 4, adding a column and a row: 5 * 4
    // = 20.
    Polygon(c.dc(), square, 4);
    EXPECT_EQ(c.Ink(kWhite, &box), 20);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 5);
}

TEST(GdiRaster, XorModesDrawnTwiceRestore)
{
    // Each of these modes is its own inverse for a fixed pen: x ^ p ^ p is x again, and the same
    // holds for a plain NOT and for the inverted XOR.
    for (int mode : {R2_NOT, R2_XORPEN, R2_NOTXORPEN}) {
        Canvas c(20, 20);
        HBRUSH red = CreateSolidBrush(kRed);
        // Only the left half is red, so the figures cross two different backgrounds.
        RECT r{0, 0, 10, 20};
        FillRect(c.dc(), &r, red);
        DeleteObject(red);
        const std::string before = c.Picture();
        const COLORREF left = c.At(5, 5);
        Selected<HPEN> pen(c.dc(), CreatePen(PS_SOLID, 1, kBlue));
        SetROP2(c.dc(), mode);
        // An empty brush keeps the mode from being applied to the inside of the rectangle.
        SelectObject(c.dc(), reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        Rectangle(c.dc(), 3, 3, 17, 17);
        MoveToEx(c.dc(), 0, 10, nullptr);
        LineTo(c.dc(), 20, 10);
        EXPECT_NE(c.Picture(), before) << mode;
        Rectangle(c.dc(), 3, 3, 17, 17);
        // The first line left the position at (20,10), so it must be set again or the second line
        // would not cover the same pixels.
        MoveToEx(c.dc(), 0, 10, nullptr);
        LineTo(c.dc(), 20, 10);
        EXPECT_EQ(c.Picture(), before) << mode;
        EXPECT_EQ(c.At(5, 5), left) << mode;
    }
}

TEST(GdiRaster, BinaryModesComputeTheirFunction)
{
    // The function works on each bit of each channel. XOR of pen (FF, 0F, 00) and destination (0F,
    // 0F, 0F) gives (F0, 00, 0F); R2_NOT ignores the pen and turns (0F, F0, 00) into (F0, 0F, FF).
    struct Case {
        int mode;
        COLORREF pen, dest, result;
    } cases[] = {
        {R2_COPYPEN, RGB(0x12, 0x34, 0x56), kWhite, RGB(0x12, 0x34, 0x56)},
        {R2_NOT, kRed, RGB(0x0F, 0xF0, 0x00), RGB(0xF0, 0x0F, 0xFF)},
        {R2_XORPEN, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0x0F), RGB(0xF0, 0x00, 0x0F)},
        {R2_MASKPEN, RGB(0xF0, 0xF0, 0x00), RGB(0x3C, 0xFF, 0xFF), RGB(0x30, 0xF0, 0x00)},
        {R2_MERGEPEN, RGB(0xF0, 0x00, 0x00), RGB(0x0F, 0x00, 0x01), RGB(0xFF, 0x00, 0x01)},
        {R2_NOTCOPYPEN, RGB(0xF0, 0x00, 0xFF), kWhite, RGB(0x0F, 0xFF, 0x00)},
        {R2_BLACK, kRed, kWhite, kBlack},
        {R2_WHITE, kRed, kBlack, kWhite},
        {R2_NOP, kRed, kBlue, kBlue},
    };
    for (const Case& k : cases) {
        Canvas c(4, 2, k.dest);
        Selected<HPEN> pen(c.dc(), CreatePen(PS_SOLID, 1, k.pen));
        SetROP2(c.dc(), k.mode);
        MoveToEx(c.dc(), 0, 0, nullptr);
        // Only row 0 is drawn; row 1 shows that the mode affects nothing beyond the line.
        LineTo(c.dc(), 4, 0);
        EXPECT_EQ(c.At(1, 0), k.result) << k.mode;
        EXPECT_EQ(c.At(1, 1), k.dest) << k.mode;
    }
}

TEST(GdiRaster, FocusRectIsDottedAndUndoesItself)
{
    Canvas c(12, 8);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT half{0, 0, 6, 8};
    FillRect(c.dc(), &half, red);
    DeleteObject(red);
    const std::string before = c.Picture();
    RECT r{1, 1, 11, 7};
    // The frame runs from (1,1) to (10,6). Among the points checked on it, those with an even x +
    // y are inverted: (7,1) changes, (8,1) does not.
    DrawFocusRect(c.dc(), &r);
    // Every other pixel of the frame, the inside untouched.
    EXPECT_EQ(c.At(7, 1), kBlack);  // white inverted
    EXPECT_EQ(c.At(8, 1), kWhite);
    EXPECT_EQ(c.At(1, 1), RGB(0, 255, 255)); // red inverted
    EXPECT_EQ(c.At(5, 3), kRed);
    EXPECT_EQ(c.At(2, 1), kRed);
    EXPECT_EQ(c.At(10, 6), kBlack); // the frame's last pixel lies inside the rectangle
    EXPECT_EQ(c.At(11, 7), kWhite);
    // The same dots are inverted a second time, so no saved background is needed to remove the
    // rectangle.
    DrawFocusRect(c.dc(), &r);
    EXPECT_EQ(c.Picture(), before);
}

TEST(GdiRaster, PatBltOperations)
{
    Canvas c(8, 2, RGB(0x10, 0x20, 0x30));
    // With a white pattern PATINVERT flips every bit, so it gives the same result as DSTINVERT:
    // 0x10 becomes 0xEF.
    SelectObject(c.dc(), reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    struct Case {
        DWORD rop;
        COLORREF result;
    } cases[] = {
        {PATCOPY, kWhite},
        {PATINVERT, RGB(0xEF, 0xDF, 0xCF)},
        {DSTINVERT, RGB(0xEF, 0xDF, 0xCF)},
        {BLACKNESS, kBlack},
        {WHITENESS, kWhite},
    };
    for (const Case& k : cases) {
        // Filled again for each operation, because the earlier result would otherwise be its
        // destination.
        c.Fill(RGB(0x10, 0x20, 0x30));
        EXPECT_TRUE(PatBlt(c.dc(), 0, 0, 4, 1, k.rop));
        EXPECT_EQ(c.At(3, 0), k.result) << std::hex << k.rop;
        EXPECT_EQ(c.At(4, 0), RGB(0x10, 0x20, 0x30));
        EXPECT_EQ(c.At(0, 1), RGB(0x10, 0x20, 0x30));
    }
    EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 4, 1, SRCCOPY)); // needs a source
}

TEST(GdiPixels, SetPixelGetPixelAndClipping)
{
    Canvas c(10, 10);
    EXPECT_EQ(SetPixel(c.dc(), 3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc(), 3, 4), RGB(1, 2, 3));
    // Valid columns are 0 to 9; reading or writing outside them gives CLR_INVALID.
    EXPECT_EQ(GetPixel(c.dc(), 10, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc(), -1, 0, kBlack), CLR_INVALID);

    EXPECT_EQ(IntersectClipRect(c.dc(), 2, 2, 8, 8), SIMPLEREGION);
    // Cutting a hole into a rectangle leaves an area that one rectangle cannot describe, hence the
    // complex result.
    EXPECT_EQ(ExcludeClipRect(c.dc(), 4, 4, 6, 6), COMPLEXREGION);
    // The fill respects the clip: only the ring between the two rectangles turns black, and both
    // the hole and the border stay white.
    c.Fill(kBlack);
    EXPECT_EQ(GetPixel(c.dc(), 3, 3), kBlack);
    // A pixel inside the bitmap but outside the clip cannot be read either.
    EXPECT_EQ(GetPixel(c.dc(), 4, 4), CLR_INVALID);
    RECT box;
    // The box encloses the whole clip, with the hole ignored.
    EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 8);
    SelectClipRgn(c.dc(), nullptr);
    EXPECT_EQ(GetPixel(c.dc(), 1, 1), kWhite);
    EXPECT_EQ(GetPixel(c.dc(), 5, 5), kWhite);

    HRGN rgn = CreateRectRgn(0, 0, 3, 3);
    EXPECT_EQ(SelectClipRgn(c.dc(), rgn), SIMPLEREGION);
    DeleteObject(rgn); // the DC holds its own copy
    c.Fill(kRed);
    EXPECT_EQ(GetPixel(c.dc(), 2, 2), kRed);
    EXPECT_EQ(GetPixel(c.dc(), 3, 3), CLR_INVALID);
}

TEST(GdiCoordinates, OriginsMoveDrawingAndSaveDcRestoresThem)
{
    Canvas c(10, 10);
    const int level = SaveDC(c.dc());
    EXPECT_EQ(level, 1);
    SetViewportOrg(c.dc(), 5, 5);
    SetWindowOrg(c.dc(), 2, 0);
    POINT p{2, 0};
    // Device = logical - window origin + viewport origin, so x = 2 - 2 + 5 = 5 and y = 0 - 0 + 5 =
    // 5.
    LPtoDP(c.dc(), &p, 1);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    SetPixel(c.dc(), 3, 1, kBlack);
    SetTextColor(c.dc(), kRed);
    EXPECT_EQ(SaveDC(c.dc()), 2);
    SetBkMode(c.dc(), TRANSPARENT);
    // -1 means the latest save. Only the background mode changed after it, so the origins and the
    // red text colour remain.
    EXPECT_TRUE(RestoreDC(c.dc(), -1));
    EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
    EXPECT_EQ(GetTextColor(c.dc()), kRed);
    EXPECT_EQ(GetViewportOrg(c.dc()), MAKELONG(5, 5));
    // Goes back to the first save, taken before the origins and the text colour were changed.
    EXPECT_TRUE(RestoreDC(c.dc(), level));
    EXPECT_EQ(GetViewportOrg(c.dc()), 0u);
    EXPECT_EQ(GetTextColor(c.dc()), kBlack);
    // Restoring a level also removes it, so level 1 no longer exists.
    EXPECT_FALSE(RestoreDC(c.dc(), 1));
    // Logical (3,1) went to device (3 - 2 + 5, 1 + 5).
    EXPECT_EQ(c.Ink(kWhite), 1);
    EXPECT_EQ(c.At(6, 6), kBlack);
}

TEST(GdiPens, DottedPenLeavesGapsOpaqueModeFillsThemWithBackground)
{
    Canvas c(12, 2, kBlue);
    Selected<HPEN> pen(c.dc(), CreatePen(PS_DOT, 1, kBlack));
    SetBkMode(c.dc(), TRANSPARENT);
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 12, 0);
    EXPECT_EQ(c.At(0, 0), kBlack);
    int gaps = 0;
    for (int x = 0; x < 12; ++x)
        gaps += c.At(x, 0) == kBlue;
    // Only a minimum number of gaps is asked for, not the exact dot pattern.
    EXPECT_GT(gaps, 3);
    SetBkMode(c.dc(), OPAQUE);
    // In OPAQUE mode the gaps take the background colour, so no blue may show through in the
    // columns checked.
    SetBkColor(c.dc(), kWhite);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 12, 1);
    for (int x = 0; x < 11; ++x)
        EXPECT_NE(c.At(x, 1), kBlue) << x;
}

TEST(GdiPens, WidePenIsCentredOnTheLine)
{
    Canvas c(20, 20);
    Selected<HPEN> pen(c.dc(), CreatePen(PS_SOLID, 5, kBlack));
    MoveToEx(c.dc(), 5, 10, nullptr);
    // Five pixels centred on y = 10 cover 8 to 12, two on each side.
    LineTo(c.dc(), 15, 10);
    EXPECT_EQ(c.At(10, 8), kBlack);
    EXPECT_EQ(c.At(10, 12), kBlack);
    EXPECT_EQ(c.At(10, 14), kWhite);
    EXPECT_EQ(c.At(10, 6), kWhite);
}

TEST(GdiBrushes, HatchAndPatternBrushes)
{
    Canvas c(16, 16);
    {
        Selected<HBRUSH> hatch(c.dc(), CreateHatchBrush(HS_HORIZONTAL, kRed));
        // Only the hatch lines are painted; the gaps keep the white of the canvas.
        SetBkMode(c.dc(), TRANSPARENT);
        PatBlt(c.dc(), 0, 0, 16, 16, PATCOPY);
    }
    int red = 0, white = 0;
    for (int y = 0; y < 16; ++y) {
        red += c.At(3, y) == kRed;
        white += c.At(3, y) == kWhite;
    }
    // The hatch repeats every 8 rows, so 16 rows hold two lines and 14 rows between them.
    EXPECT_EQ(red, 2);
    EXPECT_EQ(white, 14);

    // A monochrome pattern paints 0 bits in the text colour, 1 bits in the background colour.
    // Rows of one byte each, padded to 16 bits; bit 7 is the leftmost pixel.
    const BYTE rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    // 0x55 is 01010101, so the first pixel is a 0 bit and the next a 1; 0xAA on the next row is
    // the reverse, which makes a checkerboard.
    HBITMAP checker = CreateBitmap(8, 8, 1, 1, rows);
    ASSERT_NE(checker, nullptr);
    SetTextColor(c.dc(), kRed);
    SetBkColor(c.dc(), kBlue);
    {
        Selected<HBRUSH> pattern(c.dc(), CreatePatternBrush(checker));
        PatBlt(c.dc(), 0, 0, 16, 16, PATCOPY);
    }
    DeleteObject(checker);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 0), kBlue);
    EXPECT_EQ(c.At(0, 1), kBlue);
    // Column 8 repeats column 0 of the 8x8 pattern, and (9,9) repeats (1,1), which is a 0 bit in
    // 0xAA.
    EXPECT_EQ(c.At(8, 0), kRed);
    EXPECT_EQ(c.At(9, 9), kRed);
}
