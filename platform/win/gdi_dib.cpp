/*
 * Converts device-independent bitmaps to and from the layer's own bitmaps and draws them on DCs.
 * Incoming data takes one path: ParseInfo checks the header and normalises the colour table,
 * DecodeRows turns the stored rows into an image as large as the whole DIB, and PutRows or DrawDib
 * delivers that image. The plain entry points derive buffer sizes from the header, while the
 * Checked forms use the sizes they are given. GetDIBits goes the other way and writes a bitmap's
 * pixels as DIB rows, matching them to a fixed palette at 4 and 8 bits.
 */
#include <QImage>

#include <array>
#include <cstring>
#include <limits>

#include "platform/win/gdi_bitmap.h"
#include "platform/win/gdi_dc.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/gdi_records.h"
#include "platform/win/iconfile.h"
#include "platform/win/le_bytes.h"

using namespace pdwin;

namespace {

// A checked DIB description: header, colour table (4-byte entries) and the
// bytes its rows take.
struct DibInfo {
    pdwin::DibHeader header;
    // Entries are blue, green, red and a zero byte, whatever size they had in the source table.
    std::vector<std::uint8_t> colors;
    std::size_t infoSize = 0; // header + colour table as stored
    // Includes the padding, so row n of the stored bits starts at n * rowBytes.
    std::size_t rowBytes = 0;
    int height = 0; // rows, positive
    // True when the stored height was negative, meaning the first stored row is the top one.
    bool topDown = false;
};

// The default palette's twenty static colours, by DIB_PAL_COLORS index.
constexpr std::array<QRgb, 20> kSystemPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The header's geometry, checked: one plane, a positive width, a height
// that is neither 0 nor INT32_MIN (which has no positive counterpart), sides
// the decoder takes, uncompressed rows.
std::optional<DibInfo> ParseGeometry(const void* info, std::size_t available)
{
    if (!info)
        return std::nullopt;
    const auto header = pdwin::ParseDibHeader(pdwin::ByteSpan(static_cast<const std::uint8_t*>(info), available));
    if (!header)
        return std::nullopt;
    DibInfo d;
    d.header = *header;
    const pdwin::DibHeader& h = d.header;
    if (h.planes != 1 || h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    if (h.compression != BI_RGB)
        return std::nullopt;
    // A stored height of -480 gives 480 rows and topDown. The negation cannot overflow because the
    // minimum value was refused above.
    d.height = h.height < 0 ? -h.height : h.height;
    d.topDown = h.height < 0;
    if (d.height > pdwin::kMaxImageSide)
        return std::nullopt;
    d.rowBytes = pdwin::DibRowBytes(h.width, h.bitCount);
    // A row size of 0 is treated as a refusal, so later code can rely on rows having bytes.
    if (d.rowBytes == 0)
        return std::nullopt;
    // Counts the header alone; ParseInfo adds the colour table. Callers that need only the
    // dimensions can stop here without a table being present.
    d.infoSize = h.headerSize;
    return d;
}

std::optional<DibInfo> ParseInfo(const void* info, std::size_t available, UINT usage)
{
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return std::nullopt;
    auto parsed = ParseGeometry(info, available);
    if (!parsed)
        return std::nullopt;
    DibInfo& d = *parsed;
    const pdwin::DibHeader& h = d.header;
    const pdwin::ByteSpan bytes(static_cast<const std::uint8_t*>(info), available);
    const bool core = h.headerSize == 12;
    std::size_t count;
    if (h.bitCount <= 8) {
        const std::size_t full = std::size_t{1} << h.bitCount;
        // An indexed DIB cannot use more colours than its bits can express: 16 for 4 bits per
        // pixel.
        if (h.colorsUsed > full)
            return std::nullopt;
        // A zero colorsUsed means a full table, and the 12-byte header always has one. A 4-bit DIB
        // has 16 entries when the field is 0 and 10 when it is 10.
        count = (core || h.colorsUsed == 0) ? full : h.colorsUsed;
    } else {
        // A colour table on a direct-colour DIB only helps palette devices.
        if (h.colorsUsed > 256)
            return std::nullopt;
        count = h.colorsUsed;
    }
    // Bytes per stored entry: a 16-bit palette index, a blue, green, red triple, or a quad. A full
    // 8-bit table thus takes 512, 768 or 1024 bytes.
    const std::size_t entry = usage == DIB_PAL_COLORS ? 2 : core ? 3 : 4;
    // Must precede the loop below, which reads the table without further checks.
    if (!pdwin::RangeFits(available, h.headerSize, count * entry))
        return std::nullopt;
    d.infoSize = h.headerSize + count * entry;
    const std::uint8_t* table = bytes.data() + h.headerSize;
    // The zero fill supplies the fourth byte of each entry, which the loop never writes.
    d.colors.assign(count * 4, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* out = &d.colors[i * 4];
        if (usage == DIB_PAL_COLORS) {
            // Indexes are stored low byte first. One beyond the twenty static colours becomes
            // black instead of failing the DIB.
            const unsigned index = table[i * 2] | (table[i * 2 + 1] << 8);
            const QRgb c = index < kSystemPalette.size() ? kSystemPalette[index] : 0;
            out[0] = static_cast<std::uint8_t>(qBlue(c));
            out[1] = static_cast<std::uint8_t>(qGreen(c));
            out[2] = static_cast<std::uint8_t>(qRed(c));
        } else {
            // Triples and quads both begin with blue, green and red, so the same three bytes serve
            // either layout; only the step `entry` differs.
            std::memcpy(out, table + i * entry, 3);
        }
    }
    return parsed;
}

// Decodes stored rows [start, start + lines) of a DIB, which `bits` holds
// (from its first byte), into an image of the whole DIB; rows not given stay
// black. Null on any inconsistency.
QImage DecodeRows(const DibInfo& d, const void* bits, std::size_t bitsSize, UINT start, UINT lines)
{
    // Refusing a start at or past the height also keeps the subtraction on the next statement from
    // wrapping around.
    if (!bits || lines == 0 || start >= static_cast<UINT>(d.height))
        return QImage();
    lines = std::min<UINT>(lines, static_cast<UINT>(d.height) - start);
    // The product is formed in 64 bits, so a large row size times many rows cannot wrap and pass
    // the check.
    if (!pdwin::RangeFits(bitsSize, 0, static_cast<std::uint64_t>(d.rowBytes) * lines))
        return QImage();
    // The decoder is given a header for just the supplied rows, with the sign of the height kept
    // so that it still knows their order.
    pdwin::DibHeader band = d.header;
    band.height = d.topDown ? -static_cast<std::int32_t>(lines) : static_cast<std::int32_t>(lines);
    const auto decoded = pdwin::DecodeDibPixels(band, pdwin::ByteSpan(d.colors.data(), d.colors.size()),
                                             pdwin::ByteSpan(static_cast<const std::uint8_t*>(bits), bitsSize),
                                             static_cast<int>(lines));
    if (!decoded)
        return QImage();
    QImage image(d.header.width, d.height, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.fill(0xFF000000u);
    // Finds the topmost image row of the band. In a bottom-up DIB of 10 rows, start 2 with 3 lines
    // gives 10 - 5 = 5, so the band fills image rows 5 to 7.
    const int firstRow = d.topDown ? static_cast<int>(start) : d.height - static_cast<int>(start + lines);
    for (int y = 0; y < decoded->height; ++y) {
        // Decoded pixels are blue, green, red, alpha bytes. The alpha is ignored, as qRgb makes
        // the pixel opaque.
        const std::uint8_t* in = decoded->bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(decoded->width) * 4;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(firstRow + y));
        for (int x = 0; x < decoded->width; ++x)
            out[x] = qRgb(in[x * 4 + 2], in[x * 4 + 1], in[x * 4]);
    }
    return image;
}

// The header and colour table size a trusted BITMAPINFO announces.
std::size_t TrustedInfoSize(const void* info, UINT usage)
{
    if (!info)
        return 0;
    DWORD size;
    // Copied out because `info` may be either header type; both begin with their own size.
    std::memcpy(&size, info, sizeof size);
    if (size != 12 && size != 40)
        return 0;
    // The largest table any header can announce; ParseInfo reads no further
    // than the header says.
    return size + 256 * (usage == DIB_PAL_COLORS ? 2 : 4);
}

std::size_t TrustedBitsSize(const DibInfo& d, UINT lines)
{
    // This is the size the header promises, not a measured one. DecodeRows computes the same
    // product, so for these callers its range check does not detect a short buffer.
    return d.rowBytes * lines;
}

// Places decoded rows into a bitmap (converted for a monochrome one).
int PutRows(HBITMAP bitmap, const DibInfo& d, const QImage& image, UINT start, UINT lines)
{
    auto* b = LookupAs<BitmapData>(bitmap);
    // A null image is how a failed DecodeRows arrives here, including a start past the last row.
    // The subtraction below relies on that, since it assumes start is less than the height.
    if (!b || image.isNull())
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(d.height) - start);
    // The image covers the whole DIB, so the band is located with the same formula as in
    // DecodeRows.
    const int firstRow = d.topDown ? static_cast<int>(start) : d.height - static_cast<int>(start + lines);
    const int w = std::min(b->image.width(), image.width());
    for (int y = firstRow; y < firstRow + static_cast<int>(lines); ++y) {
        // DIB and bitmap are aligned at their top left corners. Rows that fall outside a bitmap of
        // another height are skipped but still counted in the result.
        if (y < 0 || y >= b->image.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = ForSurface(in[x], b->mono);
    }
    return static_cast<int>(lines);
}

// Draws a decoded DIB through a temporary memory DC.
int DrawDib(HDC hdc, const QImage& image, int x, int y, int width, int height, int xSrc, int ySrcTop,
            int srcWidth, int srcHeight, DWORD rop)
{
    if (image.isNull())
        return 0;
    HBITMAP temp = PdCreateBitmapFromImage(image);
    HDC mem = CreateCompatibleDC(hdc);
    if (!temp || !mem) {
        // Either one may have been created before the other failed, so both are released.
        DeleteDC(mem);
        DeleteObject(temp);
        return 0;
    }
    HBITMAP old = SelectObject(mem, temp);
    // The image is already top to bottom here, so callers must convert a bottom-up ySrc to a row
    // from the top before calling.
    const BOOL ok = StretchBlt(hdc, x, y, width, height, mem, xSrc, ySrcTop, srcWidth, srcHeight, rop);
    // The temporary bitmap is taken out of the DC before either is destroyed, so it is not deleted
    // while selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(temp);
    // Callers use this only as success or failure and return their own row counts.
    return ok ? std::abs(srcHeight) : 0;
}

HBITMAP CreateFromDib(HDC hdc, const DibInfo& d, const void* bits, std::size_t bitsSize, bool init)
{
    Dc* dc = hdc ? LookupDc(hdc) : nullptr;
    // A null DC is allowed and yields a colour bitmap; a handle that is given but unknown fails
    // the call.
    if (hdc && !dc)
        return nullptr;
    // The new bitmap follows the DC: when the DC is not colour, PutRows reduces the pixels to
    // black and white.
    const bool mono = dc && !DcIsColor(*dc);
    HBITMAP bitmap = NewBitmap(d.header.width, d.height, mono);
    if (!bitmap || !init)
        return bitmap;
    const QImage image = DecodeRows(d, bits, bitsSize, 0, static_cast<UINT>(d.height));
    if (image.isNull()) {
        // The caller never sees this handle on failure, so it has to be freed here.
        DeleteObject(bitmap);
        return nullptr;
    }
    PutRows(bitmap, d, image, 0, static_cast<UINT>(d.height));
    return bitmap;
}

// The 256 colours GetDIBits writes 8-bit DIBs in: the 16 VGA colours, a
// 6x6x6 cube and grays; 4-bit DIBs use the first 16.
const std::array<QRgb, 256>& EightBitPalette()
{
    // Built once, on first use, and shared by GetDIBits and Nearest so that the written colour
    // table and the pixel indexes agree.
    static const std::array<QRgb, 256> palette = [] {
        std::array<QRgb, 256> p{};
        std::size_t i = 0;
        for (QRgb c : kVgaColors)
            p[i++] = c & 0xFFFFFF;
        // Six levels per channel in steps of 51 run from 0 to 255. The cube starts at index 16, so
        // red 51 with no green or blue is at 16 + 36 = 52.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p[i++] = static_cast<QRgb>((r * 51) << 16 | (g * 51) << 8 | (b * 51));
        // The 24 entries left after 16 + 216 become grays from 8 to 238.
        for (int k = 0; i < 256; ++k) {
            const int v = 8 + k * 10;
            p[i++] = static_cast<QRgb>(v << 16 | v << 8 | v);
        }
        return p;
    }();
    return palette;
}

unsigned Nearest(QRgb c, std::size_t count)
{
    // Searches the first `count` entries for the smallest squared RGB distance, at most 3 * 255 *
    // 255, which fits an int.
    const auto& pal = EightBitPalette();
    unsigned best = 0;
    int bestDist = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < count; ++i) {
        const int dr = qRed(c) - qRed(pal[i]), dg = qGreen(c) - qGreen(pal[i]), db = qBlue(c) - qBlue(pal[i]);
        const int dist = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win a tie, so colours repeated in the cube
        // resolve to the 16 VGA entries.
        if (dist < bestDist) {
            bestDist = dist;
            best = static_cast<unsigned>(i);
        }
    }
    return best;
}

} // namespace

std::size_t PdDibInfoSize(const void* info, std::size_t available, UINT usage)
{
    // Parses the table as well, so the result is 0 when the announced table does not fit in
    // `available`.
    const auto d = ParseInfo(info, available, usage);
    return d ? d->infoSize : 0;
}

std::size_t PdDibBitsSize(const BITMAPINFOHEADER* header)
{
    if (!header)
        return 0;
    // The 12-byte header is shorter than BITMAPINFOHEADER, so only its own bytes may be read.
    const auto d = ParseGeometry(header, header->biSize == 12 ? 12 : sizeof(BITMAPINFOHEADER));
    return d ? d->rowBytes * static_cast<std::size_t>(d->height) : 0;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
    if (!header)
        return nullptr;
    // Without bits or info the CBM_INIT flag has no effect and the bitmap is created without
    // pixels from the DIB. Only the geometry is needed then, so no colour table is read.
    if (!(init & CBM_INIT) || !bits || !info) {
        const auto d = ParseGeometry(header, header->biSize == 12 ? 12 : sizeof(BITMAPINFOHEADER));
        return d ? CreateFromDib(hdc, *d, nullptr, 0, false) : nullptr;
    }
    const auto d = ParseInfo(info, TrustedInfoSize(info, usage), usage);
    if (!d)
        return nullptr;
    return CreateFromDib(hdc, *d, bits, TrustedBitsSize(*d, static_cast<UINT>(d->height)), true);
}

HBITMAP PdCreateDIBitmapChecked(HDC hdc, const void* info, std::size_t infoSize, const void* bits,
                                std::size_t bitsSize, UINT usage)
{
    const auto d = ParseInfo(info, infoSize, usage);
    if (!d)
        return nullptr;
    return CreateFromDib(hdc, *d, bits, bitsSize, true);
}

int PdSetDIBitsChecked(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, std::size_t bitsSize,
                       const void* info, std::size_t infoSize, UINT usage)
{
    // The DC is only checked for being live; it plays no part in the conversion.
    if (hdc && !LookupDc(hdc))
        return 0;
    const auto d = ParseInfo(info, infoSize, usage);
    // The target is looked up before decoding, so a bad handle costs no conversion work.
    if (!d || !LookupAs<BitmapData>(bitmap))
        return 0;
    // Bits hold only the rows being set.
    const QImage image = DecodeRows(*d, bits, bitsSize, start, lines);
    return PutRows(bitmap, *d, image, start, lines);
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    const std::size_t infoSize = TrustedInfoSize(info, usage);
    const auto d = ParseInfo(info, infoSize, usage);
    if (!d)
        return 0;
    // The header was parsed here only to learn the row size; the checked form parses it again and
    // applies the remaining checks.
    return PdSetDIBitsChecked(hdc, bitmap, start, lines, bits, TrustedBitsSize(*d, lines), info, infoSize, usage);
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    const auto* b = LookupAs<BitmapData>(bitmap);
    if (!b || !info || (hdc && !LookupDc(hdc)) || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // The fields below exist only in the 40-byte header, so the 12-byte form is refused.
    if (h.biSize < 40)
        return 0;
    // Read before biHeight is overwritten, because its sign is how the caller asks for top-down
    // rows.
    const bool topDown = h.biHeight < 0;
    // A bit count of 0 is replaced by the bitmap's own depth, and the call then continues as if
    // that had been requested.
    if (h.biBitCount == 0)
        h.biBitCount = static_cast<WORD>(b->mono ? 1 : 24);
    const int depth = h.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)
        return 0;
    const int width = b->image.width(), height = b->image.height();
    const std::size_t rowBytes = pdwin::DibRowBytes(width, depth);
    if (rowBytes == 0)
        return 0;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<std::size_t>(height));
    // Zero announces a full colour table, which matches the number of entries written below.
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    const std::size_t colors = depth <= 8 ? (std::size_t{1} << depth) : 0;
    // Writes 2, 16 or 256 entries after the header, so the caller's buffer must have room for
    // them: 1024 bytes at 8 bits per pixel.
    for (std::size_t i = 0; i < colors; ++i) {
        const QRgb c = depth == 1 ? (i ? 0xFFFFFF : 0) : EightBitPalette()[i];
        info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qRed(c)), 0};
    }
    // Tested only after the header and colours are filled in, so a caller still gets those when it
    // asks for rows past the end.
    if (start >= static_cast<UINT>(height))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(height) - start);
    if (!bits)
        return static_cast<int>(lines);
    auto* out = static_cast<BYTE*>(bits);
    for (UINT k = 0; k < lines; ++k) {
        const UINT stored = start + k;
        // Stored rows count from the bottom unless top-down was asked for: with height 10, stored
        // row 0 is image row 9.
        const int y = topDown ? static_cast<int>(stored) : height - 1 - static_cast<int>(stored);
        BYTE* row = out + static_cast<std::size_t>(k) * rowBytes;
        // Needed because the 1-bit and 4-bit cases only OR bits into the row; it also clears the
        // padding bytes.
        std::memset(row, 0, rowBytes);
        const auto* in = reinterpret_cast<const QRgb*>(b->image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            switch (depth) {
            case 1:
                // The leftmost pixel is the highest bit: x 10 goes to byte 1 with mask 0x20. A set
                // bit means white, matching the table written above.
                if (MonoPixel(p) & 0xFFFFFF)
                    row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
                break;
            case 4:
                // Two pixels share a byte, the even one in the high half: x 5 goes to the low half
                // of byte 2. The search stops at 16 entries so the index fits.
                row[x >> 1] |= static_cast<BYTE>(Nearest(p, 16) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<BYTE>(Nearest(p, 256));
                break;
            case 24:
                StoreTrueColour(row, x, 3, p);
                break;
            default:
                StoreTrueColour(row, x, 4, p);
                break;
            }
        }
    }
    return static_cast<int>(lines);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage)
{
    const std::size_t infoSize = TrustedInfoSize(info, usage);
    const auto d = ParseInfo(info, infoSize, usage);
    if (!d || !LookupDc(hdc))
        return 0;
    // Bits hold stored rows start..start+lines-1.
    lines = std::min<UINT>(lines, start < static_cast<UINT>(d->height) ? static_cast<UINT>(d->height) - start : 0);
    if (lines == 0)
        return 0;
    // The buffer size is based on the clamped line count, so a caller asking for too many lines is
    // not taken to have supplied them.
    const QImage whole = DecodeRows(*d, bits, TrustedBitsSize(*d, lines), start, lines);
    // ySrc counts from the DIB's bottom for bottom-up DIBs.
    const int top = d->topDown ? ySrc : BoundedSum(BoundedSum(d->height, -Bounded(ySrc)), -Bounded(height));
    // Success reports the rows taken from `bits`, not the height drawn.
    return DrawDib(hdc, whole, x, y, width, height, xSrc, top, width, height, SRCCOPY) ? static_cast<int>(lines) : 0;
}

int PdStretchDIBitsChecked(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                           int srcHeight, const void* bits, std::size_t bitsSize, const void* info,
                           std::size_t infoSize, UINT usage, DWORD rop)
{
    const auto d = ParseInfo(info, infoSize, usage);
    if (!d || !LookupDc(hdc))
        return 0;
    // The whole DIB is decoded even if only part is drawn, so `bits` must hold all its rows; a
    // shorter buffer gives a null image and a result of 0.
    const QImage image = DecodeRows(*d, bits, bitsSize, 0, static_cast<UINT>(d->height));
    // Uses the source height, since the destination may be scaled: 100 rows with ySrc 20 and
    // srcHeight 50 start at row 30.
    const int top = d->topDown ? ySrc : BoundedSum(BoundedSum(d->height, -Bounded(ySrc)), -Bounded(srcHeight));
    return DrawDib(hdc, image, x, y, width, height, xSrc, top, srcWidth, srcHeight, rop) ? d->height : 0;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    const std::size_t infoSize = TrustedInfoSize(info, usage);
    const auto d = ParseInfo(info, infoSize, usage);
    // The parsed row size is needed to work out the size of `bits`, so a rejected header must end
    // the call here.
    if (!d)
        return 0;
    return PdStretchDIBitsChecked(hdc, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, bits,
                                  TrustedBitsSize(*d, static_cast<UINT>(d->height)), info, infoSize, usage, rop);
}
