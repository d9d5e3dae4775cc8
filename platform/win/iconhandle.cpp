// Turning decoded icon images into the GDI's icon and cursor records.
#include "platform/win/gdi.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/iconfile.h"

namespace {

// The pixel loop in ToImages indexes both vectors without bounds checks, so a picture passes only
// when their sizes match its sides exactly.
bool Consistent(const pdwin::DecodedImage& img)
{
    if (img.width < 1 || img.height < 1 || img.width > pdwin::kMaxImageSide || img.height > pdwin::kMaxImageSide)
        return false;
    // The sides are capped at 4096 by now, so the product is at most 16,777,216 and four times
    // that still fits a 32-bit size_t.
    const std::size_t pixels = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
    return img.bgra.size() == pixels * 4 && (img.mask.empty() || img.mask.size() == pixels);
}

// The XOR image (black where transparent) and the AND mask (white where
// transparent) of a decoded image.
void ToImages(const pdwin::DecodedImage& img, QImage& colour, QImage& mask)
{
    colour = QImage(img.width, img.height, QImage::Format_RGB32);
    mask = QImage(img.width, img.height, QImage::Format_RGB32);
    for (int y = 0; y < img.height; ++y) {
        auto* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
        auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < img.width; ++x) {
            // Neither vector has row padding: in a picture 16 wide, the pixel at x 3, y 2 is p 35
            // and its blue byte is bgra[140].
            const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + x;
            const bool clear = !img.mask.empty() && img.mask[p] != 0;
            const std::uint8_t* px = &img.bgra[p * 4];
            // The bytes are stored blue first while qRgb takes red first. Alpha is dropped here,
            // so transparency reaches the icon only through the mask.
            c[x] = clear ? qRgb(0, 0, 0) : qRgb(px[2], px[1], px[0]);
            m[x] = clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
}

} // namespace

HICON PdCreateIconFromDecoded(const pdwin::DecodedImage& image)
{
    if (!Consistent(image))
        return nullptr;
    QImage colour, mask;
    ToImages(image, colour, mask);
    // An icon has no hot spot of its own, so its centre is passed: 16, 16 for a 32 by 32 picture.
    return PdCreateIconFromImages(colour, mask, QPoint(image.width / 2, image.height / 2));
}

HCURSOR PdCreateCursorFromDecoded(const pdwin::DecodedImage& image)
{
    if (!Consistent(image))
        return nullptr;
    QImage colour, mask;
    ToImages(image, colour, mask);
    return PdCreateCursorFromImages(colour, mask, QPoint(image.hotspotX, image.hotspotY));
}

BOOL PdGetIconBitmaps(HICON icon, HBITMAP* mask, HBITMAP* colour)
{
    const PdIconImages* images = PdGetIconImages(icon);
    if (!images || !mask || !colour)
        return FALSE;
    *mask = PdCreateBitmapFromImage(images->mask, true);
    *colour = PdCreateBitmapFromImage(images->image, false);
    // The caller gets both bitmaps or neither, so after FALSE from here there is nothing to
    // delete.
    if (!*mask || !*colour) {
        if (*mask)
            DeleteObject(*mask);
        if (*colour)
            DeleteObject(*colour);
        *mask = *colour = nullptr;
        return FALSE;
    }
    return TRUE;
}
