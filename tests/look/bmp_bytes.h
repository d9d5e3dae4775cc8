// A builder of BMP files for the reader tests.
#pragma once

#include "tests/platform/shell/icon_bytes.h"

namespace bmpbytes {

using iconbytes::Bytes;

// The tests fill this positionally, as in {8, 6, 4, true, false, 0}, so the order of the fields
// matters.
struct BmpSpec {
    int width = 8;
    int height = 6;  // negative: top row first
    int bitCount = 4;
    bool fileHeader = true;
    bool coreHeader = false;
    int colorsUsed = 0;
};

// Pixel (x, y) (top row 0) has colour index (x + 2y) % colours; entry i of
// the table is blue 10i, green 20i, red 255 - i. 24-bit pixels are that
// colour directly.
inline Bytes Bmp(const BmpSpec& s)
{
    using iconbytes::Add16;
    using iconbytes::Add32;
    // An explicit count wins; otherwise a 4-bit file gets 1 << 4 = 16 entries and a 24-bit file
    // none.
    const int table = s.colorsUsed ? s.colorsUsed : (s.bitCount <= 8 ? 1 << s.bitCount : 0);
    const int rows = s.height < 0 ? -s.height : s.height;
    Bytes info;
    if (s.coreHeader) {
        // The 12-byte core header holds width and height in 16 bits each and has no field for the
        // colours used.
        Add32(info, 12);
        Add16(info, static_cast<unsigned>(s.width));
        Add16(info, static_cast<unsigned>(s.height));
        Add16(info, 1);
        Add16(info, static_cast<unsigned>(s.bitCount));
    } else {
        Add32(info, 40);
        Add32(info, static_cast<std::uint32_t>(s.width));
        Add32(info, static_cast<std::uint32_t>(s.height));
        Add16(info, 1);
        Add16(info, static_cast<unsigned>(s.bitCount));
        Add32(info, 0);
        Add32(info, 0);
        Add32(info, 0);
        Add32(info, 0);
        Add32(info, static_cast<std::uint32_t>(s.colorsUsed));
        Add32(info, 0);
    }
    for (int i = 0; i < table; ++i) {
        // The casts keep the low byte: entry 13 has green 260, stored as 4. Expected masks with
        // 0xFF to match.
        info.push_back(static_cast<std::uint8_t>(10 * i));
        info.push_back(static_cast<std::uint8_t>(20 * i));
        info.push_back(static_cast<std::uint8_t>(255 - i));
        // Core header tables have three bytes an entry, the others four.
        if (!s.coreHeader)
            info.push_back(0);
    }
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, which take 16
    // bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(s.width) * s.bitCount + 31) / 32) * 4;
    Bytes pixels;
    const int colours = table ? table : 256;
    for (int r = 0; r < rows; ++r) {
        // With a positive height the bottom row is stored first, so r = 0 writes y = rows - 1.
        const int y = s.height < 0 ? r : rows - 1 - r;
        Bytes row(rowBytes, 0);
        for (int x = 0; x < s.width; ++x) {
            const unsigned v = static_cast<unsigned>((x + 2 * y) % colours);
            switch (s.bitCount) {
            // The leftmost pixel sits in the highest bits of its byte, here and in the 4-bit case,
            // where even x takes the high half.
            case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? v : v << 4); break;
            case 8: row[x] = static_cast<std::uint8_t>(v); break;
            case 24:
                row[x * 3] = static_cast<std::uint8_t>(10 * v);
                row[x * 3 + 1] = static_cast<std::uint8_t>(20 * v);
                row[x * 3 + 2] = static_cast<std::uint8_t>(255 - v);
                break;
            }
        }
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    Bytes out;
    if (s.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        Add32(out, static_cast<std::uint32_t>(14 + info.size() + pixels.size()));
        Add32(out, 0);
        // Offset of the pixels from the start of the file: 14 + 40 + 16 * 4 = 118 for a 4-bit file
        // with a full table.
        Add32(out, static_cast<std::uint32_t>(14 + info.size()));
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The colour of pixel (x, y) of such a file, as a COLORREF.
inline std::uint32_t Expected(int x, int y, int colours)
{
    // The colours argument must equal the table size used by Bmp, or 256 for 24-bit files, or the
    // pattern wraps differently.
    const unsigned v = static_cast<unsigned>((x + 2 * y) % colours);
    // Red goes in the low byte and blue in the third: pixel (1, 0) gives red 254, green 20, blue
    // 10, so 0x0A14FE.
    return (255 - v) | ((20 * v & 0xFF) << 8) | ((10 * v & 0xFF) << 16);
}

} // namespace bmpbytes
