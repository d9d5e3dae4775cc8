// Icon and cursor images: the directories of .ICO and .CUR files and of
// icon/cursor group resources, and the decoder of one icon image (a DIB whose
// header holds twice the image height, followed by the colour image and the
// one-bit AND mask). Device-independent bitmaps of BMP files and bitmap
// resources go through the same pixel decoder.
//
// Everything here works on bytes and checks every length, offset and count
// against the bytes given: damaged or hostile data yields std::nullopt, never
// an over-read or a huge allocation. Only PdCreateIconFromImage and
// PdCreateCursorFromImage touch GDI.
#pragma once

#include "platform/win/windef.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pdwin {

using ByteSpan = std::span<const std::uint8_t>;

// Largest image side accepted anywhere (icons, cursors, bitmaps). Keeps every
// allocation bounded whatever a header claims.
inline constexpr int kMaxImageSide = 4096;

// A decoded picture, top row first. bgra holds 4 bytes per pixel (blue,
// green, red, alpha); mask holds one byte per pixel, 1 where the picture is
// transparent (the AND mask bit set: the target shows through), 0 where its
// colour shows. Pictures without a mask (plain bitmaps) have an empty mask.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
    std::vector<std::uint8_t> mask;
    // Cursor hot spot; 0, 0 for icons and bitmaps.
    int hotspotX = 0;
    int hotspotY = 0;
};

// The Windows BITMAPINFOHEADER fields, widened; a 12-byte core header is
// converted on parsing (compression, image size and resolutions 0).
struct DibHeader {
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: top row first
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;
};

// Bytes of one row of a DIB, padded to 4 bytes; 0 when width or depth is out
// of range (width 1..kMaxImageSide, depth 1, 4, 8, 16, 24 or 32).
std::size_t DibRowBytes(std::int32_t width, int bitCount);

// Decodes uncompressed (BI_RGB) DIB pixels into BGRA with an empty mask.
// colors: the colour table as 4-byte entries (blue, green, red, reserved);
// a pixel index beyond it is painted black. rows: the number of rows to
// decode (the header height for bitmaps, half of it for icons); bits must
// hold rows × DibRowBytes bytes. Fails on any other depth, a compression,
// a zero or oversized side, or too few bytes.
std::optional<DecodedImage> DecodeDibPixels(const DibHeader& header, ByteSpan colors, ByteSpan bits, int rows);

// Reads a 40-byte info header or a 12-byte core header at the start of dib.
// Fails for any other size and when dib is shorter than the header.
std::optional<DibHeader> ParseDibHeader(ByteSpan dib);

// Decodes one icon or cursor image as stored in an .ICO/.CUR file or an
// RT_ICON/RT_CURSOR resource body (without the resource's hot-spot words):
// info header with double height, colour table, colour image, AND mask.
// Fails for PNG data, header heights that are not even and positive, depths
// other than 1, 4, 8, 24 and 32, colour counts above 256 and images whose
// colour image or mask is cut short (32-bit images must carry their mask as
// well). For 32-bit images a pixel with alpha 0 counts as transparent too.
std::optional<DecodedImage> DecodeIconImage(ByteSpan image);

// Decodes an RT_CURSOR resource body: two 16-bit hot-spot words, then an image.
std::optional<DecodedImage> DecodeCursorResource(ByteSpan resource);

enum class IconKind : std::uint16_t { Icon = 1, Cursor = 2 };

// One entry of an icon or cursor directory.
struct IconDirEntry {
    int width = 0;        // 0 in the file means 256
    int height = 0;
    int colorCount = 0;
    int planes = 0;       // for cursor files: hot spot x
    int bitCount = 0;     // for cursor files: hot spot y
    std::uint32_t bytesInRes = 0;
    std::uint32_t imageOffset = 0;  // files: offset of the image in the file
    std::uint16_t resourceId = 0;   // group resources: the RT_ICON/RT_CURSOR id
};

struct IconDirectory {
    IconKind kind = IconKind::Icon;
    std::vector<IconDirEntry> entries;
};

// Parses the directory of a .ICO or .CUR file: reserved 0, type 1 or 2, a
// count of 1 to 256 whose 16-byte entries fit in the file, and each entry's
// image lying inside the file past the directory. Fails otherwise.
std::optional<IconDirectory> ParseIconFile(ByteSpan file);

// Parses an RT_GROUP_ICON or RT_GROUP_CURSOR resource (1 to 256 14-byte
// entries that name their image resource by id).
std::optional<IconDirectory> ParseIconGroup(ByteSpan group);

// The entries ordered by how well they fit a wanted size: the exact size
// first, then the nearest larger, then the largest smaller; more colours
// first among equals.
std::vector<std::size_t> RankIconEntries(const IconDirectory& dir, int wantWidth, int wantHeight);

// The image of entry index of a parsed icon/cursor file, decoded; for cursor
// files the hot spot comes from the entry.
std::optional<DecodedImage> DecodeIconFileEntry(ByteSpan file, const IconDirectory& dir, std::size_t index);

// The best decodable image of an icon/cursor file for the wanted size
// (undecodable entries, such as PNG ones, are passed over).
std::optional<DecodedImage> DecodeBestIconFileImage(ByteSpan file, int wantWidth, int wantHeight);

} // namespace pdwin

// Makes an icon from a decoded image (its mask, or an empty mask meaning
// fully opaque); 0 when the image is empty or inconsistent. The caller
// destroys it with DestroyIcon.
HICON PdCreateIconFromDecoded(const pdwin::DecodedImage& image);

// Makes a cursor from a decoded image with its hot spot. 0 on failure; the
// caller destroys it with DestroyCursor.
HCURSOR PdCreateCursorFromDecoded(const pdwin::DecodedImage& image);

// The two images of an icon as new bitmaps the caller deletes: the AND mask
// (monochrome; white where the target shows through) and the colour image
// as the icon holds it.
// FALSE for an unknown handle.
BOOL PdGetIconBitmaps(HICON icon, HBITMAP* mask, HBITMAP* colour);
