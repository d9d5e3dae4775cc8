// A sheet of primitives, drawn the way the desktop draws: set
// PD_GDI_SHEET=file.png to keep it for looking at.
#include "tests/platform/gdi/gdi_fixture.h"

#include <cstdlib>

namespace {

// Paints a fixed scene for a 480x320 surface. The first pen and brush are kept and go back at the
// end, so the shared objects can be deleted; text colour, background mode and fill mode stay
// changed. Later steps rely on what earlier ones left selected, so their order matters.
void DrawSheet(HDC dc)
{
    RECT all{0, 0, 480, 320};
    HBRUSH gray = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &all, gray);
    DeleteObject(gray);

    // A raised box: highlight and shadow polygons, background, frame.
    const int W = 80, H = 60, b = 4;
    HPEN white = CreatePen(PS_SOLID, 1, kWhite);
    HBRUSH whiteB = CreateSolidBrush(kWhite);
    // Moving the origin lets the box use coordinates from 0, which land at 10 and up on the sheet.
    SetViewportOrg(dc, 10, 10);
    HPEN oldPen = SelectObject(dc, white);
    HBRUSH oldBrush = SelectObject(dc, whiteB);
    // An L along the top and left edges, mitred at both ends: the inner corners are (75, 4) and
    // (4, 55). The shadow below uses the same two points, so the two shapes meet on the diagonal.
    const POINT hi[] = {{0, 0}, {W - 1, 0}, {W - 1 - b, b}, {b, H - 1 - b}, {0, H - 1}, {0, 0}};
    Polygon(dc, hi, 6);
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HBRUSH darkB = CreateSolidBrush(RGB(128, 128, 128));
    SelectObject(dc, dark);
    SelectObject(dc, darkB);
    const POINT sh[] = {{0, H - 1}, {W - 1, H - 1}, {W - 1, 0}, {W - 1 - b, b}, {b, H - 1 - b}, {0, H - 1}};
    Polygon(dc, sh, 6);
    // The right and bottom of {4, 4, 76, 56} are exclusive, so the face covers x 4 to 75 and y 4
    // to 55.
    RECT inside{b, b, W - b, H - b};
    HBRUSH face = CreateSolidBrush(RGB(0, 128, 128));
    FillRect(dc, &inside, face);
    // This pen stays selected after the frame and outlines the shapes and stars that follow.
    SelectObject(dc, reinterpret_cast<HPEN>(GetStockObject(BLACK_PEN)));
    MoveToEx(dc, W - 1, 0, nullptr);
    LineTo(dc, W - 1, H - 1);
    LineTo(dc, 0, H - 1);
    LineTo(dc, 0, 0);
    LineTo(dc, W - 1, 0);
    SetViewportOrg(dc, 0, 0);

    // Rectangle, ellipse, round rectangle with a hatched brush.
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kBlue);
    SelectObject(dc, hatch);
    Rectangle(dc, 110, 10, 170, 70);
    Ellipse(dc, 180, 10, 260, 70);
    RoundRect(dc, 270, 10, 350, 70, 20, 20);

    // Stars: alternate and winding.
    const POINT star[] = {{40, 0}, {63, 70}, {2, 26}, {78, 26}, {17, 70}};
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    POINT moved[5];
    // The star's edges wind twice round its centre. ALTERNATE leaves that part unfilled, while
    // WINDING fills it.
    for (int mode : {ALTERNATE, WINDING}) {
        const int dx = mode == ALTERNATE ? 360 : 360 + 0;
        const int dy = mode == ALTERNATE ? 0 : 80;
        // The points span y 0 to 70, so the first star takes 5 to 75 and the second 85 to 155,
        // with no overlap.
        for (int i = 0; i < 5; ++i)
            moved[i] = POINT{star[i].x + dx, star[i].y + dy + 5};
        SetPolyFillMode(dc, mode);
        Polygon(dc, moved, 5);
    }

    // Pens.
    int y = 90;
    for (int style : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
        HPEN p = CreatePen(style, 1, kBlack);
        SelectObject(dc, p);
        // In transparent mode the gaps of the broken pens keep the gray; in opaque mode they would
        // take the background colour.
        SetBkMode(dc, TRANSPARENT);
        MoveToEx(dc, 10, y, nullptr);
        LineTo(dc, 170, y);
        // Swapping in the white pen takes p out of the DC before it is deleted.
        SelectObject(dc, white);
        DeleteObject(p);
        y += 8;
    }
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 128));
    SelectObject(dc, wide);
    MoveToEx(dc, 20, 140, nullptr);
    LineTo(dc, 160, 170);
    SelectObject(dc, white);
    DeleteObject(wide);

    // Rotated captions from one point.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    // Tenths of a degree, counter-clockwise: the four captions run right, up, left and down from
    // the same point.
    for (int esc : {0, 900, 1800, 2700}) {
        HFONT f = CreateFont(-13, 0, esc, esc, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HFONT old = SelectObject(dc, f);
        TextOut(dc, 260, 190, "Caption", 7);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    // A small cross marks that point. The end is left out, so 255 to 266 paints 255 to 265,
    // centred on 260.
    MoveToEx(dc, 255, 190, nullptr);
    LineTo(dc, 266, 190);
    MoveToEx(dc, 260, 185, nullptr);
    LineTo(dc, 260, 196);

    // DrawText with a prefix, centred, in an opaque yellow cell.
    HFONT sans = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HFONT oldFont = SelectObject(dc, sans);
    RECT tr{10, 190, 170, 230};
    FrameRect(dc, &tr, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 0));
    // The & is not drawn but underlines the D. The length -1 means the text ends at its null.
    DrawText(dc, "&Desktop folder", -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT wrap{10, 240, 120, 310};
    SetBkMode(dc, TRANSPARENT);
    FrameRect(dc, &wrap, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawText(dc, "A caption long enough to wrap", -1, &wrap, DT_WORDBREAK | DT_CENTER);
    SelectObject(dc, oldFont);
    DeleteObject(sans);

    // An icon: a white-outlined red disc on a transparent ground.
    QImage argb(32, 32, QImage::Format_ARGB32);
    // Zero is fully transparent, so pixels outside the disc keep the sheet's background.
    argb.fill(0);
    for (int iy = 0; iy < 32; ++iy)
        for (int ix = 0; ix < 32; ++ix) {
            // Squared distance avoids a root: below 144 (radius 12) is red, and from there to 196
            // (radius 14) is the white ring. qRgb sets full alpha, so both are opaque.
            const int d = (ix - 16) * (ix - 16) + (iy - 16) * (iy - 16);
            if (d < 196)
                argb.setPixel(ix, iy, d < 144 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        }
    HICON icon = PdCreateIconFromArgb(argb, QPoint(16, 16));
    DrawIcon(dc, 190, 90, icon);
    DestroyIcon(icon);

    // A monochrome pattern blitted in the DC's text and background colours.
    const BYTE rows[16] = {0x81, 0, 0x42, 0, 0x24, 0, 0x18, 0, 0x18, 0, 0x24, 0, 0x42, 0, 0x81, 0};
    HBITMAP cross = CreateBitmap(8, 8, 1, 1, rows);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP oldBm = SelectObject(mem, cross);
    SetTextColor(dc, RGB(0, 128, 0));
    SetBkColor(dc, kWhite);
    // Going from monochrome to colour, 1 bits take the background colour and 0 bits the text
    // colour, giving a white X on green. Each source pixel becomes a 4x4 block.
    StretchBlt(dc, 240, 90, 32, 32, mem, 0, 0, 8, 8, SRCCOPY);
    SelectObject(mem, oldBm);
    DeleteDC(mem);
    DeleteObject(cross);

    // A focus rectangle.
    RECT focus{186, 86, 226, 126};
    DrawFocusRect(dc, &focus);

    // The shared pens and brushes must be out of the DC before the loop deletes them.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    for (HGDIOBJ o : {PdToGdiObj(white), PdToGdiObj(whiteB), PdToGdiObj(dark), PdToGdiObj(darkB), PdToGdiObj(face),
                      PdToGdiObj(hatch), PdToGdiObj(red)})
        DeleteObject(o);
}

} // namespace

TEST(GdiSheet, DrawsTheSameSheetEveryTime)
{
    // Two separate canvases, so that anything left over from the first drawing or read from unset
    // memory would show as a difference.
    Canvas first(480, 320), second(480, 320);
    DrawSheet(first.dc());
    DrawSheet(second.dc());
    const QImage* a = PdBitmapImage(first.bitmap());
    const QImage* b = PdBitmapImage(second.bitmap());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Spot checks: box frame, highlight, face, alternate star centre, icon.
    EXPECT_EQ(first.At(10 + 79, 10), kBlack);
    EXPECT_EQ(first.At(11, 11), kWhite);
    EXPECT_EQ(first.At(50, 40), RGB(0, 128, 128));
    // This point and (400, 115) are the same spot in the two stars, 80 rows apart: gray under
    // ALTERNATE, red under WINDING.
    EXPECT_EQ(first.At(400, 35), RGB(192, 192, 192));
    EXPECT_EQ(first.At(400, 115), kRed);
    EXPECT_EQ(first.At(206, 106), kRed);
    // Runs only when the variable is set, and then a failed save fails the test.
    if (const char* out = std::getenv("PD_GDI_SHEET")) {
        EXPECT_TRUE(a->save(QString::fromLocal8Bit(out)));
    }
}
