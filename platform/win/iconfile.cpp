/*
 * Turns icon and cursor data, from files or resources, into top-down BGRA pixels with a
 * transparency mask. For a file, ParseIconFile lists the images, RankIconEntries orders them by
 * fit, and DecodeIconFileEntry hands the bytes of one to DecodeIconImage, which reads the header,
 * finds the colour table, pixels and mask, and leaves the pixels to DecodeDibPixels. Resources
 * split this work: ParseIconGroup lists resource ids, and DecodeCursorResource takes one cursor
 * image with its hotspot in front. No state is kept between calls, and input that does not fit its
 * own sizes gives nullopt.
 */
#include "platform/win/iconfile.h"

#include "platform/win/le_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace pdwin {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr int kMaxColors = 256;
// Real icon files and groups hold a handful of images; more is refused.
constexpr unsigned kMaxIconEntries = 256;

bool IsPng(ByteSpan b)
{
    static constexpr std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}

bool DepthKnown(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// Widens a table of 3-byte core entries to 4-byte entries.
std::vector<std::uint8_t> WidenCoreColours(ByteSpan core, std::size_t count)
{
    // The caller must supply count * 3 bytes. The fourth byte of each entry stays 0;
    // DecodeDibPixels does not read it.
    std::vector<std::uint8_t> out(count * 4, 0);
    for (std::size_t i = 0; i < count; ++i) {
        out[i * 4 + 0] = core[i * 3 + 0];
        out[i * 4 + 1] = core[i * 3 + 1];
        out[i * 4 + 2] = core[i * 3 + 2];
    }
    return out;
}

// The leftmost pixel sits in the highest bits of a byte. At 1 bit, x = 10 is in byte 1, shifted
// down by 5; at 4 bits, x = 3 is the low half of byte 1. The default case is for 8 bits, one byte
// per pixel.
unsigned PixelIndex(const std::uint8_t* row, int x, int bitCount)
{
    switch (bitCount) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
    default:
        return row[x];
    }
}

} // namespace

// Rows are padded to a multiple of 4 bytes: 33 pixels at 1 bit need 33 bits, so two 32-bit units
// and 8 bytes. The result is 0 for a width or depth that is not accepted, and callers use that as
// their test of both.
std::size_t DibRowBytes(std::int32_t width, int bitCount)
{
    if (width < 1 || width > kMaxImageSide || !DepthKnown(bitCount))
        return 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount);
    return static_cast<std::size_t>(((bits + 31) / 32) * 4);
}

std::optional<DibHeader> ParseDibHeader(ByteSpan dib)
{
    // The first field is the header's own length and tells the two layouts apart: the core header
    // has 16-bit sizes, the info header 32-bit ones. Other lengths are refused.
    const auto size = ReadU32(dib, 0);
    if (!size)
        return std::nullopt;
    DibHeader h;
    if (*size == kCoreHeaderSize) {
        if (dib.size() < kCoreHeaderSize)
            return std::nullopt;
        h.headerSize = kCoreHeaderSize;
        h.width = *ReadU16(dib, 4);
        h.height = static_cast<std::int16_t>(*ReadU16(dib, 6));
        h.planes = *ReadU16(dib, 8);
        h.bitCount = *ReadU16(dib, 10);
        return h;
    }
    // This length check is what allows the reads below to be dereferenced without a test of each.
    if (*size != kInfoHeaderSize || dib.size() < kInfoHeaderSize)
        return std::nullopt;
    h.headerSize = kInfoHeaderSize;
    h.width = static_cast<std::int32_t>(*ReadU32(dib, 4));
    // Kept signed because a negative height marks rows stored from the top down.
    h.height = static_cast<std::int32_t>(*ReadU32(dib, 8));
    h.planes = *ReadU16(dib, 12);
    h.bitCount = *ReadU16(dib, 14);
    h.compression = *ReadU32(dib, 16);
    h.sizeImage = *ReadU32(dib, 20);
    h.xPelsPerMeter = static_cast<std::int32_t>(*ReadU32(dib, 24));
    h.yPelsPerMeter = static_cast<std::int32_t>(*ReadU32(dib, 28));
    h.colorsUsed = *ReadU32(dib, 32);
    h.colorsImportant = *ReadU32(dib, 36);
    return h;
}

// The number of rows comes from the caller; of header.height only the sign is used, for the row
// order. colors holds 4-byte entries in blue, green, red order, and bits must hold all the rows
// with their padding.
std::optional<DecodedImage> DecodeDibPixels(const DibHeader& header, ByteSpan colors, ByteSpan bits, int rows)
{
    const int depth = header.bitCount;
    const std::size_t rowBytes = DibRowBytes(header.width, depth);
    if (rowBytes == 0 || header.compression != kBiRgb || rows < 1 || rows > kMaxImageSide)
        return std::nullopt;
    if (!RangeFits(bits.size(), 0, static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(rows)))
        return std::nullopt;
    // An incomplete entry at the end of the table is dropped by the division.
    const std::size_t entries = std::min<std::size_t>(colors.size() / 4, kMaxColors);

    DecodedImage img;
    img.width = header.width;
    img.height = rows;
    img.bgra.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(rows) * 4, 0);
    const bool topDown = header.height < 0;
    for (int y = 0; y < rows; ++y) {
        // Bottom-up storage keeps the last row first: with 32 rows, output row 0 is read from
        // stored row 31.
        const std::size_t srcRow = topDown ? static_cast<std::size_t>(y) : static_cast<std::size_t>(rows - 1 - y);
        const std::uint8_t* row = bits.data() + srcRow * rowBytes;
        std::uint8_t* out = img.bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) * 4;
        for (int x = 0; x < img.width; ++x, out += 4) {
            // Opaque unless the 32-bit branch puts the stored fourth byte here.
            out[3] = 0xFF;
            if (depth <= 8) {
                const unsigned index = PixelIndex(row, x, depth);
                // An index beyond the table leaves the pixel black instead of reading past the
                // colours.
                if (index < entries) {
                    out[0] = colors[index * 4 + 0];
                    out[1] = colors[index * 4 + 1];
                    out[2] = colors[index * 4 + 2];
                }
            } else if (depth == 16) {
                // Five bits per colour, blue lowest, the top bit ignored. Scaling by 255 / 31
                // makes 31 full intensity and 16 becomes 131.
                const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
                out[0] = static_cast<std::uint8_t>(((v & 0x1F) * 255) / 31);
                out[1] = static_cast<std::uint8_t>((((v >> 5) & 0x1F) * 255) / 31);
                out[2] = static_cast<std::uint8_t>((((v >> 10) & 0x1F) * 255) / 31);
            } else if (depth == 24) {
                out[0] = row[x * 3 + 0];
                out[1] = row[x * 3 + 1];
                out[2] = row[x * 3 + 2];
            } else {
                out[0] = row[x * 4 + 0];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 2];
                out[3] = row[x * 4 + 3];
            }
        }
    }
    return img;
}

std::optional<DecodedImage> DecodeIconImage(ByteSpan image)
{
    // PNG images are not decoded here; DecodeBestIconFileImage then goes on to the next entry.
    if (IsPng(image))
        return std::nullopt;
    const auto header = ParseDibHeader(image);
    if (!header)
        return std::nullopt;
    const int depth = header->bitCount;
    // The height in an icon counts the colour rows and the mask rows together, so a 32 by 32 icon
    // says 64. An odd number cannot be halved, and top-down images are refused, which lets the
    // mask loop below assume bottom-up rows.
    if (header->height <= 0 || (header->height % 2) != 0 || header->height / 2 > kMaxImageSide)
        return std::nullopt;
    if (!(depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32))
        return std::nullopt;
    if (header->colorsUsed > static_cast<std::uint32_t>(kMaxColors) || header->compression != kBiRgb)
        return std::nullopt;
    const int rows = header->height / 2;

    std::size_t colourCount = header->colorsUsed;
    // A count of 0 means a full table for the depth, 16 entries at 4 bits. At 24 and 32 bits it
    // means no table, but a table that is declared must still be stepped over to reach the pixels.
    if (colourCount == 0 && depth <= 8)
        colourCount = std::size_t{1} << depth;
    const bool core = header->headerSize == kCoreHeaderSize;
    const std::size_t entryBytes = core ? 3 : 4;
    const auto table = Slice(image, header->headerSize, colourCount * entryBytes);
    if (!table)
        return std::nullopt;
    // Declared outside the branch because colours may view its storage until DecodeDibPixels has
    // run.
    std::vector<std::uint8_t> widened;
    ByteSpan colours = *table;
    if (core) {
        widened = WidenCoreColours(*table, colourCount);
        colours = widened;
    }

    // The parts follow one another without gaps. For 32 by 32 at 4 bits with an info header: 40 +
    // 16 * 4 puts the pixels at 104, 32 rows of 16 bytes put the mask at 616, and 32 mask rows of
    // 4 bytes end at 744.
    const std::uint64_t pixelsAt = header->headerSize + colourCount * entryBytes;
    const std::size_t rowBytes = DibRowBytes(header->width, depth);
    const std::size_t maskRowBytes = DibRowBytes(header->width, 1);
    if (rowBytes == 0)
        return std::nullopt;
    const std::uint64_t xorBytes = static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(rows);
    const std::uint64_t andBytes = static_cast<std::uint64_t>(maskRowBytes) * static_cast<std::uint64_t>(rows);
    const auto xorBits = Slice(image, pixelsAt, xorBytes);
    const auto andBits = Slice(image, pixelsAt + xorBytes, andBytes);
    if (!xorBits || !andBits)
        return std::nullopt;

    DibHeader colourHeader = *header;
    colourHeader.height = rows;
    auto img = DecodeDibPixels(colourHeader, colours, *xorBits, rows);
    if (!img)
        return std::nullopt;

    // Some 32-bit images leave the fourth byte 0 throughout. Taken as alpha that would hide the
    // whole image, so one non-zero value is required before alpha counts; otherwise the mask alone
    // decides.
    bool alphaUsed = false;
    if (depth == 32) {
        for (std::size_t i = 3; i < img->bgra.size(); i += 4)
            alphaUsed = alphaUsed || img->bgra[i] != 0;
    }
    img->mask.assign(static_cast<std::size_t>(img->width) * static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = andBits->data() + static_cast<std::size_t>(rows - 1 - y) * maskRowBytes;
        for (int x = 0; x < img->width; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(img->width) + x;
            std::uint8_t& alpha = img->bgra[p * 4 + 3];
            bool clear = PixelIndex(row, x, 1) != 0;
            // With real alpha, a pixel is masked if its mask bit is set or its alpha is 0, and its
            // alpha is left alone: alpha 128 with a clear mask bit gives mask 0 and stays 128.
            if (depth == 32 && alphaUsed)
                clear = clear || alpha == 0;
            img->mask[p] = clear ? 1 : 0;
            // Without usable alpha, the mask bit becomes alpha, so bgra and mask agree.
            if (depth != 32 || !alphaUsed)
                alpha = clear ? 0 : 0xFF;
        }
    }
    return img;
}

std::optional<DecodedImage> DecodeCursorResource(ByteSpan resource)
{
    const auto hx = ReadU16(resource, 0);
    const auto hy = ReadU16(resource, 2);
    if (!hx || !hy)
        return std::nullopt;
    // The two hotspot words take the first 4 bytes, and having read both proves that subspan(4) is
    // within the data.
    auto img = DecodeIconImage(resource.subspan(4));
    if (!img)
        return std::nullopt;
    // A hotspot outside the image moves to its last column or row: 40 in a 32-pixel-wide cursor
    // becomes 31.
    img->hotspotX = std::min<int>(*hx, img->width - 1);
    img->hotspotY = std::min<int>(*hy, img->height - 1);
    return img;
}

std::optional<IconDirectory> ParseIconFile(ByteSpan file)
{
    const auto reserved = ReadU16(file, 0);
    const auto type = ReadU16(file, 2);
    const auto count = ReadU16(file, 4);
    if (!reserved || !type || !count || *reserved != 0 || (*type != 1 && *type != 2) || *count == 0 ||
        *count > kMaxIconEntries)
        return std::nullopt;
    // A 6-byte header and 16 bytes per entry: with two images the directory ends at 38, the lowest
    // image offset accepted below.
    const std::uint64_t dirEnd = 6 + std::uint64_t{16} * *count;
    if (!RangeFits(file.size(), 0, dirEnd))
        return std::nullopt;
    IconDirectory dir;
    dir.kind = static_cast<IconKind>(*type);
    for (unsigned i = 0; i < *count; ++i) {
        const std::size_t at = 6 + 16 * std::size_t{i};
        IconDirEntry e;
        // A byte cannot hold 256, so 0 stands for it.
        e.width = file[at] ? file[at] : 256;
        e.height = file[at + 1] ? file[at + 1] : 256;
        e.colorCount = file[at + 2];
        // In a cursor file this field and the next hold the hotspot; DecodeIconFileEntry reads
        // them as such.
        e.planes = GetU16(&file[at + 4]);
        e.bitCount = GetU16(&file[at + 6]);
        e.bytesInRes = GetU32(&file[at + 8]);
        e.imageOffset = GetU32(&file[at + 12]);
        // An entry whose image overlaps the directory or runs past the end
        // lies about its place; it is left out, not trusted.
        if (e.imageOffset < dirEnd || e.bytesInRes == 0 || !RangeFits(file.size(), e.imageOffset, e.bytesInRes))
            continue;
        dir.entries.push_back(e);
    }
    if (dir.entries.empty())
        return std::nullopt;
    return dir;
}

std::optional<IconDirectory> ParseIconGroup(ByteSpan group)
{
    const auto reserved = ReadU16(group, 0);
    const auto type = ReadU16(group, 2);
    const auto count = ReadU16(group, 4);
    if (!reserved || !type || !count || *reserved != 0 || (*type != 1 && *type != 2) || *count == 0 ||
        *count > kMaxIconEntries)
        return std::nullopt;
    // Group entries are 14 bytes, not 16, because they end in a 16-bit resource id where a file
    // has a 32-bit offset. The images lie elsewhere, so their sizes cannot be checked here.
    if (!RangeFits(group.size(), 6, std::uint64_t{14} * *count))
        return std::nullopt;
    IconDirectory dir;
    dir.kind = static_cast<IconKind>(*type);
    for (unsigned i = 0; i < *count; ++i) {
        const std::size_t at = 6 + 14 * std::size_t{i};
        IconDirEntry e;
        if (dir.kind == IconKind::Icon) {
            e.width = group[at] ? group[at] : 256;
            e.height = group[at + 1] ? group[at + 1] : 256;
            e.colorCount = group[at + 2];
        } else {
            // Cursor groups store 16-bit sizes, and the height covers colour and mask rows
            // together: 64 means a cursor 32 high.
            e.width = GetU16(&group[at]);
            e.height = GetU16(&group[at + 2]) / 2;
        }
        e.planes = GetU16(&group[at + 4]);
        e.bitCount = GetU16(&group[at + 6]);
        e.bytesInRes = GetU32(&group[at + 8]);
        e.resourceId = GetU16(&group[at + 12]);
        dir.entries.push_back(e);
    }
    return dir;
}

// Gives indexes into dir.entries, best first. Tuples compare from the left, so the class decides
// before the area and the area before the colours, which are negated to put more first. Wanting 32
// by 32 from sizes 16, 32, 48 and 64 gives 32, 48, 64, 16.
std::vector<std::size_t> RankIconEntries(const IconDirectory& dir, int wantWidth, int wantHeight)
{
    const auto colours = [](const IconDirEntry& e) {
        return e.bitCount > 0 ? e.bitCount : (e.colorCount > 0 ? e.colorCount : 256);
    };
    // exact fit first, then the nearest larger, then the largest smaller;
    // more colours first within each
    const auto rank = [&](const IconDirEntry& e) {
        if (e.width == wantWidth && e.height == wantHeight)
            return std::tuple{0, 0, -colours(e)};
        const int area = e.width * e.height - wantWidth * wantHeight;
        if (e.width >= wantWidth && e.height >= wantHeight)
            return std::tuple{1, area, -colours(e)};
        return std::tuple{2, -area, -colours(e)};
    };
    std::vector<std::size_t> order(dir.entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so entries of equal rank keep their directory order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rank(dir.entries[a]) < rank(dir.entries[b]); });
    return order;
}

std::optional<DecodedImage> DecodeIconFileEntry(ByteSpan file, const IconDirectory& dir, std::size_t index)
{
    if (index >= dir.entries.size())
        return std::nullopt;
    const IconDirEntry& e = dir.entries[index];
    // Sliced again because dir comes from the caller and need not have been parsed from this same
    // file.
    const auto bytes = Slice(file, e.imageOffset, e.bytesInRes);
    if (!bytes)
        return std::nullopt;
    auto img = DecodeIconImage(*bytes);
    if (img && dir.kind == IconKind::Cursor) {
        img->hotspotX = std::clamp(e.planes, 0, img->width - 1);
        img->hotspotY = std::clamp(e.bitCount, 0, img->height - 1);
    }
    return img;
}

std::optional<DecodedImage> DecodeBestIconFileImage(ByteSpan file, int wantWidth, int wantHeight)
{
    const auto dir = ParseIconFile(file);
    if (!dir)
        return std::nullopt;
    // Falls back through the ranking, so a best fit that cannot be decoded, such as a PNG image,
    // yields to the next one.
    for (const std::size_t i : RankIconEntries(*dir, wantWidth, wantHeight))
        if (auto img = DecodeIconFileEntry(file, *dir, i))
            return img;
    return std::nullopt;
}

} // namespace pdwin
