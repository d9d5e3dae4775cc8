/*
 * Keeps icons and cursors as pairs of XOR image and AND mask in one shared table, where a record's
 * address is both its key and the handle given out. Device bits and images with alpha are brought
 * to the same normalised pair before Add stores them. Drawing, copying, converting and destroying
 * go back through Find, which also checks that the handle is of the expected kind. A record lives
 * until Remove erases it.
 */
#include "platform/win/gdi_icon.h"

#include <unordered_map>

#include "platform/win/gdi_bitmap.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_records.h"

using namespace pdwin;

namespace {

constexpr int kMaxIconSide = 1024;

struct IconRecord {
    PdIconImages images;
    bool cursor = false;
};

std::unordered_map<const void*, std::unique_ptr<IconRecord>>& Icons()
{
    static std::unordered_map<const void*, std::unique_ptr<IconRecord>> icons;
    return icons;
}

IconRecord* Find(const void* handle, bool cursor)
{
    // The handle is compared as a key and not dereferenced, so a stale or foreign pointer can be
    // looked up without reading its memory. A cursor handle asked for as an icon counts as
    // unknown.
    auto it = Icons().find(handle);
    if (it == Icons().end() || it->second->cursor != cursor)
        return nullptr;
    return it->second.get();
}

const void* Add(PdIconImages images, bool cursor)
{
    auto rec = std::make_unique<IconRecord>();
    rec->images = std::move(images);
    rec->cursor = cursor;
    // The address is taken before the move, which leaves `rec` null.
    const void* key = rec.get();
    Icons().emplace(key, std::move(rec));
    return key;
}

bool Remove(const void* handle, bool cursor)
{
    // The kind is checked before erasing, so DestroyIcon on a cursor's handle returns FALSE and
    // leaves the cursor in place.
    if (!Find(handle, cursor))
        return false;
    Icons().erase(handle);
    return true;
}

// Checks and normalises the two images: same size, colour image in
// Format_RGB32, mask black or white.
std::optional<PdIconImages> Normalise(const QImage& image, const QImage& mask, QPoint hotSpot)
{
    // Equal sizes are what let DrawRecord and ToArgb index both images with the same coordinates.
    if (image.isNull() || mask.isNull() || image.size() != mask.size() || image.width() > kMaxIconSide
        || image.height() > kMaxIconSide)
        return std::nullopt;
    PdIconImages out;
    out.image = image.convertToFormat(QImage::Format_RGB32);
    out.mask = mask.convertToFormat(QImage::Format_RGB32);
    // A conversion that runs out of memory yields a null image.
    if (out.image.isNull() || out.mask.isNull())
        return std::nullopt;
    // With the mask purely black or white, the AND in DrawRecord either clears a destination
    // colour or keeps it whole; a grey would mix bits of the two.
    for (int y = 0; y < out.mask.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.mask.scanLine(y));
        for (int x = 0; x < out.mask.width(); ++x)
            row[x] = MonoPixel(row[x]);
    }
    out.hotSpot = hotSpot;
    return out;
}

// Splits an image with alpha into colour image and mask.
std::optional<PdIconImages> FromArgb(const QImage& argb, QPoint hotSpot)
{
    if (argb.isNull())
        return std::nullopt;
    // ARGB32 holds colours not multiplied by alpha, so the alpha can be dropped below without
    // darkening them.
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    QImage image(src.size(), QImage::Format_RGB32), mask(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* img = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* msk = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const bool clear = qAlpha(in[x]) < 128;
            // A clear pixel gets black with a white mask, which leaves the background; an opaque
            // one gets its colour with a black mask, which replaces it. Alpha 127 is clear, 128
            // opaque.
            img[x] = clear ? 0xFF000000u : (in[x] | 0xFF000000u);
            msk[x] = clear ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return Normalise(image, mask, hotSpot);
}

QImage ReadRows(const BYTE* bits, int width, int height, int depth)
{
    QImage img(width, height, QImage::Format_RGB32);
    ReadDeviceRows(img, bits, static_cast<std::size_t>(GetBitmapRowBytes(width, depth)) * static_cast<std::size_t>(height),
                   depth);
    return img;
}

BOOL DrawRecord(HDC hdc, int x, int y, const IconRecord* rec)
{
    Target t = TargetOf(hdc);
    if (!rec || !t.dc)
        return FALSE;
    // A live DC whose target tests false counts as success with nothing drawn; an unknown DC or
    // record has already failed above.
    if (!t)
        return TRUE;
    const PdIconImages& im = rec->images;
    const QPoint at = t.Map(x, y);
    ForRect(t, QRect(at, im.image.size()), [&](int px, int py, QRgb& d) {
        // px and py are surface coordinates; taking off the mapped corner gives the pixel within
        // the icon, also when clipping cuts off its left or top.
        const int ix = px - at.x(), iy = py - at.y();
        const QRgb m = reinterpret_cast<const QRgb*>(im.mask.constScanLine(iy))[ix];
        const QRgb c = ForSurface(reinterpret_cast<const QRgb*>(im.image.constScanLine(iy))[ix], t.mono);
        // Where mask and image are both white, 0xFF336699 becomes 0x00CC9966 after the
        // exclusive-or; setting the top byte again restores the opaque form the surface needs.
        d = ((d & m) ^ c) | 0xFF000000u;
    });
    return TRUE;
}

QImage ToArgb(const IconRecord* rec)
{
    if (!rec)
        return QImage();
    const PdIconImages& im = rec->images;
    QImage out(im.image.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto* img = reinterpret_cast<const QRgb*>(im.image.constScanLine(y));
        const auto* msk = reinterpret_cast<const QRgb*>(im.mask.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The top byte is masked off because it is set in black RGB32 pixels too.
            const bool keep = (msk[x] & 0xFFFFFF) != 0;
            const bool colored = (img[x] & 0xFFFFFF) != 0;
            // Kept-and-coloured pixels invert the screen, which an image cannot; black shows them.
            o[x] = !keep ? (img[x] | 0xFF000000u) : colored ? 0xFF000000u : 0u;
        }
    }
    return out;
}

template <class H> H HandleOf(const void* key) { return static_cast<H>(const_cast<void*>(key)); }

} // namespace

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPerPixel, const void* andBits,
                 const void* xorBits)
{
    const int depth = planes * bitsPerPixel;
    // With one plane required, depth equals bitsPerPixel. The size limit here is 256, tighter than
    // the one in Normalise.
    if (planes != 1 || (depth != 1 && depth != 4 && depth != 24 && depth != 32) || !andBits || !xorBits
        || width <= 0 || height <= 0 || width > 256 || height > 256)
        return nullptr;
    const QImage mask = ReadRows(static_cast<const BYTE*>(andBits), width, height, 1);
    const QImage image = ReadRows(static_cast<const BYTE*>(xorBits), width, height, depth);
    // The hot spot is the centre, (16,16) for a 32 by 32 icon.
    return PdCreateIconFromImages(image, mask, QPoint(width / 2, height / 2));
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawRecord(hdc, x, y, Find(icon, false)); }
BOOL PdDrawCursor(HDC hdc, int x, int y, HCURSOR cursor) { return DrawRecord(hdc, x, y, Find(cursor, true)); }

BOOL DestroyIcon(HICON icon) { return Remove(icon, false) ? TRUE : FALSE; }
BOOL PdDestroyCursorRecord(HCURSOR cursor) { return Remove(cursor, true) ? TRUE : FALSE; }

HICON CopyIcon(HICON icon)
{
    const IconRecord* rec = Find(icon, false);
    // QImage shares pixels until one side is written to, so the copy is cheap yet independent, and
    // destroying either handle leaves the other usable.
    return rec ? HandleOf<HICON>(Add(rec->images, false)) : nullptr;
}

HICON CopyIcon(HINSTANCE, HICON icon) { return CopyIcon(icon); }

HCURSOR PdCopyCursorRecord(HCURSOR cursor)
{
    const IconRecord* rec = Find(cursor, true);
    return rec ? HandleOf<HCURSOR>(Add(rec->images, true)) : nullptr;
}

HICON PdCreateIconFromImages(const QImage& image, const QImage& mask, QPoint hotSpot)
{
    auto images = Normalise(image, mask, hotSpot);
    return images ? HandleOf<HICON>(Add(std::move(*images), false)) : nullptr;
}

HICON PdCreateIconFromArgb(const QImage& argb, QPoint hotSpot)
{
    auto images = FromArgb(argb, hotSpot);
    return images ? HandleOf<HICON>(Add(std::move(*images), false)) : nullptr;
}

HCURSOR PdCreateCursorFromImages(const QImage& image, const QImage& mask, QPoint hotSpot)
{
    auto images = Normalise(image, mask, hotSpot);
    return images ? HandleOf<HCURSOR>(Add(std::move(*images), true)) : nullptr;
}

HCURSOR PdCreateCursorFromArgb(const QImage& argb, QPoint hotSpot)
{
    auto images = FromArgb(argb, hotSpot);
    return images ? HandleOf<HCURSOR>(Add(std::move(*images), true)) : nullptr;
}

const PdIconImages* PdGetIconImages(HICON icon)
{
    const IconRecord* rec = Find(icon, false);
    // The pointer leads into the table's record, not to a copy, and ends with DestroyIcon. Adding
    // other icons does not move it, since the table holds records by pointer.
    return rec ? &rec->images : nullptr;
}

const PdIconImages* PdGetIconImages(HCURSOR cursor)
{
    const IconRecord* rec = Find(cursor, true);
    return rec ? &rec->images : nullptr;
}

QImage PdIconToArgb(HICON icon) { return ToArgb(Find(icon, false)); }
QImage PdIconToArgb(HCURSOR cursor) { return ToArgb(Find(cursor, true)); }
