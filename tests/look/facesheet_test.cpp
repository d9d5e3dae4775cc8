// Draws every caption position, orientation and box style, active and
// inactive, onto one sheet; with PD_FACE_SHEET=file.png set, keeps the sheet
// there for looking at.
#include "look/cvbitmap.h"
#include "look/facelayout.h"
#include "look/iconclrs.h"
#include "objects/cvcomico.h"
#include "tests/core_global/desk_world.h"
#include "platform/win/gdi_internal.h"
#include "tests/look/look_canvas.h"
#include "tests/look/look_painter.h"
#include "tests/look/picture_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <string>

namespace {

constexpr int kFaceW = 72;
constexpr int kFaceH = 64;
// Leaves a margin of 4 pixels on each side of a face, which the test uses to see whether drawing
// spills over.
constexpr int kCellW = kFaceW + 8;
constexpr int kCellH = kFaceH + 8;
constexpr COLORREF kDesk = 0x00808000;  // teal desk behind the faces

// Gives the two states different box colours but the same style, so an active and an inactive face
// can be told apart on the sheet. The caption background is set only for the active state.
cvIconInfo SheetLook(char pos, int orient, int style)
{
    cvIconInfo look;
    LOGFONT f{};
    f.lfHeight = -11;
    f.lfWeight = 400;
    std::strcpy(f.lfFaceName, "DejaVu Sans");
    look.StTextLf(f);
    look.StTextOrient(orient);
    look.StIconTextPos(static_cast<unsigned char>(pos));
    look.StIconBoxDim(POINT{kFaceW, kFaceH});
    look.StIconBorderWidth(4);
    look.StBoxColors(0x00C0C0C0, 0);
    look.StBoxColors(0x00800000, 1);
    look.StBoxStyle(style, 0);
    look.StBoxStyle(style, 1);
    look.StIconTextBg(0x00000080, 1);
    return look;
}

// Draws one face at the DC's origin, as an object's DisplayTheIcon does.
void DrawFace(HDC dc, const cvIconInfo& look, const cvBitmap& picture, int active, const char* caption)
{
    // The painter keeps a reference to look, so look must outlive it. The order of the calls
    // matters, since each step paints over the one before: background, image, caption, and the
    // focus mark last.
    LookPainter painter(look);
    cvDrawFaceBackground(dc, look, active);
    cvDrawFaceImage(dc, look, picture, nullptr);
    cvDrawFaceCaption(dc, look, active, caption, painter);
    if (active)
        cvDrawFaceFocus(dc, look);
}

// The number of pixels the caption changes in a face.
int CaptionPixels(const cvIconInfo& look, const cvBitmap& picture, int active)
{
    TestCanvas with(kFaceW, kFaceH, kDesk), without(kFaceW, kFaceH, kDesk);
    DrawFace(with.dc(), look, picture, active, "Annual report 1993");
    DrawFace(without.dc(), look, picture, active, "");
    int changed = 0;
    for (int y = 0; y < kFaceH; ++y)
        for (int x = 0; x < kFaceW; ++x)
            changed += with.at(x, y) != without.at(x, y);
    return changed;
}

} // namespace

TEST(FaceSheet, EveryPositionOrientationAndStyle)
{
    PictureResources resources;
    ASSERT_TRUE(resources.ok());
    // Static state shared by every cvBitmap, so it is set before the first picture is loaded and
    // put back to null at the end of the test.
    cvBitmap::StBitmapInstance(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)));
    const cvBitmap picture("DOCICON", 0);
    ASSERT_TRUE(picture.GtIcon());

    const char positions[] = {'B', 'C', 'L', 'N', 'O', 'R', 'T'};
    const int orients[] = {0, 900, 1800, 2700};
    const int styles[] = {0, 1, 2, 3};
    const int columns = 8;  // four styles, inactive then active
    const int rows = 7 * 4 + 2;  // and the two look dialogs' samples
    TestCanvas sheet(columns * kCellW, rows * kCellH, kDesk);
    int row = 0;
    for (char pos : positions) {
        for (int orient : orients) {
            for (int s = 0; s < 4; ++s) {
                for (int active : {0, 1}) {
                    const cvIconInfo look = SheetLook(pos, orient, styles[s]);
                    // Styles take two columns each, inactive on the left: style index 3, active,
                    // is column 7 and starts at 7 * 80 + 4 = 564.
                    const int x0 = (s * 2 + active) * kCellW + 4;
                    const int y0 = row * kCellH + 4;
                    // Moves the origin so that a face drawn at (0, 0) lands in its cell. It is set
                    // back straight after, because GetPixel takes logical coordinates too and the
                    // checks below use those of the sheet.
                    SetViewportOrg(sheet.dc(), x0, y0);
                    DrawFace(sheet.dc(), look, picture, active, "Annual report 1993");
                    SetViewportOrg(sheet.dc(), 0, 0);

                    // The face covers its box and nothing outside it.
                    SCOPED_TRACE(std::string(1, pos) + " " + std::to_string(orient) + " style " +
                                 std::to_string(styles[s]) + (active ? " active" : ""));
                    // The strip of 4 rows above the face, over the full width of the cell, must
                    // still be desk colour. The point checked next lies 2 rows down, inside the
                    // 4-pixel border, and must have been painted.
                    EXPECT_TRUE(sheet.All(x0 - 4, y0 - 4, x0 + kFaceW + 4, y0, kDesk));
                    EXPECT_NE(sheet.at(x0 + kFaceW / 2, y0 + 2), kDesk);
                    if (pos == 'N')
                        EXPECT_EQ(CaptionPixels(look, picture, active), 0);
                    else
                        EXPECT_GT(CaptionPixels(look, picture, active), 20);
                }
            }
            ++row;
        }
    }
    // The look dialogs' samples: the colour dialog's box with its caption
    // word, and the format dialog's sample object, which must look as the
    // object does in a folder window.
    DeskWorld strings(3700, {{1545, "Caption Text"}, {1546, "Text"}});
    // row is 28 by now, seven positions times four orientations, so the samples fill rows 28 and
    // 29.
    for (int s = 0; s < 4; ++s) {
        for (int active : {0, 1}) {
            const cvIconInfo look = SheetLook('B', 0, styles[s]);
            const int x0 = (s * 2 + active) * kCellW + 4;
            SCOPED_TRACE("samples, style " + std::to_string(styles[s]) + (active ? " active" : ""));

            int y0 = row * kCellH + 4;
            SetViewportOrg(sheet.dc(), x0, y0);
            cvSampleBox::PaintSample(sheet.dc(), look, active, kFaceW, kFaceH);
            SetViewportOrg(sheet.dc(), 0, 0);
            // The same box without the word, painted with the same colours, size and border,
            // serves as the base for the comparison.
            TestCanvas plain(kFaceW, kFaceH, kDesk);
            look.GtPaintBox(active).PaintTheBox(plain.dc(), POINT{0, 0}, POINT{kFaceW, kFaceH}, 4);
            int word = 0;
            // Compares only the middle third, rows 21 to 42, where the word is expected; the
            // border stays out of the count.
            for (int y = kFaceH / 3; y < kFaceH - kFaceH / 3; ++y)
                for (int x = 0; x < kFaceW; ++x)
                    word += sheet.at(x0 + x, y0 + y) != plain.at(x, y);
            EXPECT_GT(word, 20);

            y0 = (row + 1) * kCellH + 4;
            cvCommonIcon sample(nullptr, 1, "DOCICON", "Annual report 1993");
            // look is a const local of this pass, so the object is handed a heap copy, which the
            // test does not delete.
            sample.StIconLookStatus(cvOwnLook, new cvIconInfo(look));
            sample.SelectIcon(active);
            SetViewportOrg(sheet.dc(), x0, y0);
            sample.DisplayTheIcon(sheet.dc(), nullptr);
            SetViewportOrg(sheet.dc(), 0, 0);
            // Builds the expected face from the same steps as DrawFace but without the focus mark,
            // even when active. A single differing pixel fails the test, so a focus mark on the
            // object would be caught as well.
            TestCanvas face(kFaceW, kFaceH, kDesk);
            LookPainter painter(look);
            cvDrawFaceBackground(face.dc(), look, active);
            cvDrawFaceImage(face.dc(), look, picture, nullptr);
            cvDrawFaceCaption(face.dc(), look, active, "Annual report 1993", painter);
            int differ = 0;
            for (int y = 0; y < kFaceH; ++y)
                for (int x = 0; x < kFaceW; ++x)
                    differ += sheet.at(x0 + x, y0 + y) != face.at(x, y);
            EXPECT_EQ(differ, 0);
        }
    }
    cvBitmap::StBitmapInstance(nullptr);
    const QImage* image = PdBitmapImage(sheet.bitmap());
    ASSERT_TRUE(image);
    if (const char* keep = std::getenv("PD_FACE_SHEET")) {
        // QImage::save is given no format, so the suffix of the file name picks it.
        EXPECT_TRUE(image->save(QString::fromLocal8Bit(keep)));
    }
}
