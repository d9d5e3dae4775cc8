// The records behind GDI handles and device contexts, shared by the GDI
// sources only. All GDI calls are made on the GUI thread.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/win/gdi_types.h"

namespace pdwin {

struct Dc;

struct PenData {
    LOGPEN log;
};

struct BrushData {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern; // BS_PATTERN: 8x8, Format_RGB32
    bool monoPattern = false;
};

struct FontData {
    LOGFONT log;
    // The Qt font (unrotated, pixel-sized), made on first use: making it needs
    // the GUI application, which DCs and bitmaps alone do not.
    mutable std::optional<QFont> font;
    const QFont& Font() const;
};

struct BitmapData {
    QImage image; // Format_RGB32
    bool mono = false;
    int bitsPixel = 24; // what GetObject reports
    SIZE dimension;
    Dc* selectedInto = nullptr;
};

struct RegionData {
    QRegion region;
};

struct Object {
    std::variant<PenData, BrushData, FontData, BitmapData, RegionData> data;
    bool stock = false;
};
using ObjectPtr = std::shared_ptr<Object>;

// The font record for a LOGFONT (faces mapped, sizes resolved).
FontData MakeFont(const LOGFONT& lf);
// The index the stock 1x1 monochrome bitmap of fresh memory DCs answers to.
constexpr int kStockBitmap = 0x100;

// Live objects by handle; null for unknown handles.
ObjectPtr Lookup(const void* handle);
template <class T> T* LookupAs(const void* handle, ObjectPtr* keep = nullptr)
{
    ObjectPtr p = Lookup(handle);
    if (!p)
        return nullptr;
    T* d = std::get_if<T>(&p->data);
    if (d && keep)
        *keep = p;
    return d;
}
// Registers a new object and returns its handle.
void* Register(ObjectPtr object);
void Unregister(const void* handle);
template <class H, class T> H Make(T data)
{
    auto o = std::make_shared<Object>();
    o->data = std::move(data);
    return static_cast<H>(Register(std::move(o)));
}
// The stock object of an index (created on first use), or null.
ObjectPtr Stock(int index);

// The drawing state SaveDC keeps.
struct DcState {
    ObjectPtr pen, brush, font, bitmap;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    QPoint viewportOrg, windowOrg, brushOrg, position;
    std::optional<QRegion> clip; // the program's clip, device coordinates
};

enum class DcKind { Surface, Memory, Display };

struct Dc {
    DcKind kind = DcKind::Display;
    DcState state;
    std::vector<DcState> saved;
    // Surface DCs.
    QImage* image = nullptr;
    QPoint origin;
    QRegion surfaceClip;
    HWND window = nullptr;
    std::function<void(const QRect&)> changed;
    QRect dirty; // image coordinates
};

Dc* LookupDc(HDC hdc);
HDC RegisterDc(std::unique_ptr<Dc> dc);
void DestroyDc(HDC hdc);

// Selection bookkeeping for bitmaps in memory DCs.
void SetSelectedBitmap(Dc& dc, ObjectPtr bitmap);

// Where a DC draws: its image (null for the display DC or a broken one),
// whether it is monochrome, the mapping of device points into the image and
// the clip in image coordinates.
struct Target {
    QImage* image = nullptr;
    bool mono = false;
    QPoint deviceToImage;
    QRegion clip;
    Dc* dc = nullptr;

    explicit operator bool() const { return image != nullptr; }
    // Image point of a logical point.
    QPoint Map(int x, int y) const;
    // Records changed pixels (image coordinates) for the surface's owner.
    void Touch(const QRect& r) const;
};
Target TargetOf(HDC hdc);

// Coordinates and extents from callers, bounded so that sums of them
// cannot overflow (the original system had 16-bit coordinates).
inline int Bounded(long long v) { return static_cast<int>(std::clamp(v, -(1LL << 20), 1LL << 20)); }
inline int BoundedSum(int a, int b) { return Bounded(static_cast<long long>(a) + b); }

// Logical <-> device.
QPoint LogicalToDevice(const DcState& s, int x, int y);
QPoint DeviceToLogical(const DcState& s, int x, int y);

// Colours as pixels (0xffRRGGBB) and back; a monochrome surface keeps only
// black and white.
inline QRgb PixelOf(COLORREF c)
{
    if ((c >> 24) == 0x01)
        c = 0; // palette indexes name black without a palette
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
inline COLORREF ColorOf(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }
QRgb MonoPixel(QRgb p);
inline QRgb ForSurface(QRgb p, bool mono) { return mono ? MonoPixel(p) : p; }

// Raster operations on 24 colour bits; the alpha byte stays opaque.
QRgb Rop2(int mode, QRgb pen, QRgb dest);
QRgb Rop3(BYTE code, QRgb pattern, QRgb source, QRgb dest);
inline BYTE Rop3Code(DWORD rop) { return static_cast<BYTE>((rop >> 16) & 0xFF); }
bool RopUsesSource(BYTE code);
bool RopUsesPattern(BYTE code);

// A brush as a function of the image pixel position: the colour to paint,
// or nothing where a hatched brush in transparent mode leaves the pixel.
struct BrushPaint {
    const BrushData* brush = nullptr;
    QRgb fg = 0, bg = 0;
    bool transparentGaps = false;
    QPoint origin; // image position of the pattern's (0,0)
    bool mono = false;
    bool Null() const { return brush == nullptr || brush->style == BS_NULL; }
    std::optional<QRgb> At(int x, int y) const;
    // The one colour of a solid brush, which needs no look-up per pixel.
    std::optional<QRgb> Solid() const;
};
BrushPaint PaintOf(const Target& t, const BrushData* brush);

// Applies fn(x, pixel&) to each pixel of the span [x0, x1) of image row y
// inside the clip (whose rectangles never overlap).
template <class F> void ForSpan(const Target& t, int y, int x0, int x1, F&& fn)
{
    for (const QRect& r : t.clip) {
        if (y < r.top() || y > r.bottom())
            continue;
        const int a = std::max(x0, r.left());
        const int b = std::min(x1, r.right() + 1);
        if (a >= b)
            continue;
        auto* row = reinterpret_cast<QRgb*>(t.image->scanLine(y));
        for (int x = a; x < b; ++x)
            fn(x, row[x]);
        t.Touch(QRect(a, y, b - a, 1));
    }
}
// Applies fn(x, y, pixel&) to each pixel of an image rectangle inside the clip.
template <class F> void ForRect(const Target& t, const QRect& area, F&& fn)
{
    for (const QRect& r : t.clip) {
        const QRect c = r.intersected(area);
        if (c.isEmpty())
            continue;
        for (int y = c.top(); y <= c.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(t.image->scanLine(y));
            for (int x = c.left(); x <= c.right(); ++x)
                fn(x, y, row[x]);
        }
        t.Touch(c);
    }
}

// Fills the pixels of `area` (image coordinates) with a brush through a
// binary raster mode.
void FillArea(const Target& t, const QRegion& area, const BrushPaint& paint, int rop2);

// A new bitmap of the given size (black), or null when the size is
// impossible or too large; bitsPixel is what GetObject reports (1 for
// monochrome).
HBITMAP NewBitmap(int width, int height, bool mono, int bitsPixel = 24);
// The 16 standard VGA colours, in their palette order.
extern const QRgb kVgaColors[16];

// Reads device-dependent rows (top-down, each padded to 16 bits) of depth
// 1, 4 (the 16 VGA colours), 24 or 32 into `image`, as many whole rows as
// `size` bytes hold.
void ReadDeviceRows(QImage& image, const BYTE* bits, std::size_t size, int depth);

// Whether the bitmap the DC has selected (or a surface DC's image) is colour.
bool DcIsColor(const Dc& dc);

// A run of pixels [x0, x1) on image row y.
struct Span {
    int y = 0, x0 = 0, x1 = 0;
};
using Spans = std::vector<Span>;

// The spans of a polygon's interior (image coordinates) under a fill mode:
// pixels whose centres lie inside, limited to `limit`.
Spans PolygonSpans(const std::vector<QPointF>& points, const std::vector<int>& counts, int fillMode,
                   const QRect& limit);
// The spans of the pixels a Qt painting covers inside `bounds`; `paint`
// draws on a non-antialiased painter translated so that image coordinates
// apply. Callers limit `bounds` to the clip.
Spans CoveredSpans(const QRect& bounds, const std::function<void(class QPainter&)>& paint);
// Fills spans with a brush through a binary raster mode.
void FillSpans(const Target& t, const Spans& spans, const BrushPaint& paint, int rop2);
// Fills spans with one colour through a binary raster mode.
// `forSurface` says the colour is already in the surface's form.
void FillSpansColor(const Target& t, const Spans& spans, QRgb color, int rop2, bool forSurface = false);
// The spans of a rectangle, limited to `limit`.
Spans RectSpans(const QRect& r, const QRect& limit);

// Stores a pixel as blue, green, red at column x of a 24- or 32-bit row
// (the fourth byte of a 32-bit pixel is left as it is).
inline void StoreTrueColour(BYTE* row, int x, int bytesPerPixel, QRgb p)
{
    BYTE* at = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel);
    at[0] = static_cast<BYTE>(qBlue(p));
    at[1] = static_cast<BYTE>(qGreen(p));
    at[2] = static_cast<BYTE>(qRed(p));
}

} // namespace pdwin
