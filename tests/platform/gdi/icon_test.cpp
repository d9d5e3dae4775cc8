// Icons drawn through their masks; icon records for the platform.
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

// A 4x2 icon: AND mask row bits, XOR image 1-bit row bits (rows padded to 16 bits).
HICON MonoIcon(BYTE and0, BYTE and1, BYTE xor0, BYTE xor1)
{
    // Each row fills a 16-bit word, with the leftmost pixel in the top bit. Only the top four bits
    // of the first byte count: 0x30 is 0011, which masks pixels 2 and 3.
    const BYTE andBits[4] = {and0, 0, and1, 0};
    const BYTE xorBits[4] = {xor0, 0, xor1, 0};
    return CreateIcon(nullptr, 4, 2, 1, 1, andBits, xorBits);
}

} // namespace

TEST(GdiIcon, DrawIconAndsTheMaskThenXorsTheImage)
{
    // Row 0: mask 0011 image 1000 -> white, black, keep, keep.
    // Row 1: mask 1100 image 1000 -> invert, keep, white? no: mask 0 -> image.
    HICON icon = MonoIcon(0x30, 0xC0, 0x80, 0x90);
    ASSERT_NE(icon, nullptr);
    Canvas c(6, 3, kRed);
    // Drawing at (1, 1) puts icon pixel (x, y) at canvas (x + 1, y + 1), leaving red around it to
    // show any spill.
    EXPECT_TRUE(DrawIcon(c.dc(), 1, 1, icon));
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 1), kWhite);
    EXPECT_EQ(c.At(2, 1), kBlack);
    EXPECT_EQ(c.At(3, 1), kRed);
    EXPECT_EQ(c.At(4, 1), kRed);
    // Row 1 has mask 1100 and image 1001, so its four pixels come out inverted, kept, black and
    // white. Red inverted is cyan.
    EXPECT_EQ(c.At(1, 2), RGB(0, 255, 255)); // mask 1, image white: inverted
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(3, 2), kBlack);
    EXPECT_EQ(c.At(4, 2), kWhite);
    EXPECT_EQ(c.At(5, 2), kRed);

    // The copy has to outlive its source: it still draws after the original handle is dead for
    // both drawing and a second destroy.
    HICON copy = CopyIcon(icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(c.dc(), 0, 0, icon));
    EXPECT_TRUE(DrawIcon(c.dc(), 0, 0, copy));
    EXPECT_TRUE(DestroyIcon(copy));
}

TEST(GdiIcon, BadIconsAreRefused)
{
    const BYTE bits[64] = {};
    // Each call breaks one condition: zero width, a depth of 8 bits, no AND bits, and last two
    // images of unequal width.
    EXPECT_EQ(CreateIcon(nullptr, 0, 32, 1, 1, bits, bits), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 4, 2, 1, 8, bits, bits), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 4, 2, 1, 1, nullptr, bits), nullptr);
    EXPECT_EQ(PdCreateIconFromImages(QImage(4, 4, QImage::Format_RGB32), QImage(3, 4, QImage::Format_RGB32),
                                     QPoint()),
              nullptr);
}

TEST(GdiIcon, ArgbIconsAndCursorsForTheWindowLayer)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 0, 0, 255));
    argb.setPixel(1, 0, qRgba(0, 0, 255, 0));
    HICON icon = PdCreateIconFromArgb(argb, QPoint(1, 0));
    ASSERT_NE(icon, nullptr);
    const PdIconImages* im = PdGetIconImages(icon);
    ASSERT_NE(im, nullptr);
    // The mask follows the AND rule: black where the source is opaque, white where it is
    // transparent. The & drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(im->mask.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(im->mask.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    const QImage back = PdIconToArgb(icon);
    EXPECT_EQ(back.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(back.pixel(1, 0)), 0);
    Canvas c(2, 1, kBlue);
    DrawIcon(c.dc(), 0, 0, icon);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 0), kBlue);

    // Cursors are records of their own kind.
    HCURSOR cursor = PdCreateCursorFromArgb(argb, QPoint(1, 0));
    ASSERT_NE(cursor, nullptr);
    // The same handle value looked up as an icon finds nothing, so a cursor has to go through the
    // cursor overloads and its own destroy call.
    EXPECT_EQ(PdGetIconImages(reinterpret_cast<HICON>(cursor)), nullptr);
    EXPECT_EQ(PdGetIconImages(cursor)->hotSpot, QPoint(1, 0));
    EXPECT_TRUE(PdDrawCursor(c.dc(), 0, 0, cursor));
    // The copy is a record of its own and needs its own destroy, which succeeds after the source
    // has gone.
    HCURSOR copy = PdCopyCursorRecord(cursor);
    EXPECT_TRUE(PdDestroyCursorRecord(cursor));
    EXPECT_TRUE(PdDestroyCursorRecord(copy));
    EXPECT_TRUE(DestroyIcon(icon));
}
