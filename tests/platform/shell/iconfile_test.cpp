/*
 * Checks the decoding of icon images and the parsing of icon files, cursor files and icon groups.
 * The tests build a good picture or file in memory, change single fields or cut its end, and hand
 * a view of the bytes to the reader. Readers answer with an optional value, so a refusal is an
 * empty result. Expected colours and masks follow from the pattern that the image builder draws.
 */
#include "platform/win/iconfile.h"

#include "tests/platform/shell/icon_bytes.h"

#include <gtest/gtest.h>

#include <climits>

using namespace iconbytes;

namespace {

// The view does not own its bytes. A temporary buffer lasts until the end of the full expression,
// which is enough for passing it directly to a reader.
pdwin::ByteSpan Span(const Bytes& b) { return pdwin::ByteSpan(b.data(), b.size()); }

// Gives the colour as 0x00RRGGBB from four bytes per pixel, top row first, and leaves out the
// fourth byte.
std::uint32_t Pixel(const pdwin::DecodedImage& img, int x, int y)
{
    const std::size_t p = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return img.bgra[p] | (img.bgra[p + 1] << 8) | (img.bgra[p + 2] << 16);
}

} // namespace

TEST(IconImage, DecodesEveryDepthWithItsMask)
{
    for (int bpp : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        const auto img = pdwin::DecodeIconImage(Span(IconImage(32, bpp)));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, 32);
        EXPECT_EQ(img->height, 32);
        // top row, left half masked; everything else opaque
        EXPECT_EQ(img->mask[0], 1);
        // Pixel 15 is the last of the masked left half and 16 the first open one; 32 starts the
        // second row, which has no masked pixels.
        EXPECT_EQ(img->mask[15], 1);
        EXPECT_EQ(img->mask[16], 0);
        EXPECT_EQ(img->mask[32], 0);
    }
    // 4-bit: index (x + y) % 16 through the colour table (b = i*16, g = i*8, r = 255 - i)
    const auto img = pdwin::DecodeIconImage(Span(IconImage(32, 4)));
    ASSERT_TRUE(img);
    // The index is 5, so blue is 80, green 40 and red 250, which makes 0xFA2850.
    const unsigned i = (3 + 2) % 16;
    EXPECT_EQ(Pixel(*img, 3, 2), (i * 16) | ((i * 8) << 8) | ((255 - i) << 16));
}

// Each case spoils one header field of an otherwise good image, so the refusal can only come from
// that field.
TEST(IconImage, RefusesHostileHeaders)
{
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int width;
    };
    const Case cases[] = {
        {"height 0", 8, 0, 32},
        {"height INT32_MIN", 8, 0x80000000u, 32},
        {"negative height", 8, static_cast<std::uint32_t>(-64), 32},
        {"odd height", 8, 63, 32},
        {"width 0", 4, 0, 32},
        {"width huge", 4, 0x7FFFFFFF, 32},
        {"bit count 3", 14, 3, 32},
        {"bit count 16 (no mask rule)", 14, 16, 32},
        {"bit count 0", 14, 0, 32},
        {"colours used 257", 32, 257, 32},
        {"colours used huge", 32, 0xFFFFFFFF, 32},
        {"compressed", 16, 1, 32},
        {"header size 41", 0, 41, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = IconImage(c.width);
        // For the bit count this also covers the lower half of the compression field at 16. The
        // values used fit in 16 bits, so that half stays 0.
        Put32(b, c.at, c.value);
        if (c.at == 14)
            Put16(b, 14, c.value);
        EXPECT_FALSE(pdwin::DecodeIconImage(Span(b)));
    }
}

TEST(IconImage, RefusesCutImagesAndPng)
{
    const Bytes full = IconImage(32, 32);
    // 32 pixels at 1 bit make 4 bytes a row, for 32 rows.
    const std::size_t maskBytes = 4 * 32;
    // colour image whole, mask missing: a 32-bit image without a mask is refused
    EXPECT_FALSE(pdwin::DecodeIconImage(Span(Bytes(full.begin(), full.end() - maskBytes))));
    EXPECT_FALSE(pdwin::DecodeIconImage(Span(Bytes(full.begin(), full.end() - 1))));
    // One byte short of the 40-byte header.
    EXPECT_FALSE(pdwin::DecodeIconImage(Span(Bytes(full.begin(), full.begin() + 39))));
    EXPECT_TRUE(pdwin::DecodeIconImage(Span(full)));

    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    png.resize(200, 0);
    EXPECT_FALSE(pdwin::DecodeIconImage(Span(png)));
}

TEST(IconImage, PixelIndexBeyondColourTableIsBlack)
{
    Bytes b = IconImage(32, 4);
    Put32(b, 32, 2);  // two colours only, and the table shrinks accordingly
    // Removes entries 2 to 15 of the 16, at 4 bytes each. The pixels have to follow the shortened
    // table directly, or the reader would take old colours for pixels.
    b.erase(b.begin() + 40 + 8, b.begin() + 40 + 64);
    const auto img = pdwin::DecodeIconImage(Span(b));
    ASSERT_TRUE(img);
    // Both pixels lie in the masked half of the top row, so this also shows that masked pixels
    // keep their colour.
    EXPECT_EQ(Pixel(*img, 5, 0), 0u);           // index 5: outside the table
    EXPECT_EQ(Pixel(*img, 1, 0), 0x00FE0810u);  // index 1: r 254, g 8, b 16
}

TEST(IconFile, ParsesAndChoosesTheBestImage)
{
    const Bytes file = IconFile({IconImage(16), IconImage(32), IconImage(48)});
    const auto dir = pdwin::ParseIconFile(Span(file));
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->kind, pdwin::IconKind::Icon);
    ASSERT_EQ(dir->entries.size(), 3u);
    // The exact size comes first, then the larger 48, and the smaller 16 last.
    EXPECT_EQ(pdwin::RankIconEntries(*dir, 32, 32), (std::vector<std::size_t>{1, 2, 0}));
    EXPECT_EQ(pdwin::RankIconEntries(*dir, 40, 40).front(), 2u);  // nearest larger
    EXPECT_EQ(pdwin::RankIconEntries(*dir, 64, 64), (std::vector<std::size_t>{2, 1, 0}));  // else the largest
    const auto img = pdwin::DecodeBestIconFileImage(Span(file), 32, 32);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 32);
}

TEST(IconFile, PassesOverUndecodableEntries)
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    png.resize(64, 0);
    Bytes file = IconFile({png, IconImage(16)});
    // Bytes 6 and 7 are the width and height of the first entry. They make the PNG the first
    // choice, so the 16 pixel image is reached only after the PNG failed to decode.
    file[6] = 32;  // the PNG entry claims the wanted size
    file[7] = 32;
    const auto img = pdwin::DecodeBestIconFileImage(Span(file), 32, 32);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 16);
}

TEST(IconFile, CursorFileGivesItsHotSpot)
{
    // Type 2 makes the builder put 3 and 5 in the two words that hold the hot spot of a cursor.
    const Bytes file = IconFile({IconImage(32, 1)}, 2);
    const auto dir = pdwin::ParseIconFile(Span(file));
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->kind, pdwin::IconKind::Cursor);
    const auto img = pdwin::DecodeIconFileEntry(Span(file), *dir, 0);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->hotspotX, 3);
    EXPECT_EQ(img->hotspotY, 5);
}

// The file has a single entry, with its size at 14 and its offset at 18. Once that entry is left
// out nothing remains, so the whole file must be refused.
TEST(IconFile, EntriesThatLieAreLeftOut)
{
    const Bytes good = IconFile({IconImage(32)});
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool parses;
    };
    const Case cases[] = {
        {"offset past the end", 18, 0x7FFFFFF0, false},
        {"size past the end", 14, 0x10000, false},
        {"offset + size wraps", 18, 0xFFFFFFF0, false},
        {"offset inside the directory", 18, 2, false},
        {"size 0", 14, 0, false},
        {"count far beyond the file", 4, 0xFFFF, false},
        {"count above 256", 4, 257, false},
        {"count 0", 4, 0, false},
        {"type 3", 2, 3, false},
        {"reserved not 0", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        // The fields up to 4 are the three 16-bit words of the file header; the size and offset of
        // the entry have 32 bits.
        if (c.at <= 4)
            Put16(b, c.at, c.value);
        else
            Put32(b, c.at, c.value);
        EXPECT_EQ(pdwin::ParseIconFile(Span(b)).has_value(), c.parses);
        EXPECT_FALSE(pdwin::DecodeBestIconFileImage(Span(b), 32, 32));
    }
    // a size smaller than the image its header describes: the image is refused
    Bytes shortSize = good;
    // 100 bytes lie within the file, so the directory is accepted, but the header and colour table
    // alone take 40 + 64 = 104, so decoding must fail.
    Put32(shortSize, 14, 100);
    EXPECT_TRUE(pdwin::ParseIconFile(Span(shortSize)));
    EXPECT_FALSE(pdwin::DecodeBestIconFileImage(Span(shortSize), 32, 32));
}

TEST(IconGroup, ParsesEntriesAndRefusesShortOnes)
{
    const Bytes g = GroupIcon({{16, 7}, {32, 9}});
    const auto dir = pdwin::ParseIconGroup(Span(g));
    ASSERT_TRUE(dir);
    ASSERT_EQ(dir->entries.size(), 2u);
    EXPECT_EQ(dir->entries[1].resourceId, 9);
    EXPECT_EQ(dir->entries[1].width, 32);
    // Two entries end at 6 + 2 * 14 = 34 bytes. With one byte less the whole group is refused, not
    // just its last entry.
    EXPECT_FALSE(pdwin::ParseIconGroup(Span(Bytes(g.begin(), g.end() - 1))));
}

TEST(Dib, RowBytesAndPixelChecks)
{
    EXPECT_EQ(pdwin::DibRowBytes(1, 1), 4u);
    // 33 bits round up to two 4-byte units. A width or depth that makes no valid row gives 0, as
    // the lines below show.
    EXPECT_EQ(pdwin::DibRowBytes(33, 1), 8u);
    EXPECT_EQ(pdwin::DibRowBytes(3, 24), 12u);
    EXPECT_EQ(pdwin::DibRowBytes(0, 8), 0u);
    EXPECT_EQ(pdwin::DibRowBytes(INT32_MIN, 8), 0u);
    EXPECT_EQ(pdwin::DibRowBytes(100, 7), 0u);
    pdwin::DibHeader h;
    h.width = 4;
    h.height = 2;
    h.bitCount = 24;
    // Four pixels of 3 bytes make 12 bytes a row without padding, so 24 bytes are just enough for
    // two rows and 23 are refused.
    const Bytes bits(2 * 12, 0x7F);
    EXPECT_TRUE(pdwin::DecodeDibPixels(h, {}, pdwin::ByteSpan(bits.data(), bits.size()), 2));
    EXPECT_FALSE(pdwin::DecodeDibPixels(h, {}, pdwin::ByteSpan(bits.data(), bits.size() - 1), 2));
    EXPECT_FALSE(pdwin::DecodeDibPixels(h, {}, pdwin::ByteSpan(bits.data(), bits.size()), 0));
}
