/*
 * Keeps the tables behind object and device context handles and does the pixel arithmetic for
 * brushes and raster modes. A handle is the address of its record, so resolving one is a map
 * search that yields null for an unknown address. Painting starts at TargetOf, which resolves a DC
 * to an image and a clip; PaintOf then binds a brush to that DC's colours, and FillArea writes the
 * pixels and reports them through Touch. The tables are function-local statics without locks,
 * which is why calls must stay on the GUI thread.
 */
#include "platform/win/gdi_records.h"

#include <cstring>
#include <unordered_map>

namespace pdwin {

namespace {

std::unordered_map<const void*, ObjectPtr>& Objects()
{
    static std::unordered_map<const void*, ObjectPtr> objects;
    return objects;
}

std::unordered_map<const Dc*, std::unique_ptr<Dc>>& Dcs()
{
    static std::unordered_map<const Dc*, std::unique_ptr<Dc>> dcs;
    return dcs;
}

LOGFONT StockFont(const char* face, int height, int weight, BYTE pitchAndFamily)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// An unknown index gives null, which Stock passes on without caching it.
ObjectPtr MakeStock(int index)
{
    auto o = std::make_shared<Object>();
    o->stock = true;
    auto brush = [](UINT style, COLORREF c) {
        BrushData b;
        b.style = style;
        b.color = c;
        return b;
    };
    auto pen = [](UINT style, COLORREF c) {
        PenData p;
        p.log.lopnStyle = style;
        p.log.lopnWidth.x = 1;
        p.log.lopnColor = c;
        return p;
    };
    switch (index) {
    case WHITE_BRUSH: o->data = brush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: o->data = brush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: o->data = brush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: o->data = brush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: o->data = brush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: o->data = brush(BS_NULL, 0); break;
    case WHITE_PEN: o->data = pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: o->data = pen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: o->data = pen(PS_NULL, 0); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        o->data = MakeFont(StockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS));
        break;
    case ANSI_VAR_FONT:
        o->data = MakeFont(StockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
        o->data = MakeFont(StockFont("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN));
        break;
    case SYSTEM_FIXED_FONT:
        o->data = MakeFont(StockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN));
        break;
    // Stored as 32-bit pixels like other bitmaps; `mono` makes colours drawn on it collapse to
    // black or white, and `bitsPixel` is the depth reported to callers.
    case kStockBitmap: {
        BitmapData b;
        b.image = QImage(1, 1, QImage::Format_RGB32);
        b.image.fill(0xFF000000u);
        b.mono = true;
        b.bitsPixel = 1;
        o->data = std::move(b);
        break;
    }
    default:
        return nullptr;
    }
    return o;
}

} // namespace

// Returns a shared reference, so a caller that holds it keeps the object alive even if the handle
// is unregistered meanwhile.
ObjectPtr Lookup(const void* handle)
{
    if (!handle)
        return nullptr;
    auto it = Objects().find(handle);
    return it == Objects().end() ? nullptr : it->second;
}

void* Register(ObjectPtr object)
{
    // Taken before the move below, which leaves `object` empty.
    void* handle = object.get();
    Objects().emplace(handle, std::move(object));
    return handle;
}

// Drops just the table's reference. A DC that still holds the object in its state keeps it alive,
// though the handle no longer resolves.
void Unregister(const void* handle) { Objects().erase(handle); }

// Each stock object is held twice, by the handle table and by this cache, so repeated calls for
// one index return the same object and therefore the same handle.
ObjectPtr Stock(int index)
{
    static std::unordered_map<int, ObjectPtr> stock;
    auto it = stock.find(index);
    if (it != stock.end())
        return it->second;
    ObjectPtr o = MakeStock(index);
    if (!o)
        return nullptr;
    Register(o);
    stock.emplace(index, o);
    return o;
}

Dc* LookupDc(HDC hdc)
{
    auto it = Dcs().find(reinterpret_cast<const Dc*>(hdc));
    return it == Dcs().end() ? nullptr : it->second.get();
}

// Gives the DC a pen, brush and font before its handle exists, so drawing code finds them set. A
// memory DC also starts with the shared 1x1 bitmap.
HDC RegisterDc(std::unique_ptr<Dc> dc)
{
    DcState& s = dc->state;
    s.pen = Stock(BLACK_PEN);
    s.brush = Stock(WHITE_BRUSH);
    s.font = Stock(SYSTEM_FONT);
    if (dc->kind == DcKind::Memory)
        SetSelectedBitmap(*dc, Stock(kStockBitmap));
    // The address must be read before the move; the heap record itself stays put, so it remains
    // valid as key and handle.
    const Dc* key = dc.get();
    Dcs().emplace(key, std::move(dc));
    return reinterpret_cast<HDC>(const_cast<Dc*>(key));
}

void DestroyDc(HDC hdc)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return;
    // Clears the bitmap's back pointer first; otherwise it would point at a freed DC and the
    // bitmap would still count as selected.
    SetSelectedBitmap(*dc, nullptr);
    Dcs().erase(dc);
}

// Clears the old bitmap's mark before setting the new one, so selecting the same bitmap again ends
// with it marked.
void SetSelectedBitmap(Dc& dc, ObjectPtr bitmap)
{
    if (dc.state.bitmap) {
        if (auto* old = std::get_if<BitmapData>(&dc.state.bitmap->data); old && old->selectedInto == &dc)
            old->selectedInto = nullptr;
    }
    dc.state.bitmap = std::move(bitmap);
    // The stock bitmap is shared by many memory DCs at once, so it carries no owner mark.
    if (dc.state.bitmap && !dc.state.bitmap->stock) {
        if (auto* b = std::get_if<BitmapData>(&dc.state.bitmap->data))
            b->selectedInto = &dc;
    }
}

// Works in 64 bits so the sum cannot overflow before Bounded clamps it. With window origin 4 and
// viewport origin 100, logical x 10 becomes device x 106.
QPoint LogicalToDevice(const DcState& s, int x, int y)
{
    return QPoint(Bounded(static_cast<long long>(x) - s.windowOrg.x() + s.viewportOrg.x()),
                  Bounded(static_cast<long long>(y) - s.windowOrg.y() + s.viewportOrg.y()));
}

// Reverses LogicalToDevice as long as neither result was clamped: 106 - 100 + 4 gives 10 again.
QPoint DeviceToLogical(const DcState& s, int x, int y)
{
    return QPoint(Bounded(static_cast<long long>(x) - s.viewportOrg.x() + s.windowOrg.x()),
                  Bounded(static_cast<long long>(y) - s.viewportOrg.y() + s.windowOrg.y()));
}

QPoint Target::Map(int x, int y) const
{
    // Coordinates were 16-bit on the original system; keeping mapped points
    // in a bounded range keeps every loop over them short.
    constexpr long long kLimit = 1 << 17;
    const DcState& s = dc->state;
    auto one = [&](long long v, int win, int view, int img) {
        return static_cast<int>(std::clamp(v - win + view + img, -kLimit, kLimit));
    };
    return QPoint(one(x, s.windowOrg.x(), s.viewportOrg.x(), deviceToImage.x()),
                  one(y, s.windowOrg.y(), s.viewportOrg.y(), deviceToImage.y()));
}

// `dirty` grows to the bounding rectangle of the changes, so it can include pixels nobody painted.
void Target::Touch(const QRect& r) const
{
    if (dc && dc->kind == DcKind::Surface)
        dc->dirty |= r;
}

// An unknown DC leaves `dc` null, while a DC without a usable image returns with `dc` set and
// `image` null. Callers use the difference to tell a bad handle from a drawing that has nowhere to
// go.
Target TargetOf(HDC hdc)
{
    Target t;
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return t;
    t.dc = dc;
    if (dc->kind == DcKind::Surface) {
        // The pixel loops cast rows to QRgb, so another format would be misread.
        if (!dc->image || dc->image->format() != QImage::Format_RGB32)
            return t;
        t.image = dc->image;
        t.deviceToImage = dc->origin;
        // Cutting to the image bounds keeps later row writes inside the buffer.
        t.clip = dc->surfaceClip & QRegion(dc->image->rect());
    } else if (dc->kind == DcKind::Memory) {
        auto* b = dc->state.bitmap ? std::get_if<BitmapData>(&dc->state.bitmap->data) : nullptr;
        if (!b)
            return t;
        t.image = &b->image;
        t.mono = b->mono;
        t.clip = QRegion(b->image.rect());
    } else {
        return t;
    }
    // The program's clip is in device coordinates and must be shifted to match `t.clip`.
    if (dc->state.clip)
        t.clip &= dc->state.clip->translated(t.deviceToImage);
    return t;
}

// The weights add up to 100, so grey keeps its value: 128 turns white and 127 black. Pure green
// gives 150 and turns white; pure red gives 76 and turns black.
QRgb MonoPixel(QRgb p)
{
    const int luminance = (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100;
    return luminance >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

QRgb Rop2(int mode, QRgb pen, QRgb dest)
{
    // The mode less one is a four-bit truth table, one bit per pen and destination combination.
    // Mode 13 gives 12, bits 4 and 8, so (p & ~d) | (p & d) leaves p.
    const unsigned m = static_cast<unsigned>(mode - 1) & 0x0F;
    const QRgb p = pen, d = dest;
    QRgb r = 0;
    if (m & 1)
        r |= ~p & ~d;
    if (m & 2)
        r |= ~p & d;
    if (m & 4)
        r |= p & ~d;
    if (m & 8)
        r |= p & d;
    return r | 0xFF000000u;
}

QRgb Rop3(BYTE code, QRgb p, QRgb s, QRgb d)
{
    QRgb r;
    switch (code) {
    case 0x00: r = 0; break;
    case 0xFF: r = ~0u; break;
    case 0xCC: r = s; break;
    case 0x33: r = ~s; break;
    case 0x88: r = s & d; break;
    case 0xEE: r = s | d; break;
    case 0x66: r = s ^ d; break;
    case 0x44: r = s & ~d; break;
    case 0xBB: r = ~s | d; break;
    case 0x11: r = ~(s | d); break;
    case 0xF0: r = p; break;
    case 0x5A: r = p ^ d; break;
    case 0x55: r = ~d; break;
    case 0xAA: r = d; break;
    case 0xC0: r = p & s; break;
    // Bit i of the code says whether the result is 1 where pattern, source and destination equal
    // bits 2, 1 and 0 of i. For 0xA0, bits 5 and 7 are set, giving p & ~s & d and p & s & d,
    // together p & d. The cases above are shortcuts with the same result.
    default: {
        r = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if (!((code >> i) & 1))
                continue;
            const QRgb a = (i & 4) ? p : ~p;
            const QRgb b = (i & 2) ? s : ~s;
            const QRgb c = (i & 1) ? d : ~d;
            r |= a & b & c;
        }
    }
    }
    return r | 0xFF000000u;
}

// Compares the table entries with source 1 to those with source 0. For 0x5A both sides are 0x12,
// so the source has no effect; for 0xCC they are 0x33 and 0.
bool RopUsesSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool RopUsesPattern(BYTE code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

namespace {

bool HatchBit(int hatch, int x, int y)
{
    const bool h = y == 7, v = x == 7, f = x == y, b = x + y == 7;
    switch (hatch) {
    case HS_HORIZONTAL: return h;
    case HS_VERTICAL: return v;
    case HS_FDIAGONAL: return f;
    case HS_BDIAGONAL: return b;
    case HS_CROSS: return h || v;
    case HS_DIAGCROSS: return f || b;
    default: return false;
    }
}

} // namespace

std::optional<QRgb> BrushPaint::At(int x, int y) const
{
    if (Null())
        return std::nullopt;
    // The remainder of a negative number is negative in C++, so 8 is added: an offset of -3 lands
    // on column 5.
    const int px = ((x - origin.x()) % 8 + 8) % 8;
    const int py = ((y - origin.y()) % 8 + 8) % 8;
    QRgb c;
    switch (brush->style) {
    case BS_SOLID:
        c = PixelOf(brush->color);
        break;
    case BS_HATCHED:
        if (HatchBit(brush->hatch, px, py))
            c = PixelOf(brush->color);
        else if (transparentGaps)
            return std::nullopt;
        else
            c = bg;
        break;
    case BS_PATTERN: {
        const QRgb p = brush->pattern.pixel(px, py);
        c = brush->monoPattern ? ((p & 0xFFFFFF) ? bg : fg) : p;
        break;
    }
    default:
        return std::nullopt;
    }
    // Reduced last, so text and background colours also become black or white on a monochrome
    // target.
    return ForSurface(c, mono);
}

std::optional<QRgb> BrushPaint::Solid() const
{
    if (Null() || brush->style != BS_SOLID)
        return std::nullopt;
    return ForSurface(PixelOf(brush->color), mono);
}

// Keeps the brush pointer without copying the record, so the brush must outlive the result.
BrushPaint PaintOf(const Target& t, const BrushData* brush)
{
    BrushPaint p;
    p.brush = brush;
    if (!t.dc)
        return p;
    const DcState& s = t.dc->state;
    p.fg = PixelOf(s.textColor);
    p.bg = PixelOf(s.bkColor);
    p.transparentGaps = s.bkMode == TRANSPARENT;
    p.origin = s.brushOrg + t.deviceToImage;
    p.mono = t.mono;
    return p;
}

// Pieces of a region do not overlap, so each pixel is combined once; a second pass would undo an
// XOR mode.
void FillArea(const Target& t, const QRegion& area, const BrushPaint& paint, int rop2)
{
    if (!t || paint.Null())
        return;
    const QRegion visible = area & t.clip;
    Target limited = t;
    limited.clip = visible;
    if (const std::optional<QRgb> solid = paint.Solid()) {
        const QRgb c = *solid;
        for (const QRect& r : visible) {
            // Copying ignores the old pixel, so whole runs are filled. This path bypasses ForRect
            // and must call Touch itself.
            if (rop2 == R2_COPYPEN) {
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(t.image->scanLine(y));
                    std::fill(row + r.left(), row + r.right() + 1, c);
                }
                t.Touch(r);
            } else {
                ForRect(limited, r, [&](int, int, QRgb& px) { px = Rop2(rop2, c, px); });
            }
        }
        return;
    }
    for (const QRect& r : visible) {
        ForRect(limited, r, [&](int x, int y, QRgb& px) {
            if (auto c = paint.At(x, y))
                px = Rop2(rop2, *c, px);
        });
    }
}

} // namespace pdwin
