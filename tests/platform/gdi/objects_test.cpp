// Object handles: stock objects, selection, deletion, GetObject.
#include "tests/platform/gdi/gdi_fixture.h"

#include <cstring>

// Checks the life of GDI handles from creation through selection to deletion, along with what can
// be asked of them on the way. Selecting hands back the object that was there, and the tests use
// that value to put a DC back before they delete anything. Pens and bitmaps differ here: a
// selected pen can be deleted, a selected bitmap cannot. Failures show as null, zero or FALSE,
// including for handles already deleted. Regions are checked last, through the type code each
// operation returns.
TEST(GdiObjects, SelectObjectReturnsThePreviousObject)
{
    Canvas c(4, 4);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HPEN blue = CreatePen(PS_DASH, 1, kBlue);
    HPEN first = SelectObject(c.dc(), red);
    // A new memory DC starts with the stock black pen selected.
    EXPECT_EQ(first, reinterpret_cast<HPEN>(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(c.dc(), blue), red);
    // Selecting through the generic handle still replaces the pen. It also takes blue out of the
    // DC, so neither pen is in use when they are deleted.
    EXPECT_EQ(reinterpret_cast<HPEN>(SelectObject(c.dc(), PdToGdiObj(first))), blue);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_FALSE(DeleteObject(blue)); // already gone
    EXPECT_EQ(SelectObject(c.dc(), blue), nullptr);
    // Deleting a stock object reports success but does nothing, so the handle keeps its type.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects stay
    EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
    EXPECT_EQ(GetStockObject(42), nullptr);
}

TEST(GdiObjects, APenDeletedWhileSelectedStillDrawsSafely)
{
    Canvas c(4, 1);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(c.dc(), red);
    EXPECT_TRUE(DeleteObject(red));
    MoveToEx(c.dc(), 0, 0, nullptr);
    // LineTo leaves out its end point, so going to x = 4 paints pixels 0 to 3 and fills the row.
    LineTo(c.dc(), 4, 0);
    EXPECT_EQ(c.At(2, 0), kRed);
    // The DC goes on drawing in red, yet it no longer reports a current pen, because the handle is
    // gone.
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), nullptr);
}

TEST(GdiObjects, ABitmapGoesIntoOneMemoryDcAndCannotBeDeletedThere)
{
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP oldA = SelectObject(a, bm);
    ASSERT_NE(oldA, nullptr);
    // While one DC holds the bitmap, a second cannot select it and it cannot be deleted. Putting
    // the old bitmap back into the first DC lifts both limits.
    EXPECT_EQ(SelectObject(b, bm), nullptr);
    EXPECT_FALSE(DeleteObject(bm));
    SelectObject(a, oldA);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteDC(a);
    DeleteDC(b);
}

TEST(GdiObjects, GetObjectDescribesEachKind)
{
    HPEN pen = CreatePen(PS_DOT, 3, kRed);
    LOGPEN lp;
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    // A LOGPEN keeps the width in the x of a POINT; y is not used.
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, kRed);

    HBRUSH brush = CreateHatchBrush(HS_CROSS, kBlue);
    LOGBRUSH lb;
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, HS_CROSS);

    // Escapement and orientation are in tenths of a degree, so 900 is a quarter turn. A negative
    // height asks for character height rather than cell height.
    HFONT font = CreateFont(-13, 0, 900, 900, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    LOGFONT lf;
    EXPECT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    // A short buffer gets what fits.
    char two[2];
    EXPECT_EQ(GetObject(font, 2, two), 2);

    HBITMAP bm = CreateBitmap(10, 3, 1, 24, nullptr);
    BITMAP info;
    EXPECT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 24);
    // 10 pixels of 3 bytes make 30, already a multiple of the 2 bytes that rows are padded to.
    EXPECT_EQ(info.bmWidthBytes, 30);

    EXPECT_EQ(GetObjectType(PdToGdiObj(pen)), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(GetObjectType(PdToGdiObj(bm)), static_cast<DWORD>(OBJ_BITMAP));
    for (HGDIOBJ o : {PdToGdiObj(pen), PdToGdiObj(brush), PdToGdiObj(font), PdToGdiObj(bm)})
        EXPECT_TRUE(DeleteObject(o));
    // A deleted handle copies nothing and returns 0.
    EXPECT_EQ(GetObject(bm, sizeof info, &info), 0);
}

TEST(GdiObjects, BitmapBitsRoundTripAndImpossibleBitmapsFail)
{
    const BYTE rows[2 * 6] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // 2x2 24-bit rows of 6 bytes
    HBITMAP bm = CreateBitmap(2, 2, 1, 24, rows);
    ASSERT_NE(bm, nullptr);
    BYTE back[12] = {};
    EXPECT_EQ(GetBitmapBits(bm, sizeof back, back), 12);
    EXPECT_EQ(std::memcmp(rows, back, sizeof rows), 0);
    // Seven bytes hold one row of 6 and part of the next, so the count is rounded down to 6.
    EXPECT_EQ(GetBitmapBits(bm, 7, back), 6); // whole rows only
    DeleteObject(bm);

    EXPECT_EQ(CreateBitmap(0, 5, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(5, -1, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(5, 5, 1, 7, nullptr), nullptr);
    // One row would take 300,000 bytes and the whole bitmap 30 billion, more than a 32-bit size
    // can hold.
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 24, nullptr), nullptr);
}

TEST(GdiObjects, CompatibleBitmapsFollowTheDc)
{
    HDC mem = CreateCompatibleDC(nullptr);
    // The memory DC still holds its default monochrome bitmap, and the new bitmap copies that
    // format.
    HBITMAP mono = CreateCompatibleBitmap(mem, 4, 4);
    EXPECT_TRUE(PdBitmapIsMonochrome(mono));
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 4, 4);
    EXPECT_FALSE(PdBitmapIsMonochrome(colour));
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    // Depth is bits per pixel times planes, so the product is checked and not how it is split.
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), 24);
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_EQ(GetNearestColor(screen, RGB(1, 2, 3)), RGB(1, 2, 3));
    // PALETTERGB sets a flag in the top byte; the result must come back as a plain RGB value
    // without it.
    EXPECT_EQ(GetNearestColor(screen, PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(CreateDC("WINSPOOL", nullptr, nullptr, nullptr), nullptr);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteDC(screen);
    DeleteDC(mem);
}

TEST(GdiRegions, CombineAndQuery)
{
    // CombineRgn needs an existing destination, so d starts as an empty region and is overwritten
    // by each call.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    GetRgnBox(d, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    // The two squares overlap in 5..10, so their union is not a rectangle. Point (14, 2) lies in
    // its bounding box but in neither square.
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 14, 14));
    EXPECT_FALSE(PtInRegion(d, 14, 2));
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    // RGN_COPY reads only the first source, so the second may be null.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(d, a));
    // The copy of a moves from 0..10 to 100..110 in x, which makes 100 the first column inside and
    // 110 the first outside.
    EXPECT_EQ(OffsetRgn(d, 100, 0), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(d, 100, 0));
    EXPECT_FALSE(PtInRegion(d, 110, 0)); // right edge excluded
    EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
    for (HRGN r : {a, b, d})
        DeleteObject(r);
}
