// DCs over a window's image: origin, clip and the changed-area report.
#include "tests/platform/gdi/gdi_fixture.h"

// Draws through DCs that write straight into a caller's image, then checks the pixels in the image
// itself. The origin maps DC coordinates to image coordinates, while the clip and the reported
// change are in image coordinates. A surface DC is made from an info record, drawn on, and ended
// by its own release call, after which the callback count is read. DeleteDC refuses such a DC.
TEST(GdiSurface, DrawsAtTheOriginInsideTheClipAndReportsTheChange)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    QRect changed;
    int reports = 0;
    PdSurfaceDCInfo info;
    info.image = &image;
    info.origin = QPoint(10, 5);
    info.clip = QRegion(QRect(10, 5, 20, 20));
    info.window = reinterpret_cast<HWND>(0x1234);
    info.changed = [&](const QRect& r) {
        changed = r;
        ++reports;
    };
    HDC dc = PdCreateSurfaceDC(info);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PdWindowFromDC(dc), info.window);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    EXPECT_FALSE(DeleteDC(dc)); // released through the window layer only

    SetPixel(dc, 0, 0, kRed);
    EXPECT_EQ(image.pixel(10, 5), 0xFFFF0000u);
    RECT r{-10, -10, 100, 100};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &r, blue);
    DeleteObject(blue);
    // The clip covers x 10 to 29 and y 5 to 24, so (29, 24) is the last pixel painted and its
    // neighbours outside stay white.
    EXPECT_EQ(image.pixel(9, 5), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(29, 24), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(30, 24), 0xFFFFFFFFu);
    RECT clip;
    EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
    // The clip box comes back in DC coordinates: image columns 10 to 30 less the origin of 10 give
    // 0 to 20.
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.right, 20);

    EXPECT_TRUE(PdReleaseSurfaceDC(dc));
    // Two drawing calls give one report, holding their joint area cut to the clip.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(changed, QRect(10, 5, 20, 20));
    EXPECT_FALSE(PdIsDC(dc));
    EXPECT_FALSE(PdReleaseSurfaceDC(dc));
}

TEST(GdiSurface, UntouchedSurfaceReportsNothingAndWrongImagesAreRefused)
{
    QImage image(8, 8, QImage::Format_RGB32);
    int reports = 0;
    PdSurfaceDCInfo info;
    info.image = &image;
    info.clip = QRegion(image.rect());
    info.changed = [&](const QRect&) { ++reports; };
    HDC dc = PdCreateSurfaceDC(info);
    // Reading a pixel does not count as a change.
    GetPixel(dc, 1, 1);
    PdReleaseSurfaceDC(dc);
    EXPECT_EQ(reports, 0);

    QImage indexed(8, 8, QImage::Format_Indexed8);
    // The rest of the record stays valid, so the refusal comes from the indexed format alone, and
    // next from the null image.
    info.image = &indexed;
    EXPECT_EQ(PdCreateSurfaceDC(info), nullptr);
    info.image = nullptr;
    EXPECT_EQ(PdCreateSurfaceDC(info), nullptr);
}

TEST(GdiSurface, ChangingTheClipLimitsLaterDrawing)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    PdSurfaceDCInfo info;
    info.image = &image;
    info.clip = QRegion(image.rect());
    HDC dc = PdCreateSurfaceDC(info);
    // The new clip replaces the one given at creation. PatBlt asks for all 8x8 pixels but reaches
    // only x and y 0 to 1.
    PdSetSurfaceDCClip(dc, QRegion(QRect(0, 0, 2, 2)));
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    PdReleaseSurfaceDC(dc);
    EXPECT_EQ(image.pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu);
}
