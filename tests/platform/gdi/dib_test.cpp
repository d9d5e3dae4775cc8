// Device-independent bitmaps: formats, row orders, colour tables and hostile headers.
#include "tests/platform/gdi/gdi_fixture.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

// A DIB in memory: header, colour table, bits.
struct Dib {
    // Header and colour table lie in one block, with the table directly behind the header; the
    // pixel rows are kept apart in bits.
    std::vector<BYTE> info;
    std::vector<BYTE> bits;

    // Writes the low byte first, whatever the byte order of the machine: -2 is stored as FE FF FF
    // FF. The vector must already reach at + 4, since nothing grows here.
    static void Put32(std::vector<BYTE>& v, std::size_t at, std::uint32_t x)
    {
        for (int i = 0; i < 4; ++i)
            v[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(x >> (8 * i));
    }
    static void Put16(std::vector<BYTE>& v, std::size_t at, std::uint16_t x)
    {
        v[at] = static_cast<BYTE>(x);
        v[at + 1] = static_cast<BYTE>(x >> 8);
    }

    // A 40-byte header with `colors` RGBQUAD entries.
    static Dib Info(std::int32_t width, std::int32_t height, int bitCount, std::vector<COLORREF> colors = {},
                    std::uint32_t clrUsed = 0)
    {
        Dib d;
        // Zeros cover the fields not set below, such as the compression. The bits stay empty, and
        // the test has to supply them.
        d.info.assign(40 + colors.size() * 4, 0);
        Put32(d.info, 0, 40);
        Put32(d.info, 4, static_cast<std::uint32_t>(width));
        Put32(d.info, 8, static_cast<std::uint32_t>(height));
        Put16(d.info, 12, 1);
        Put16(d.info, 14, static_cast<std::uint16_t>(bitCount));
        // Zero means a full table, 256 entries at 8 bits, so a shorter table needs its true count
        // here.
        Put32(d.info, 32, clrUsed);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // Table entries are stored as blue, green, red and a reserved zero, the reverse of
            // RGB(): kRed becomes 00 00 FF 00.
            d.info[40 + i * 4] = GetBValue(colors[i]);
            d.info[40 + i * 4 + 1] = GetGValue(colors[i]);
            d.info[40 + i * 4 + 2] = GetRValue(colors[i]);
        }
        return d;
    }

    // Hands over the real lengths of both vectors, so a header that asks for more than they hold
    // can be refused. The result may be null; otherwise the caller must delete the bitmap.
    HBITMAP Create() const
    {
        HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        HBITMAP b = PdCreateDIBitmapChecked(screen, info.data(), info.size(), bits.data(), bits.size(), DIB_RGB_COLORS);
        DeleteDC(screen);
        return b;
    }
};

// The colours of a bitmap's pixels, read through a memory DC.
COLORREF PixelOf(HBITMAP b, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(dc, b);
    const COLORREF c = GetPixel(dc, x, y);
    // Takes the bitmap out again before the DC goes, so the caller can go on using it or delete
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

} // namespace

TEST(GdiDib, OneBitBottomUpWithItsColourTable)
{
    // 3x2: bottom row first in the bits. Rows padded to 4 bytes.
    Dib d = Dib::Info(3, 2, 1, {kRed, kBlue});
    d.bits = {0xA0, 0, 0, 0,   // bottom row: 1 0 1
              0x40, 0, 0, 0};  // top row:    0 1 0
    HBITMAP b = d.Create();
    ASSERT_NE(b, nullptr);
    // Row y = 0 is the second stored row, 0x40: bits 0, 1, 0 pick red, blue, red from the table.
    EXPECT_EQ(PixelOf(b, 0, 0), kRed);
    EXPECT_EQ(PixelOf(b, 1, 0), kBlue);
    EXPECT_EQ(PixelOf(b, 0, 1), kBlue);
    EXPECT_EQ(PixelOf(b, 1, 1), kRed);
    DeleteObject(b);
}

TEST(GdiDib, FormatsAndRowOrders)
{
    struct Case {
        const char* name;
        Dib dib;
    };
    // Each case encodes the same picture, red blue over blue red, so one set of checks serves all
    // formats. A wrong row order or swapped red and blue would exchange the two colours.
    std::vector<Case> cases;
    {
        // A negative height puts the top row first. The high half of a byte is the left pixel, so
        // 0x12 means entry 1, red, and then entry 2, blue.
        Dib d = Dib::Info(2, -2, 4, {kBlack, kRed, kBlue}, 3); // top-down
        d.bits = {0x12, 0, 0, 0, 0x21, 0, 0, 0};
        cases.push_back({"4-bit top-down", d});
    }
    {
        Dib d = Dib::Info(2, 2, 8, {kBlack, kRed, kBlue}, 3);
        d.bits = {2, 1, 0, 0, 1, 2, 0, 0}; // bottom row first
        cases.push_back({"8-bit bottom-up", d});
    }
    {
        Dib d = Dib::Info(2, 2, 24);
        // Two pixels take 6 bytes in the order blue, green, red, and each row is filled up to a
        // multiple of 4, here 8.
        d.bits = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, // bottom: blue, red (+2 pad)
                  0, 0, 0xFF, 0xFF, 0, 0, 0, 0}; // top: red, blue
        cases.push_back({"24-bit", d});
    }
    {
        Dib d = Dib::Info(2, -2, 32);
        // Four bytes per pixel need no row padding; the fourth byte is unused.
        d.bits = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0};
        cases.push_back({"32-bit top-down", d});
    }
    {
        Dib d = Dib::Info(2, -2, 16);
        // Stored low byte first: 00 7C is 0x7C00, the five red bits, and 1F 00 is 0x001F, the five
        // blue bits. A full 31 must widen to 255 to equal kRed and kBlue.
        d.bits = {0x00, 0x7C, 0x1F, 0x00, 0x1F, 0x00, 0x00, 0x7C}; // 5-5-5: red, blue / blue, red
        cases.push_back({"16-bit", d});
    }
    for (const Case& k : cases) {
        HBITMAP b = k.dib.Create();
        ASSERT_NE(b, nullptr) << k.name;
        EXPECT_EQ(PixelOf(b, 0, 0), kRed) << k.name;
        EXPECT_EQ(PixelOf(b, 1, 0), kBlue) << k.name;
        EXPECT_EQ(PixelOf(b, 0, 1), kBlue) << k.name;
        EXPECT_EQ(PixelOf(b, 1, 1), kRed) << k.name;
        DeleteObject(b);
    }
}

TEST(GdiDib, CoreHeaderWithTripleColourTable)
{
    // The older 12-byte header has 16-bit width and height fields and table entries of three bytes
    // without the reserved one, so the second entry starts at 15.
    std::vector<BYTE> info(12 + 2 * 3, 0);
    info[0] = 12;
    info[4] = 2;  // width
    info[6] = 1;  // height
    info[8] = 1;  // planes
    info[10] = 1; // bits
    info[12 + 2] = 0xFF; // entry 0 red (blue, green, red)
    info[15 + 0] = 0xFF; // entry 1 blue
    const BYTE bits[4] = {0x40, 0, 0, 0};
    HBITMAP b = PdCreateDIBitmapChecked(nullptr, info.data(), info.size(), bits, sizeof bits, DIB_RGB_COLORS);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelOf(b, 0, 0), kRed);
    EXPECT_EQ(PixelOf(b, 1, 0), kBlue);
    DeleteObject(b);
}

TEST(GdiDib, PixelIndexesPastTheColourTableAreBlack)
{
    Dib d = Dib::Info(2, 1, 8, {kRed}, 1);
    // Index 200 points far behind a table of one entry. It must give black, not whatever lies in
    // memory there.
    d.bits = {0, 200, 0, 0};
    HBITMAP b = d.Create();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelOf(b, 0, 0), kRed);
    EXPECT_EQ(PixelOf(b, 1, 0), kBlack);
    DeleteObject(b);
}

TEST(GdiDib, HostileHeadersAreRejected)
{
    struct Case {
        const char* name;
        Dib dib;
    };
    // Takes the Dib by value and so changes a copy; ok stays valid for the next case. Offset 4 is
    // the width, 8 the height and 16 the compression.
    auto with = [](Dib d, std::size_t at, std::uint32_t v) {
        Dib::Put32(d.info, at, v);
        return d;
    };
    Dib ok = Dib::Info(4, 4, 24);
    // Four pixels of 3 bytes make 12 bytes a row without padding, 48 in all.
    ok.bits.assign(4 * 12, 0);
    // Each case breaks one rule. INT32_MIN has no positive counterpart in 32 bits, so it cannot
    // simply be negated into a top-down height. 0x10000 times 0x10000 is 2 to the power of 32,
    // which would wrap to 0 in 32-bit arithmetic and look small.
    std::vector<Case> cases = {
        {"zero height", with(ok, 8, 0)},
        {"INT32_MIN height", with(ok, 8, 0x80000000u)},
        {"negative width", with(ok, 4, static_cast<std::uint32_t>(-4))},
        {"zero width", with(ok, 4, 0)},
        {"huge width", with(ok, 4, 0x7FFFFFFF)},
        {"huge height", with(ok, 8, 0x7FFFFFFF)},
        {"area overflow", with(with(ok, 4, 0x10000), 8, 0x10000)},
        {"unknown header size", with(ok, 0, 64)},
        {"compressed", with(ok, 16, BI_RLE8)},
    };
    {
        Dib d = ok;
        Dib::Put16(d.info, 14, 3);
        cases.push_back({"bit count 3", d});
    }
    {
        Dib d = ok;
        Dib::Put16(d.info, 12, 2);
        cases.push_back({"two planes", d});
    }
    {
        // One bit can select only two entries, so a count of 3 is refused although the table
        // really holds three.
        Dib d = Dib::Info(4, 4, 1, {kRed, kBlue, kBlack}, 3);
        d.bits.assign(16, 0);
        cases.push_back({"more colours than 2^bits", d});
    }
    {
        Dib d = Dib::Info(4, 4, 8, {}, 300);
        d.bits.assign(16, 0);
        cases.push_back({"more than 256 colours", d});
    }
    {
        Dib d = Dib::Info(4, 4, 8, {kRed, kBlue}, 0); // table should hold 256 entries
        d.bits.assign(16, 0);
        cases.push_back({"colour table cut short", d});
    }
    {
        Dib d = ok;
        // One byte short of the 48 needed.
        d.bits.resize(4 * 12 - 1);
        cases.push_back({"bits cut short", d});
    }
    {
        Dib d = ok;
        d.info.resize(39);
        cases.push_back({"header cut short", d});
    }
    for (const Case& k : cases) {
        HBITMAP b = k.dib.Create();
        EXPECT_EQ(b, nullptr) << k.name;
        if (b)
            DeleteObject(b);
        // PdDibInfoSize looks at header and table only. The case with short bits has both in order
        // and gets a size; the others must give 0.
        EXPECT_EQ(PdDibInfoSize(k.dib.info.data(), k.dib.info.size(), DIB_RGB_COLORS) != 0,
                  std::string(k.name) == "bits cut short")
            << k.name;
    }
    // The unchanged bitmap is accepted, which shows that the refusals above come from the single
    // change in each case.
    HBITMAP good = ok.Create();
    EXPECT_NE(good, nullptr);
    DeleteObject(good);
    EXPECT_EQ(PdDibInfoSize(ok.info.data(), ok.info.size(), DIB_RGB_COLORS), 40u);
    EXPECT_EQ(PdDibBitsSize(reinterpret_cast<const BITMAPINFOHEADER*>(ok.info.data())), 48u);
}

TEST(GdiDib, GetDibitsRoundTripsThroughSetDibits)
{
    Dib d = Dib::Info(3, 2, 24);
    // Three pixels take 9 bytes and the row is padded to 12. The padding is zero so that the
    // comparison of the whole buffer below can hold.
    d.bits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    HBITMAP b = d.Create();
    ASSERT_NE(b, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    // Without a buffer the call only fills in the header. The next call passes the same header on,
    // so this one has to come first.
    EXPECT_EQ(GetDIBits(nullptr, b, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
    std::vector<BYTE> back(24);
    EXPECT_EQ(GetDIBits(nullptr, b, 0, 2, back.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(back, d.bits);

    // Fewer bits per pixel: the nearest of the standard colours.
    struct {
        // The table must follow the header directly, because the struct is passed as a BITMAPINFO.
        // A 4-bit format needs room for all 16 entries.
        BITMAPINFOHEADER h;
        RGBQUAD colors[16];
    } four{};
    four.h.biSize = 40;
    four.h.biBitCount = 4;
    // Three 4-bit pixels need 2 bytes, padded to 4, for two rows.
    std::vector<BYTE> nibbles(8);
    EXPECT_EQ(GetDIBits(nullptr, b, 0, 2, nibbles.data(), reinterpret_cast<BITMAPINFO*>(&four), DIB_RGB_COLORS), 2);
    EXPECT_EQ(four.colors[9].rgbRed, 0xFF); // VGA bright red
    EXPECT_EQ(nibbles[0] >> 4, 0);          // RGB(3,2,1) is nearest black

    // Setting only the top stored row (row 1 of a bottom-up DIB).
    const BYTE row[12] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
    // Stored row 1 is y = 0 on the bitmap, so the top row turns red and the bottom row keeps its
    // first pixel.
    EXPECT_EQ(PdSetDIBitsChecked(nullptr, b, 1, 1, row, sizeof row, d.info.data(), d.info.size(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(PixelOf(b, 2, 0), kRed);
    EXPECT_EQ(PixelOf(b, 0, 1), RGB(3, 2, 1));
    // Five bytes cannot hold a 12-byte row, so no row is set.
    EXPECT_EQ(PdSetDIBitsChecked(nullptr, b, 1, 1, row, 5, d.info.data(), d.info.size(), DIB_RGB_COLORS), 0);
    DeleteObject(b);
}

TEST(GdiDib, StretchDibitsDrawsScaled)
{
    Dib d = Dib::Info(2, 1, 24);
    d.bits = {0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    Canvas c(4, 2);
    // The result counts source rows, so it is 1 although two target rows are drawn. Each source
    // pixel covers a 2x2 block.
    EXPECT_EQ(PdStretchDIBitsChecked(c.dc(), 0, 0, 4, 2, 0, 0, 2, 1, d.bits.data(), d.bits.size(), d.info.data(),
                                     d.info.size(), DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(2, 0), kBlue);
    // Three of the 8 bytes needed: refused with 0.
    EXPECT_EQ(PdStretchDIBitsChecked(c.dc(), 0, 0, 4, 2, 0, 0, 2, 1, d.bits.data(), 3, d.info.data(), d.info.size(),
                                     DIB_RGB_COLORS, SRCCOPY),
              0);
}

TEST(GdiDib, SetDibitsToDeviceCountsSourceRowsFromTheBottom)
{
    // 2x2 bottom-up: bottom row red red, top row blue blue.
    Dib d = Dib::Info(2, 2, 24);
    d.bits = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0};
    Canvas c(4, 4);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(d.info.data());
    // Drawn at (1,1), the last stored row comes out on top: blue at y = 1 and red at y = 2.
    EXPECT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 2, 0, 0, 0, 2, d.bits.data(), info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.At(1, 1), kBlue);
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(3, 3), kWhite);
    // Only the bottom source row (ySrc 0, height 1) lands at the top of the target.
    c.Fill(kWhite);
    SetDIBitsToDevice(c.dc(), 0, 0, 2, 1, 0, 0, 0, 2, d.bits.data(), info, DIB_RGB_COLORS);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(0, 1), kWhite);
}

TEST(GdiDib, BitmapsForAMonochromeDcAreMonochrome)
{
    Dib d = Dib::Info(2, 1, 24);
    d.bits = {0xF0, 0xF0, 0xF0, 0x20, 0x20, 0x20, 0, 0};
    // A memory DC made from null starts with a monochrome bitmap selected, and the new bitmap
    // follows that format and not the 24 bits of the source.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP b = PdCreateDIBitmapChecked(mem, d.info.data(), d.info.size(), d.bits.data(), d.bits.size(), DIB_RGB_COLORS);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(PdBitmapIsMonochrome(b));
    // The greys are reduced to two levels: 0xF0 goes to white and 0x20 to black.
    EXPECT_EQ(PixelOf(b, 0, 0), kWhite);
    EXPECT_EQ(PixelOf(b, 1, 0), kBlack);
    DeleteObject(b);
    DeleteDC(mem);
}
