// Block transfers: raster operations, masks, monochrome/colour conversion, stretching.
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

// A 4x1 monochrome bitmap from one byte of pixels (bit 7 leftmost).
HBITMAP MonoRow(BYTE bits)
{
    // Rows given to CreateBitmap are padded to 16 bits, hence the second byte. Only the upper four
    // bits of the first are pixels: 0x30 gives 0, 0, 1, 1.
    const BYTE row[2] = {bits, 0};
    return CreateBitmap(4, 1, 1, 1, row);
}

} // namespace

TEST(GdiBlit, TernaryOperationsOverColourPixels)
{
    const COLORREF src = RGB(0xF0, 0x0F, 0x3C), dst = RGB(0xCC, 0xAA, 0x0F), pat = RGB(0x55, 0xFF, 0x00);
    // Inverting a COLORREF also sets its unused top byte. ~src is 0xFFC3F00F, and the mask brings
    // it back to the colour 0xC3F00F.
    auto bits = [](COLORREF c) { return c & 0xFFFFFF; };
    // PSDPxax takes the destination where the source bit is 1 and the pattern where it is 0. For
    // the red channel, ((0x55 ^ 0xCC) & 0xF0) ^ 0x55 = 0xC5. DSPDxax selects the other way, the
    // pattern on 1 and the destination on 0, and gives 0x5C.
    struct Case {
        DWORD rop;
        COLORREF result;
    } cases[] = {
        {SRCCOPY, src},
        {SRCAND, src & dst},
        {SRCPAINT, src | dst},
        {SRCINVERT, src ^ dst},
        {SRCERASE, bits(src & ~dst)},
        {NOTSRCCOPY, bits(~src)},
        {NOTSRCERASE, bits(~(src | dst))},
        {MERGECOPY, pat & src},
        {MERGEPAINT, bits(~src | dst)},
        {PATCOPY, pat},
        {PATINVERT, pat ^ dst},
        {DSTINVERT, bits(~dst)},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
        {0x00B8074A, bits(((pat ^ dst) & src) ^ pat)}, // PSDPxax, written out
        {0x00E20746, bits((dst & ~src) | (pat & src))}, // DSPDxax
    };
    Canvas from(2, 1, src);
    for (const Case& k : cases) {
        // A new destination for each operation, since the previous one has overwritten its pixels.
        Canvas to(2, 1, dst);
        Selected<HBRUSH> brush(to.dc(), CreateSolidBrush(pat));
        EXPECT_TRUE(BitBlt(to.dc(), 0, 0, 2, 1, from.dc(), 0, 0, k.rop));
        EXPECT_EQ(to.At(1, 0), k.result) << std::hex << k.rop;
    }
}

TEST(GdiBlit, MaskWithSrcAndThenSrcPaintLeavesTheBackgroundWhereTheMaskIsWhite)
{
    // Mask: left half white (transparent), right half black. Image: black where
    // transparent, red where opaque.
    HBITMAP mask = MonoRow(0x30); // ..##  (0 = black): pixels 0,1 black? bit7=x0
    // Going by the bits, the mask is black at x 0 and 1, where the image is opaque, and white at x
    // 2 and 3, where the target must show through.
    Canvas maskDc(4, 1, kWhite, true);
    SelectObject(maskDc.dc(), mask);
    // The image has to be black in its transparent part: black is all zero bits and so changes
    // nothing when it is ORed in.
    Canvas image(4, 1, kBlack);
    SetPixel(image.dc(), 0, 0, kRed);
    SetPixel(image.dc(), 1, 0, kRed);
    // mask bits 0x30 = 0011 0000: x0 0, x1 0, x2 1, x3 1 -> opaque left, transparent right.
    Canvas target(4, 1, kBlue);
    // ANDing with white keeps the blue and ANDing with black clears it, leaving black, black,
    // blue, blue. The OR that follows can then put red into the cleared pixels. In the opposite
    // order the AND would wipe out the red just painted.
    BitBlt(target.dc(), 0, 0, 4, 1, maskDc.dc(), 0, 0, SRCAND);
    BitBlt(target.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCPAINT);
    EXPECT_EQ(target.At(0, 0), kRed);
    EXPECT_EQ(target.At(1, 0), kRed);
    EXPECT_EQ(target.At(2, 0), kBlue);
    EXPECT_EQ(target.At(3, 0), kBlue);
    // A bitmap should not be deleted while a DC has it selected, so the canvas gets its own bitmap
    // back first.
    SelectObject(maskDc.dc(), maskDc.bitmap());
    DeleteObject(mask);
}

TEST(GdiBlit, MonochromeToColourUsesTheDestinationsTextAndBackgroundColours)
{
    Canvas mono(4, 1, kWhite, true);
    HBITMAP bits = MonoRow(0x50); // 0101: x0 black, x1 white, x2 black, x3 white
    HBITMAP old = SelectObject(mono.dc(), bits);
    Canvas colour(4, 1, kWhite);
    // The colours are set on the destination DC: 0 bits take its text colour and 1 bits its
    // background colour.
    SetTextColor(colour.dc(), kRed);
    SetBkColor(colour.dc(), kBlue);
    BitBlt(colour.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(colour.At(0, 0), kRed);
    EXPECT_EQ(colour.At(1, 0), kBlue);
    EXPECT_EQ(colour.At(2, 0), kRed);
    EXPECT_EQ(colour.At(3, 0), kBlue);
    SelectObject(mono.dc(), old);
    DeleteObject(bits);
}

TEST(GdiBlit, ColourToMonochromeTurnsTheSourceBackgroundColourWhite)
{
    Canvas colour(4, 1, kRed);
    SetPixel(colour.dc(), 1, 0, kWhite);
    SetPixel(colour.dc(), 2, 0, kBlack);
    // In this direction the background colour of the source DC decides. Pixels equal to it become
    // 1 (white) and the others 0 (black), however bright they are.
    SetBkColor(colour.dc(), kRed);
    Canvas mono(4, 1, kBlack, true);
    BitBlt(mono.dc(), 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.At(0, 0), kWhite);
    EXPECT_EQ(mono.At(1, 0), kBlack); // white, but not the background colour
    EXPECT_EQ(mono.At(2, 0), kBlack);
    EXPECT_EQ(mono.At(3, 0), kWhite);
}

TEST(GdiBlit, DrawingOnMonochromeKeepsBlackAndWhite)
{
    Canvas mono(4, 1, kWhite, true);
    // A monochrome bitmap cannot hold grey, so the light grey ends as white and the dark grey as
    // black.
    SetPixel(mono.dc(), 0, 0, RGB(200, 200, 200));
    SetPixel(mono.dc(), 1, 0, RGB(40, 40, 40));
    EXPECT_EQ(mono.At(0, 0), kWhite);
    EXPECT_EQ(mono.At(1, 0), kBlack);
    BITMAP bm;
    ASSERT_EQ(GetObject(mono.bitmap(), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Four one-bit pixels fit in a single byte, but rows are rounded up to 16 bits.
    EXPECT_EQ(bm.bmWidthBytes, 2);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmap)
{
    Canvas c(6, 1);
    // Three different red values, so that the result shows which source pixel arrived where.
    for (int x = 0; x < 3; ++x)
        SetPixel(c.dc(), x, 0, RGB(x + 1, 0, 0));
    // Source columns 0 to 2 overlap target columns 1 to 3. A simple copy from left to right would
    // read pixels it had already written and spread the value 1 over all three.
    BitBlt(c.dc(), 1, 0, 3, 1, c.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(1, 0), RGB(1, 0, 0));
    EXPECT_EQ(c.At(2, 0), RGB(2, 0, 0));
    EXPECT_EQ(c.At(3, 0), RGB(3, 0, 0));
}

TEST(GdiBlit, StretchModesWhenShrinking)
{
    // Black one-pixel lines every other column on white, shrunk to half.
    Canvas src(8, 1);
    for (int x = 0; x < 8; x += 2)
        SetPixel(src.dc(), x, 0, kBlack);
    struct Case {
        int mode;
        COLORREF result;
    } cases[] = {{BLACKONWHITE, kBlack}, {WHITEONBLACK, kWhite}};
    for (const Case& k : cases) {
        Canvas dst(4, 1, kBlue);
        // Each target pixel stands for one black and one white column. BLACKONWHITE combines them
        // with AND, which gives black; WHITEONBLACK uses OR, which gives white.
        SetStretchBltMode(dst.dc(), k.mode);
        StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 8, 1, SRCCOPY);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, 0), k.result) << k.mode << " " << x;
    }
    Canvas dst(4, 1, kBlue);
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    // Starting at source column 1 turns the first pair into white, black. COLORONCOLOR keeps one
    // column and drops the other without mixing them.
    StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 1, 0, 8, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kWhite); // column 1 kept, 2 dropped
}

TEST(GdiBlit, StretchEnlargesAndMirrors)
{
    Canvas src(2, 1);
    SetPixel(src.dc(), 0, 0, kRed);
    Canvas dst(4, 2, kBlue);
    // Each source pixel becomes a 2x2 block: red in columns 0 and 1, white in 2 and 3.
    StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.Picture(kWhite), "##..\n##..\n");
    EXPECT_EQ(dst.At(1, 1), kRed);
    // A negative width runs left from x = 3 and so covers columns 3 down to 0. Source column 0,
    // the red one, therefore lands on the right.
    StretchBlt(dst.dc(), 3, 0, -4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kWhite);
    EXPECT_EQ(dst.At(3, 0), kRed);
}

TEST(GdiBlit, ClippedAndInvalidTransfers)
{
    Canvas src(4, 4, kRed);
    Canvas dst(4, 4);
    IntersectClipRect(dst.dc(), 0, 0, 2, 4);
    // Success does not depend on every pixel being drawn; the clip cuts off columns 2 and 3 here.
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, SRCCOPY));
    SelectClipRgn(dst.dc(), nullptr);
    EXPECT_EQ(dst.At(1, 1), kRed);
    EXPECT_EQ(dst.At(2, 1), kWhite);
    // A null source fails only if the operation reads a source. BLACKNESS needs none and succeeds.
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(dst.At(3, 3), kBlack);
    // Source pixels outside the source leave the destination alone.
    dst.Fill(kWhite);
    // From source offset (2,2) only a 2x2 block lies inside the 4x4 source. Target (1,1) reads
    // (3,3), while (2,2) would need (4,4) and keeps its white.
    BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 2, 2, SRCCOPY);
    EXPECT_EQ(dst.At(1, 1), kRed);
    EXPECT_EQ(dst.At(2, 2), kWhite);
}

TEST(GdiBlit, StretchedMaskedIconKeepsItsTransparentParts)
{
    // A 32x32 icon: an opaque red square in the middle of a transparent ground.
    Canvas mask(32, 32, kWhite, true), image(32, 32, kBlack);
    RECT middle{8, 8, 24, 24};
    // Black in the mask marks the opaque square; the white around it lets the target through.
    FillRect(mask.dc(), &middle, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(image.dc(), &middle, red);
    DeleteObject(red);

    Canvas target(48, 48, kBlue);
    // The one-bit mask is expanded with these two colours. White has to become all ones and black
    // all zeros, or the AND would tint the target.
    SetBkColor(target.dc(), kWhite);
    SetTextColor(target.dc(), kBlack);
    SetStretchBltMode(target.dc(), BLACKONWHITE);
    // The scale is 48/32 = 1.5, so the square from 8 to 24 covers 12 to 35 in the target. Mask and
    // image must land on the same pixels, otherwise a black rim would remain; the checks at 11,
    // 12, 35 and 36 look at both edges.
    StretchBlt(target.dc(), 0, 0, 48, 48, mask.dc(), 0, 0, 32, 32, SRCAND);
    SetStretchBltMode(target.dc(), COLORONCOLOR);
    StretchBlt(target.dc(), 0, 0, 48, 48, image.dc(), 0, 0, 32, 32, SRCPAINT);
    EXPECT_EQ(target.At(0, 0), kBlue);
    EXPECT_EQ(target.At(11, 11), kBlue);
    EXPECT_EQ(target.At(12, 12), kRed);
    EXPECT_EQ(target.At(35, 35), kRed);
    EXPECT_EQ(target.At(36, 36), kBlue);
    EXPECT_EQ(target.At(47, 47), kBlue);
}

// A block copied one to one through a hatched brush, a clip of two
// rectangles and a source offset: each pixel is the ternary operation of
// the pattern, source and destination pixels at its place, and pixels
// outside the clip stay.
TEST(GdiBlit, UnstretchedTransferPerPixelUnderPatternAndClip)
{
    constexpr int W = 12, H = 9;
    // Larger than the target by the source offset (3,2), so each pixel copied has a real source.
    // The largest channel values, 14 * 17 = 238, 10 * 23 = 230 and 15 * 9 = 135, fit in a byte.
    Canvas src(W + 3, H + 2);
    for (int y = 0; y < H + 2; ++y)
        for (int x = 0; x < W + 3; ++x)
            SetPixel(src.dc(), x, y, RGB(x * 17, y * 23, (x ^ y) * 9));
    const COLORREF dstColour = RGB(0xCC, 0xAA, 0x0F);
    Canvas pattern(W, H, kWhite);
    {
        // The same kind of hatch is painted alone from the same origin, so pattern.At(x, y) gives
        // the brush colour the transfer should have used at that place.
        Selected<HBRUSH> brush(pattern.dc(), CreateHatchBrush(HS_DIAGCROSS, RGB(0x55, 0xFF, 0x00)));
        PatBlt(pattern.dc(), 0, 0, W, H, PATCOPY);
    }
    Canvas dst(W, H, dstColour);
    Selected<HBRUSH> brush(dst.dc(), CreateHatchBrush(HS_DIAGCROSS, RGB(0x55, 0xFF, 0x00)));
    HRGN clip = CreateRectRgn(0, 0, 5, 4);
    HRGN second = CreateRectRgn(6, 3, W, H);
    // The union has an empty column at x = 5, and row 3 is crossed by both parts, so one row needs
    // two separate runs.
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(dst.dc(), clip);
    const DWORD psdpxax = 0x00B8074A;
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, W, H, src.dc(), 3, 2, psdpxax));
    // GetPixel gives CLR_INVALID outside the clip, so the clip is lifted before the pixels are
    // compared.
    SelectClipRgn(dst.dc(), nullptr);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = (x < 5 && y < 4) || (x >= 6 && y >= 3);
            const COLORREF p = pattern.At(x, y), s = src.At(x + 3, y + 2), d = dstColour;
            const COLORREF expected = inside ? (((p ^ d) & s) ^ p) & 0xFFFFFF : d;
            ASSERT_EQ(dst.At(x, y), expected) << x << "," << y;
        }
    DeleteObject(clip);
    DeleteObject(second);
}
