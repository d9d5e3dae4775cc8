/*
 * Turns the bytes of a BMP file into a decoded picture. The info header gives the place and size
 * of the colour table, and the pixel rows follow it or start at the file header's own offset. Each
 * part is cut out with a checked slice, and the first check that fails ends the decoding with no
 * picture.
 */
#include "look/bmpfile.h"

#include "platform/win/le_bytes.h"

#include <vector>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;

std::size_t DefaultColourCount(int bitCount)
{
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

} // namespace

std::optional<pdwin::DecodedImage> cvDecodeBmp(pdwin::ByteSpan file)
{
    // No "BM": the info header comes first.
    const bool fileHeader = file.size() >= kFileHeaderSize && file[0] == 'B' && file[1] == 'M';
    const std::size_t infoAt = fileHeader ? kFileHeaderSize : 0;
    const auto header = pdwin::ParseDibHeader(file.subspan(std::min(infoAt, file.size())));
    // INT32_MIN is refused because negating it below would overflow.
    if (!header || header->planes != 1 || header->height == 0 || header->height == INT32_MIN)
        return std::nullopt;
    const int rows = header->height < 0 ? -header->height : header->height;
    if (rows > pdwin::kMaxImageSide || header->colorsUsed > 256)
        return std::nullopt;
    const std::size_t rowBytes = pdwin::DibRowBytes(header->width, header->bitCount);
    if (rowBytes == 0)
        return std::nullopt;

    // A count of zero means the full palette of the depth: 256 entries at 8 bits, none at 24.
    const std::size_t colours = header->colorsUsed ? header->colorsUsed : DefaultColourCount(header->bitCount);
    const bool core = header->headerSize == kCoreHeaderSize;
    const std::size_t entryBytes = core ? 3 : 4;
    const std::uint64_t tableAt = infoAt + header->headerSize;
    const auto table = pdwin::Slice(file, tableAt, colours * entryBytes);
    if (!table)
        return std::nullopt;
    // Core tables hold three bytes per colour; widening to four, the last left zero, gives the
    // pixel decoder one layout.
    std::vector<std::uint8_t> quads(colours * 4, 0);
    for (std::size_t i = 0; i < colours; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            quads[i * 4 + c] = (*table)[i * entryBytes + c];

    // With a file header, a core header and 256 colours this is 14 + 12 + 768 = 794.
    std::uint64_t pixelsAt = tableAt + colours * entryBytes;
    if (fileHeader) {
        const std::uint32_t offset = pdwin::GetU32(&file[10]);
        if (offset != 0)
            pixelsAt = offset;
    }
    const auto bits = pdwin::Slice(file, pixelsAt, static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(rows));
    if (!bits)
        return std::nullopt;
    return pdwin::DecodeDibPixels(*header, quads, *bits, rows);
}
