/*
 * Runs cvDecodeBmp over BMP files built in memory. Readable layouts are compared pixel by pixel
 * with the colour formula that the builder used, so a wrong row order, padding or table size shows
 * up as a mismatch. Malformed files come from one good file with a single header field overwritten
 * or its end cut off, and must yield no image. The last test patches pixel data to reach past a
 * short colour table.
 */
#include "look/bmpfile.h"

#include "tests/look/bmp_bytes.h"

#include <gtest/gtest.h>

using namespace bmpbytes;

namespace {

pdwin::ByteSpan Span(const Bytes& b) { return pdwin::ByteSpan(b.data(), b.size()); }

std::uint32_t Rgb(const pdwin::DecodedImage& img, int x, int y)
{
    // Decoded pixels take four bytes in the order blue, green, red, alpha, with row 0 at the top;
    // the result is rearranged to the COLORREF layout that Expected returns.
    const std::size_t p = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return img.bgra[p + 2] | (img.bgra[p + 1] << 8) | (img.bgra[p] << 16);
}

} // namespace

TEST(BmpFile, ReadsEveryLayout)
{
    struct Case {
        const char* what;
        BmpSpec spec;
        int colours;
    };
    const Case cases[] = {
        {"1-bit", {9, 5, 1, true, false, 0}, 2},
        {"4-bit", {8, 6, 4, true, false, 0}, 16},
        {"8-bit", {13, 3, 8, true, false, 0}, 256},
        {"24-bit", {5, 4, 24, true, false, 0}, 256},
        {"no file header", {8, 6, 4, false, false, 0}, 16},
        {"core header, 16 colours", {8, 6, 4, true, true, 0}, 16},
        {"core header without file header", {7, 2, 8, false, true, 0}, 256},
        {"top row first", {8, -6, 4, true, false, 0}, 16},
        {"short colour table", {8, 6, 8, true, false, 12}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto img = cvDecodeBmp(Span(Bmp(c.spec)));
        ASSERT_TRUE(img);
        // A negative height only marks the row order, so the decoded image must report the
        // positive count.
        const int rows = c.spec.height < 0 ? -c.spec.height : c.spec.height;
        ASSERT_EQ(img->width, c.spec.width);
        ASSERT_EQ(img->height, rows);
        EXPECT_TRUE(img->mask.empty());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < c.spec.width; ++x)
                ASSERT_EQ(Rgb(*img, x, y), Expected(x, y, c.colours)) << x << "," << y;
    }
}

TEST(BmpFile, RefusesHostileFiles)
{
    // The full-size header and the file header put width at byte 18, height at 22, planes at 26,
    // bit count at 28 and colours used at 46; the offsets below rely on this layout.
    const Bytes good = Bmp({8, 6, 4, true, false, 0});
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int bytes;
    };
    // Each entry damages one field. The width 0x40000000 times 4 bits is 2^32, which wraps to 0 in
    // 32-bit arithmetic, so a size check done that way would pass it.
    const Case cases[] = {
        {"header size 64", 14, 64, 4},
        {"height 0", 22, 0, 4},
        {"height INT32_MIN", 22, 0x80000000u, 4},
        {"width 0", 18, 0, 4},
        {"width x height x depth overflow", 18, 0x40000000u, 4},
        {"height huge", 22, 0x7FFFFFFFu, 4},
        {"bit count 3", 28, 3, 2},
        {"bit count 64", 28, 64, 2},
        {"colours used 257", 46, 257, 4},
        {"colours used huge", 46, 0xFFFFFFF0u, 4},
        {"pixel offset past the end", 10, 0xFFFFFFF0u, 4},
        {"compressed", 30, 2, 4},
        {"planes 2", 26, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        if (c.bytes == 2)
            iconbytes::Put16(b, c.at, c.value);
        else
            iconbytes::Put32(b, c.at, c.value);
        EXPECT_FALSE(cvDecodeBmp(Span(b)));
    }
    // One missing byte leaves the last pixel row incomplete, 20 bytes end inside the info header,
    // and the empty span has no header at all.
    EXPECT_FALSE(cvDecodeBmp(Span(Bytes(good.begin(), good.end() - 1))));
    EXPECT_FALSE(cvDecodeBmp(Span(Bytes(good.begin(), good.begin() + 20))));
    EXPECT_FALSE(cvDecodeBmp(Span(Bytes())));
}

TEST(BmpFile, PixelIndexBeyondTheColourTableIsBlack)
{
    // 4-bit pixels with indexes up to 15 and a table of 3 colours
    BmpSpec s{8, 6, 4, true, false, 3};
    Bytes b = Bmp(s);
    // rewrite the pixels so index 9 appears at (0, top row)
    const std::size_t pixelsAt = 14 + 40 + 3 * 4;
    // The rows are stored bottom up, so the top one is the last of six, each 4 bytes long: 66 + 5
    // * 4 = 86.
    const std::size_t topRow = pixelsAt + (6 - 1) * 4;
    // The high half puts index 9 at x = 0, beyond the table; the low half keeps the valid index 1
    // at x = 1, showing that the neighbour is still decoded normally.
    b[topRow] = 0x91;
    const auto img = cvDecodeBmp(Span(b));
    ASSERT_TRUE(img);
    EXPECT_EQ(Rgb(*img, 0, 0), 0u);
    EXPECT_EQ(Rgb(*img, 1, 0), Expected(1, 0, 3));
}
