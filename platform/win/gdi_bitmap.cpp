/*
 * Creates bitmaps, moves their pixels in and out as packed device rows, and copies blocks between
 * device contexts. Pixels are held as 32-bit RGB in a QImage whatever depth the bitmap claims;
 * that depth matters when ReadDeviceRows and WriteDdbRows convert rows. BitBlt and StretchBlt both
 * end in Transfer, which sends a block of unchanged size to TransferOneToOne and works out the
 * rest, stretched, mirrored or without a source, pixel by pixel. Conversion between monochrome and
 * colour happens on the way, with the text and background colours of the two contexts.
 */
#include "platform/win/gdi_bitmap.h"

#include <QPixmap>

#include <cstring>

#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_records.h"

using namespace pdwin;

namespace {

// Largest side and area of a bitmap: enough for any screen, small enough
// that no request can exhaust memory.
constexpr int kMaxSide = 16384;
// Bounds the area on top of the sides: 16384 x 4096 is just allowed, while 16384 x 16384 passes
// the side test and fails here.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

bool SizeAllowed(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
        && static_cast<long long>(width) * height <= kMaxPixels;
}

// Writes the image as device rows, from the top down and only as many whole rows as fit into size
// bytes; a last partial row is left untouched.
void WriteDdbRows(const BitmapData& b, BYTE* bits, std::size_t size)
{
    const int w = b.image.width(), h = b.image.height();
    const std::size_t stride = static_cast<std::size_t>(GetBitmapRowBytes(w, b.bitsPixel));
    for (int y = 0; y < h && (static_cast<std::size_t>(y) + 1) * stride <= size; ++y) {
        BYTE* row = bits + static_cast<std::size_t>(y) * stride;
        // Clears the padding at the row's end and gives the monochrome case, which only sets bits,
        // zeros to start from.
        std::memset(row, 0, stride);
        const auto* in = reinterpret_cast<const QRgb*>(b.image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            switch (b.bitsPixel) {
            case 1:
                // Any colour but black sets the bit, leftmost pixel in the highest bit: x = 10
                // sets 0x20 in byte 1.
                if (p & 0xFFFFFF)
                    row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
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
}

} // namespace

namespace pdwin {

// The order matters: ReadDeviceRows uses a 4-bit pixel value directly as the index.
const QRgb kVgaColors[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                             0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                             0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

// The reverse of WriteDdbRows, with 4-bit rows as well; a depth other than 1, 4 or 24 is read as
// four bytes a pixel. Rows that do not fit whole into size keep the pixels they had.
void ReadDeviceRows(QImage& image, const BYTE* bits, std::size_t size, int depth)
{
    const int w = image.width(), h = image.height();
    const std::size_t stride = static_cast<std::size_t>(GetBitmapRowBytes(w, depth));
    // The stride is 0 when GetBitmapRowBytes refuses the width or depth; without that test each
    // row would seem to fit and be read from the same place.
    for (int y = 0; y < h && stride > 0 && (static_cast<std::size_t>(y) + 1) * stride <= size; ++y) {
        const BYTE* row = bits + static_cast<std::size_t>(y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (depth) {
            case 1: out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFFFFu : 0xFF000000u; break;
            // Two pixels share a byte, the even x in the high half: 0x9C gives entry 9 for x = 0
            // and entry 12 for x = 1.
            case 4: out[x] = kVgaColors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
            // Bytes lie in the order blue, green, red. The 32-bit case below has the same order
            // and ignores its fourth byte.
            case 24: out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            default: out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]); break;
            }
        }
    }
}

// The creating functions here all come through this one, so the size limits hold for each. The new
// bitmap is opaque black; bitsPixel counts only when mono is false.
HBITMAP NewBitmap(int width, int height, bool mono, int bitsPixel)
{
    if (!SizeAllowed(width, height))
        return nullptr;
    BitmapData b;
    b.image = QImage(width, height, QImage::Format_RGB32);
    if (b.image.isNull())
        return nullptr;
    b.image.fill(0xFF000000u);
    b.mono = mono;
    b.bitsPixel = mono ? 1 : bitsPixel;
    return Make<HBITMAP>(std::move(b));
}

bool DcIsColor(const Dc& dc)
{
    if (dc.kind != DcKind::Memory)
        return true;
    // A memory context with no bitmap selected counts as monochrome, so CreateCompatibleBitmap
    // makes a monochrome bitmap for it.
    const auto* b = dc.state.bitmap ? std::get_if<BitmapData>(&dc.state.bitmap->data) : nullptr;
    return b && !b->mono;
}

} // namespace pdwin

int GetBitmapRowBytes(int width, int bitsPerPixel)
{
    if (width <= 0 || bitsPerPixel <= 0 || width > kMaxSide || bitsPerPixel > 32)
        return 0;
    const long long bits = static_cast<long long>(width) * bitsPerPixel;
    // Rows are padded to 16-bit words: 17 pixels of 1 bit give (17 + 15) / 16 * 2 = 4 bytes, 3
    // pixels of 24 bits give (72 + 15) / 16 * 2 = 10.
    return static_cast<int>((bits + 15) / 16 * 2);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    const UINT depth = planes * bitsPerPixel;
    if (planes != 1 || (depth != 1 && depth != 24 && depth != 32))
        return nullptr;
    HBITMAP h = NewBitmap(width, height, depth == 1, static_cast<int>(depth));
    if (h && bits) {
        auto* b = LookupAs<BitmapData>(h);
        // The length is worked out from width and height, not known from the caller, so bits must
        // point to height full rows, each padded as GetBitmapRowBytes counts. With null bits the
        // bitmap stays black.
        ReadDeviceRows(b->image, static_cast<const BYTE*>(bits),
                       static_cast<std::size_t>(GetBitmapRowBytes(width, static_cast<int>(depth))) * static_cast<std::size_t>(height),
                       static_cast<int>(depth));
    }
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap)
{
    if (!bitmap)
        return nullptr;
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return nullptr;
    return NewBitmap(width, height, !DcIsColor(*dc));
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height) { return CreateCompatibleBitmap(hdc, width, height); }

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits)
{
    const auto* b = LookupAs<BitmapData>(bitmap);
    if (!b || !bits || size <= 0)
        return 0;
    const std::size_t stride = static_cast<std::size_t>(GetBitmapRowBytes(b->image.width(), b->bitsPixel));
    // Only whole rows are moved, and the result counts the bytes of those: with a stride of 40 and
    // a size of 100, two rows and 80 bytes. SetBitmapBits rounds down in the same way.
    const std::size_t rows = std::min(static_cast<std::size_t>(size) / stride, static_cast<std::size_t>(b->image.height()));
    WriteDdbRows(*b, static_cast<BYTE*>(bits), rows * stride);
    return static_cast<LONG>(rows * stride);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    auto* b = LookupAs<BitmapData>(bitmap);
    if (!b || !bits)
        return 0;
    const std::size_t stride = static_cast<std::size_t>(GetBitmapRowBytes(b->image.width(), b->bitsPixel));
    const std::size_t rows = std::min(static_cast<std::size_t>(size) / stride, static_cast<std::size_t>(b->image.height()));
    ReadDeviceRows(b->image, static_cast<const BYTE*>(bits), rows * stride, b->bitsPixel);
    return static_cast<LONG>(rows * stride);
}

DWORD SetBitmapDimension(HBITMAP bitmap, int x, int y)
{
    auto* b = LookupAs<BitmapData>(bitmap);
    if (!b)
        return 0;
    // The pair is just stored with the bitmap; neither its pixels nor its real size change. The
    // old pair comes back with x in the low word and y in the high word, so 0 can mean an unknown
    // handle or a pair never set.
    const SIZE old = std::exchange(b->dimension, SIZE{x, y});
    return MAKELONG(static_cast<WORD>(old.cx), static_cast<WORD>(old.cy));
}

DWORD GetBitmapDimension(HBITMAP bitmap)
{
    const auto* b = LookupAs<BitmapData>(bitmap);
    return b ? MAKELONG(static_cast<WORD>(b->dimension.cx), static_cast<WORD>(b->dimension.cy)) : 0;
}

// ---- Transfers

namespace {

// One axis of a transfer: for each destination pixel the run of source
// pixels [from, to) that fall on it.
struct AxisMap {
    // The destination pixel that entry 0 of both lists stands for; pixel i is found at index i -
    // first.
    int first = 0;
    std::vector<int> from, to;
};

// Only destination pixels [first, first + count) are mapped.
AxisMap MapAxis(int destLength, int srcStart, int srcLength, bool mirror, int first, int count)
{
    AxisMap m;
    m.first = first;
    m.from.resize(static_cast<std::size_t>(count));
    m.to.resize(static_cast<std::size_t>(count));
    for (int i = first; i < first + count; ++i) {
        // Mirroring turns the destination index round before scaling: with a length of 5, pixel 0
        // takes the run of pixel 4.
        const int j = mirror ? destLength - 1 - i : i;
        // Each run ends where the next begins, so shrinking loses no source pixel: 5 onto 2 gives
        // [0, 2) and [2, 5). When stretching, a run can come out empty and is widened to one
        // pixel: 2 onto 5 starts at 0, 0, 0, 1, 1. The products are formed in long long, as they
        // can exceed an int.
        const long long a = static_cast<long long>(j) * srcLength / destLength;
        long long b = static_cast<long long>(j + 1) * srcLength / destLength;
        if (b <= a)
            b = a + 1;
        m.from[static_cast<std::size_t>(i - first)] = BoundedSum(srcStart, Bounded(a));
        m.to[static_cast<std::size_t>(i - first)] = BoundedSum(srcStart, Bounded(b));
    }
    return m;
}

// The source as the destination sees it: converted between monochrome and
// colour by Windows' rules.
struct SourceView {
    QImage image; // a copy, so that source and destination may overlap
    QPoint offset; // image position of the copy's (0,0) in the source
    bool convertToColor = false, convertToMono = false;
    QRgb fg = 0, bg = 0;       // destination text/background (mono -> colour)
    QRgb srcBk = 0;            // source background (colour -> mono)

    // Takes source coordinates, not those of the copy, and gives nothing for a point outside the
    // copy, so that callers can leave the destination pixel alone.
    std::optional<QRgb> At(int x, int y) const
    {
        x -= offset.x();
        y -= offset.y();
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return std::nullopt;
        // The top byte is forced to 0xFF, so that an unused byte in the image cannot decide the
        // comparison with srcBk.
        const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | 0xFF000000u;
        if (convertToColor)
            return (p & 0xFFFFFF) ? bg : fg;
        if (convertToMono)
            return p == srcBk ? 0xFFFFFFFFu : 0xFF000000u;
        return p;
    }
};

// The first pixel of a side running `length` pixels from `start`; a
// negative length runs back from `start` itself, so (w-1, -w) covers 0..w-1.
int Low(int start, int length)
{
    return length >= 0 ? start : BoundedSum(BoundedSum(start, length), 1);
}

// A source pixel as the destination sees it (SourceView's conversions).
struct Converting {
    // Transfer sets at most one of the two, since each needs one side to be monochrome and the
    // other not. With neither set a pixel passes with only its top byte filled.
    bool toColor = false, toMono = false;
    QRgb fg = 0, bg = 0, srcBk = 0;
    QRgb operator()(QRgb p) const
    {
        p |= 0xFF000000u;
        if (toColor)
            return (p & 0xFFFFFF) ? bg : fg;
        if (toMono)
            return p == srcBk ? 0xFFFFFFFFu : 0xFF000000u;
        return p;
    }
};

// A block copied one to one (neither stretched nor mirrored): row by row
// over the clip, with the pattern looked up only where the operation uses
// it. Same result as the general path, pixel for pixel.
void TransferOneToOne(const Target& dt, const QRect& visible, const QImage& source, QPoint sourceOfDest,
                      const Converting& convert, const BrushPaint& paint, BYTE code)
{
    const bool usesPattern = RopUsesPattern(code);
    // A brush of one colour is asked for once here; any other is looked up for each pixel below.
    const std::optional<QRgb> solid = usesPattern ? paint.Solid() : std::nullopt;
    // Only destination pixels whose source pixel exists change.
    const QRect area = visible & source.rect().translated(-sourceOfDest);
    if (area.isEmpty())
        return;
    // In this case the source pixel is the result, so the loop can skip the pattern, Rop3 and
    // ForSurface.
    const bool plainCopy = code == 0xCC && !convert.toColor && !convert.toMono && !dt.mono;
    for (const QRect& clipRect : dt.clip) {
        const QRect c = clipRect & area;
        if (c.isEmpty())
            continue;
        for (int y = c.top(); y <= c.bottom(); ++y) {
            auto* d = reinterpret_cast<QRgb*>(dt.image->scanLine(y));
            // Shifted by the x offset, so that sp and d are both indexed by the destination's x.
            const auto* sp = reinterpret_cast<const QRgb*>(source.constScanLine(y + sourceOfDest.y())) +
                             sourceOfDest.x();
            if (plainCopy) {
                // __restrict promises that the two rows do not overlap. Transfer keeps that
                // promise by passing a copy when source and destination are the same image.
                QRgb* __restrict to = d + c.left();
                const QRgb* __restrict from = sp + c.left();
                for (int i = 0, n = c.width(); i < n; ++i)
                    to[i] = from[i] | 0xFF000000u;
                continue;
            }
            for (int x = c.left(); x <= c.right(); ++x) {
                QRgb pat = 0;
                if (usesPattern) {
                    if (solid) {
                        pat = *solid;
                    } else {
                        // Where the brush yields no colour, the destination pixel stays as it is.
                        auto at = paint.At(x, y);
                        if (!at)
                            continue;
                        pat = *at;
                    }
                }
                d[x] = ForSurface(Rop3(code, pat, convert(sp[x]), d[x]), dt.mono);
            }
        }
        dt.Touch(c);
    }
}

BOOL Transfer(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
              int srcHeight, DWORD rop)
{
    const BYTE code = Rop3Code(rop);
    width = Bounded(width);
    height = Bounded(height);
    srcWidth = Bounded(srcWidth);
    srcHeight = Bounded(srcHeight);
    Dc* ddc = LookupDc(dest);
    if (!ddc)
        return FALSE;
    const bool usesSource = RopUsesSource(code);
    Target dt = TargetOf(dest);
    Target st;
    // The source context is looked at only when the operation reads it, so src may be null for one
    // that uses just the brush or the destination.
    if (usesSource) {
        st = TargetOf(src);
        if (!st.dc || !st.image)
            return FALSE;
    }
    // From here on, having nothing to draw counts as success: no usable target, a side of length 0
    // or a block wholly outside the clip all return TRUE.
    if (!dt)
        return TRUE;
    if (width == 0 || height == 0 || (usesSource && (srcWidth == 0 || srcHeight == 0)))
        return TRUE;
    // Opposite signs of the two sides mirror the block.
    const bool mirrorX = (width < 0) != (srcWidth < 0);
    const bool mirrorY = (height < 0) != (srcHeight < 0);
    const QPoint d0 = dt.Map(Low(x, width), Low(y, height));
    const QRect destRect(d0, QSize(std::abs(width), std::abs(height)));
    const QRect visible = destRect.intersected(dt.clip.boundingRect());
    if (visible.isEmpty())
        return TRUE;

    SourceView sv;
    AxisMap cols, rows;
    const int dw = destRect.width(), dh = destRect.height();
    // Two negative lengths of equal size also come here, since they cancel out and mirror nothing.
    if (usesSource && !mirrorX && !mirrorY && std::abs(srcWidth) == dw && std::abs(srcHeight) == dh) {
        const QPoint s0 = st.Map(Low(xSrc, srcWidth), Low(ySrc, srcHeight));
        const QRect srcRect = QRect(s0, destRect.size()).intersected(st.image->rect());
        // Source and destination may be one image: read from a copy then.
        const QImage source = st.image == dt.image ? st.image->copy(srcRect) : *st.image;
        // The copy's pixel (0,0) is srcRect's corner, so that corner is taken off the offset.
        // Within one image, a block from x = 20 to x = 5 gets 20 - 5 - 20 = -5, and destination
        // column 5 reads column 0 of the copy; between two images it would be 15.
        const QPoint origin = st.image == dt.image ? srcRect.topLeft() : QPoint(0, 0);
        Converting convert;
        convert.toColor = st.mono && !dt.mono;
        convert.toMono = !st.mono && dt.mono;
        convert.fg = PixelOf(ddc->state.textColor);
        convert.bg = PixelOf(ddc->state.bkColor);
        convert.srcBk = PixelOf(st.dc->state.bkColor);
        const BrushData* brush = ddc->state.brush ? std::get_if<BrushData>(&ddc->state.brush->data) : nullptr;
        TransferOneToOne(dt, visible, source, s0 - destRect.topLeft() - origin, convert, PaintOf(dt, brush), code);
        return TRUE;
    }
    if (usesSource) {
        const QPoint s0 = st.Map(Low(xSrc, srcWidth), Low(ySrc, srcHeight));
        const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
        const QRect srcRect = QRect(s0, QSize(sw, sh)).intersected(st.image->rect());
        sv.image = st.image->copy(srcRect);
        sv.offset = srcRect.topLeft();
        const bool srcMono = st.mono, destMono = dt.mono;
        sv.convertToColor = srcMono && !destMono;
        sv.convertToMono = !srcMono && destMono;
        sv.fg = PixelOf(ddc->state.textColor);
        sv.bg = PixelOf(ddc->state.bkColor);
        sv.srcBk = PixelOf(st.dc->state.bkColor);
        // Only the visible part is mapped, counted from the block's own edge: a block at x = 100
        // visible from 130 for 20 pixels has first = 30 and count = 20.
        cols = MapAxis(dw, s0.x(), sw, mirrorX, visible.left() - destRect.left(), visible.width());
        rows = MapAxis(dh, s0.y(), sh, mirrorY, visible.top() - destRect.top(), visible.height());
    }
    const int mode = ddc->state.stretchMode;
    // One shrinking axis is enough, even if the other is stretched.
    const bool shrinking = usesSource && (std::abs(srcWidth) > dw || std::abs(srcHeight) > dh);
    const BrushData* brush = ddc->state.brush ? std::get_if<BrushData>(&ddc->state.brush->data) : nullptr;
    const BrushPaint paint = PaintOf(dt, brush);
    const bool usesPattern = RopUsesPattern(code);

    // One source row serves a whole destination row when pixels are picked.
    Converting convert;
    convert.toColor = sv.convertToColor;
    convert.toMono = sv.convertToMono;
    convert.fg = sv.fg;
    convert.bg = sv.bg;
    convert.srcBk = sv.srcBk;
    // Picking takes the first source pixel of each run. Otherwise, when shrinking in a mode other
    // than COLORONCOLOR, all pixels of the run are combined: with 5 onto 2, the second destination
    // pixel picks source pixel 2 or combines 2, 3 and 4.
    const bool picking = usesSource && (!shrinking || mode == COLORONCOLOR);
    for (const Span& s : RectSpans(visible, visible)) {
        const int j = s.y - destRect.top();
        const QRgb* pickRow = nullptr;
        if (picking) {
            // The map holds positions in the source image, so the copy's offset comes off. A row
            // outside the source leaves the whole destination row unchanged.
            const int sy = rows.from[static_cast<std::size_t>(j - rows.first)] - sv.offset.y();
            if (sy < 0 || sy >= sv.image.height())
                continue;
            pickRow = reinterpret_cast<const QRgb*>(sv.image.constScanLine(sy));
        }
        const int pickWidth = sv.image.width();
        // Returning early from this function leaves that one destination pixel as it was; the span
        // goes on with the next.
        ForSpan(dt, s.y, s.x0, s.x1, [&](int px, QRgb& d) {
            QRgb p = 0, sp = 0;
            if (usesPattern) {
                auto c = paint.At(px, s.y);
                if (!c)
                    return;
                p = *c;
            }
            if (usesSource) {
                const std::size_t i = static_cast<std::size_t>(px - destRect.left() - cols.first);
                const std::size_t jj = static_cast<std::size_t>(j - rows.first);
                if (picking) {
                    const int sx = cols.from[i] - sv.offset.x();
                    if (sx < 0 || sx >= pickWidth)
                        return;
                    sp = convert(pickRow[sx]);
                } else {
                    // Source pixels falling together: AND keeps black, OR keeps white.
                    bool any = false;
                    // Starts from the value that changes nothing: black for OR, white for AND. A
                    // run of one white and one black pixel becomes white with WHITEONBLACK and
                    // black otherwise.
                    QRgb acc = mode == WHITEONBLACK ? 0xFF000000u : 0xFFFFFFFFu;
                    // Only source pixels that exist take part.
                    const int y0 = std::max(rows.from[jj], sv.offset.y());
                    const int y1 = std::min(rows.to[jj], sv.offset.y() + sv.image.height());
                    const int x0 = std::max(cols.from[i], sv.offset.x());
                    const int x1 = std::min(cols.to[i], sv.offset.x() + sv.image.width());
                    for (int sy = y0; sy < y1; ++sy)
                        for (int sx = x0; sx < x1; ++sx)
                            if (auto v = sv.At(sx, sy)) {
                                // At has already converted the pixel, so for a monochrome
                                // destination black and white values are combined, not the
                                // source's colours.
                                acc = mode == WHITEONBLACK ? (acc | *v) : (acc & *v);
                                any = true;
                            }
                    // The run may lie wholly outside the source; without this test the starting
                    // value would be drawn as if it were a pixel.
                    if (!any)
                        return;
                    sp = acc;
                }
            }
            d = ForSurface(Rop3(code, p, sp, d), dt.mono);
        });
    }
    return TRUE;
}

} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    // Both blocks get the same size and signs, so nothing is stretched or mirrored and an
    // operation that reads the source takes the one-to-one way.
    return Transfer(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop)
{
    return Transfer(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop);
}

// ---- Internal access

HBITMAP PdCreateBitmapFromImage(const QImage& image, bool monochrome)
{
    if (image.isNull())
        return nullptr;
    HBITMAP h = NewBitmap(image.width(), image.height(), monochrome);
    auto* b = LookupAs<BitmapData>(h);
    if (!b)
        return nullptr;
    // Replaces the black image NewBitmap made and keeps the depth and monochrome flag it set.
    b->image = image.convertToFormat(QImage::Format_RGB32);
    if (monochrome)
        for (int y = 0; y < b->image.height(); ++y) {
            // Only pure white stays white; 0xFEFEFE turns black. WriteDdbRows draws the line at
            // the other end, where any colour but black sets the bit.
            auto* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
            for (int x = 0; x < b->image.width(); ++x)
                row[x] = (row[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : 0xFF000000u;
        }
    return h;
}

QImage* PdBitmapImage(HBITMAP bitmap)
{
    auto* b = LookupAs<BitmapData>(bitmap);
    // Points at the image inside the bitmap's record, not at a copy: drawing through it changes
    // the bitmap, and it must not be used once the bitmap is gone.
    return b ? &b->image : nullptr;
}

bool PdBitmapIsMonochrome(HBITMAP bitmap)
{
    const auto* b = LookupAs<BitmapData>(bitmap);
    return b && b->mono;
}

QPixmap PdBitmapPixmap(HBITMAP bitmap)
{
    const auto* b = LookupAs<BitmapData>(bitmap);
    // The pixmap shows the pixels as they are now; later drawing into the bitmap does not reach
    // it.
    return b ? QPixmap::fromImage(b->image) : QPixmap();
}
