/*
 * Creates pens, brushes and fonts, selects objects into device contexts, and deletes and describes
 * them. The create calls check their arguments and hand a filled record to Make for a handle;
 * later calls turn the handle back into a shared reference with Lookup and branch on the kind of
 * data it holds. A DC keeps references of its own, so a pen, brush or font deleted while selected
 * goes on working there although its handle is no longer found. The overloads for typed handles
 * forward to the HGDIOBJ ones.
 */
#include "platform/win/gdi_objects.h"

#include <cstring>

#include "platform/win/gdi_bitmap.h"
#include "platform/win/gdi_records.h"

using namespace pdwin;

HGDIOBJ GetStockObject(int index)
{
    // The stock bitmap is not handed out to callers; its index is answered with null.
    if (index == kStockBitmap)
        return nullptr;
    ObjectPtr o = Stock(index);
    return o ? static_cast<HGDIOBJ>(static_cast<void*>(o.get())) : nullptr;
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    // The style is unsigned, so this one comparison also refuses a negative value stored in it.
    if (!pen || pen->lopnStyle > PS_INSIDEFRAME)
        return nullptr;
    PenData p;
    p.log = *pen;
    // The width is in x alone; y is cleared so that GetObject reports 0 there whatever the caller
    // passed. A negative width becomes 0.
    p.log.lopnWidth.y = 0;
    if (p.log.lopnWidth.x < 0)
        p.log.lopnWidth.x = 0;
    return Make<HPEN>(p);
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    LOGPEN lp;
    lp.lopnStyle = static_cast<UINT>(style);
    lp.lopnWidth.x = width;
    lp.lopnColor = color;
    return style < 0 ? nullptr : CreatePenIndirect(&lp);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    BrushData b;
    b.color = color;
    return Make<HBRUSH>(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    BrushData b;
    b.style = BS_HATCHED;
    b.hatch = hatch;
    b.color = color;
    return Make<HBRUSH>(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    const auto* bm = LookupAs<BitmapData>(bitmap);
    // An image without pixels would make the remainders below divide by zero.
    if (!bm || bm->image.isNull())
        return nullptr;
    BrushData b;
    b.style = BS_PATTERN;
    b.monoPattern = bm->mono;
    // The pattern is a copy of its own, so the bitmap may be changed or deleted afterwards. From a
    // bitmap 4 pixels wide, column 5 reads column 5 % 4 = 1; from a larger one just the top-left 8
    // by 8 pixels are taken.
    b.pattern = QImage(8, 8, QImage::Format_RGB32);
    // Bitmaps smaller than the pattern repeat.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b.pattern.setPixel(x, y, bm->image.pixel(x % bm->image.width(), y % bm->image.height()));
    return Make<HBRUSH>(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
        BrushData b;
        b.style = BS_NULL;
        return Make<HBRUSH>(b);
    }
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    // For this style lbHatch carries a bitmap handle instead of a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
    }
}

DWORD SetBrushOrg(HDC hdc, int x, int y)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    const QPoint old = dc->state.brushOrg;
    dc->state.brushOrg = QPoint(x, y);
    // Each coordinate is cut to 16 bits, so -1 travels as 0xFFFF and the caller must sign-extend
    // it. A result of 0 can mean the origin (0,0) as well as an unknown DC.
    return MAKELONG(static_cast<WORD>(old.x()), static_cast<WORD>(old.y()));
}

DWORD GetBrushOrg(HDC hdc)
{
    Dc* dc = LookupDc(hdc);
    return dc ? MAKELONG(static_cast<WORD>(dc->state.brushOrg.x()), static_cast<WORD>(dc->state.brushOrg.y())) : 0;
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return nullptr;
    // No Qt font is matched yet; that happens when the font is first used.
    return Make<HFONT>(MakeFont(*font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR faceName)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // At most LF_FACESIZE - 1 characters are copied; MakeFont then sets the last place to the
    // terminator, which strncpy leaves out for a longer name.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

namespace {

HGDIOBJ HandleOf(const ObjectPtr& o) { return static_cast<HGDIOBJ>(static_cast<void*>(o.get())); }

} // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    Dc* dc = LookupDc(hdc);
    ObjectPtr o = Lookup(object);
    if (!dc || !o)
        return nullptr;
    DcState& s = dc->state;
    ObjectPtr old;
    if (std::holds_alternative<PenData>(o->data)) {
        old = std::exchange(s.pen, o);
    } else if (std::holds_alternative<BrushData>(o->data)) {
        old = std::exchange(s.brush, o);
    } else if (std::holds_alternative<FontData>(o->data)) {
        old = std::exchange(s.font, o);
    } else if (auto* b = std::get_if<BitmapData>(&o->data)) {
        // Surface DCs draw on an image owned by their window, so a bitmap can be selected into a
        // memory DC alone.
        if (dc->kind != DcKind::Memory)
            return nullptr;
        // A bitmap belongs to one DC at a time; selecting it again into the same DC is allowed.
        if (b->selectedInto && b->selectedInto != dc)
            return nullptr;
        // Read before SetSelectedBitmap runs, so that the caller gets the former bitmap.
        old = s.bitmap;
        SetSelectedBitmap(*dc, o);
    } else if (auto* r = std::get_if<RegionData>(&o->data)) {
        // The region is copied into the clip and the DC keeps no reference to it, so it can be
        // deleted right away. There is no previous object to return; the result is a complexity
        // code in handle form: one rectangle gives SIMPLEREGION, two give COMPLEXREGION.
        s.clip = r->region;
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(
            r->region.isEmpty() ? NULLREGION : r->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION));
    }
    return old ? HandleOf(old) : nullptr;
}

// The casts back are sound because a pen can replace nothing but a pen, and likewise for the other
// kinds.
HPEN SelectObject(HDC hdc, HPEN pen) { return reinterpret_cast<HPEN>(SelectObject(hdc, PdToGdiObj(pen))); }
HBRUSH SelectObject(HDC hdc, HBRUSH brush) { return reinterpret_cast<HBRUSH>(SelectObject(hdc, PdToGdiObj(brush))); }
HFONT SelectObject(HDC hdc, HFONT font) { return reinterpret_cast<HFONT>(SelectObject(hdc, PdToGdiObj(font))); }
HBITMAP SelectObject(HDC hdc, HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SelectObject(hdc, PdToGdiObj(bitmap))); }
int SelectObject(HDC hdc, HRGN region)
{
    // Checked here so that the result below is a region code and not the handle of some other
    // object.
    if (!LookupAs<RegionData>(region))
        return ERROR;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(SelectObject(hdc, PdToGdiObj(region))));
}

BOOL DeleteObject(HGDIOBJ object)
{
    ObjectPtr o = Lookup(object);
    if (!o)
        return FALSE;
    // Deleting a stock object reports success but leaves it in place, since it is shared.
    if (o->stock)
        return TRUE;
    // A bitmap must be selected out of its DC first, unlike pens, brushes and fonts.
    if (auto* b = std::get_if<BitmapData>(&o->data); b && b->selectedInto)
        return FALSE;
    // DCs still holding the object keep it alive through their references.
    Unregister(object);
    return TRUE;
}

BOOL DeleteObject(HPEN pen) { return DeleteObject(PdToGdiObj(pen)); }
BOOL DeleteObject(HBRUSH brush) { return DeleteObject(PdToGdiObj(brush)); }
BOOL DeleteObject(HFONT font) { return DeleteObject(PdToGdiObj(font)); }
BOOL DeleteObject(HBITMAP bitmap) { return DeleteObject(PdToGdiObj(bitmap)); }
BOOL DeleteObject(HRGN region) { return DeleteObject(PdToGdiObj(region)); }

namespace {

template <class T> int CopyOut(const T& record, int size, void* buffer)
{
    // A null buffer asks for the size needed, whatever `size` says.
    if (!buffer)
        return static_cast<int>(sizeof(T));
    if (size <= 0)
        return 0;
    // A short buffer gets the leading bytes: with size 4, 4 bytes are copied and 4 is returned.
    const int n = std::min(size, static_cast<int>(sizeof(T)));
    std::memcpy(buffer, &record, static_cast<std::size_t>(n));
    return n;
}

} // namespace

int GetObject(HGDIOBJ object, int size, void* buffer)
{
    ObjectPtr o = Lookup(object);
    if (!o)
        return 0;
    if (auto* p = std::get_if<PenData>(&o->data))
        return CopyOut(p->log, size, buffer);
    if (auto* b = std::get_if<BrushData>(&o->data)) {
        LOGBRUSH lb;
        lb.lbStyle = b->style;
        lb.lbColor = b->color;
        lb.lbHatch = b->hatch;
        return CopyOut(lb, size, buffer);
    }
    // This is the LOGFONT as requested, not the face that was matched for it.
    if (auto* f = std::get_if<FontData>(&o->data))
        return CopyOut(f->log, size, buffer);
    if (auto* bm = std::get_if<BitmapData>(&o->data)) {
        BITMAP info;
        info.bmWidth = bm->image.width();
        info.bmHeight = bm->image.height();
        info.bmBitsPixel = static_cast<BYTE>(bm->bitsPixel);
        info.bmPlanes = 1;
        // Computed from the depth the bitmap reports, not from the image behind it, which holds 32
        // bits per pixel even for a monochrome bitmap.
        info.bmWidthBytes = GetBitmapRowBytes(info.bmWidth, bm->bitsPixel);
        return CopyOut(info, size, buffer);
    }
    // A region has no record to copy out, so it ends here with 0.
    return 0;
}

int GetObject(HPEN pen, int size, void* buffer) { return GetObject(PdToGdiObj(pen), size, buffer); }
int GetObject(HBRUSH brush, int size, void* buffer) { return GetObject(PdToGdiObj(brush), size, buffer); }
int GetObject(HFONT font, int size, void* buffer) { return GetObject(PdToGdiObj(font), size, buffer); }
int GetObject(HBITMAP bitmap, int size, void* buffer) { return GetObject(PdToGdiObj(bitmap), size, buffer); }

DWORD GetObjectType(HGDIOBJ object)
{
    ObjectPtr o = Lookup(object);
    if (!o)
        return 0;
    if (std::holds_alternative<PenData>(o->data))
        return OBJ_PEN;
    if (std::holds_alternative<BrushData>(o->data))
        return OBJ_BRUSH;
    if (std::holds_alternative<FontData>(o->data))
        return OBJ_FONT;
    if (std::holds_alternative<BitmapData>(o->data))
        return OBJ_BITMAP;
    // Whatever the tests above did not match is reported as a region, so a new kind of object
    // needs its own test before this line.
    return OBJ_REGION;
}

DWORD GetObjectType(HDC hdc)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return nullptr;
    const DcState& s = dc->state;
    // Regions are not among the kinds answered, because a DC keeps its clip as a copy without a
    // handle.
    const ObjectPtr* o = kind == OBJ_PEN ? &s.pen : kind == OBJ_BRUSH ? &s.brush : kind == OBJ_FONT ? &s.font
                       : kind == OBJ_BITMAP ? &s.bitmap : nullptr;
    // A deleted object still in use has no handle any more.
    return o && *o && Lookup(o->get()) ? HandleOf(*o) : nullptr;
}
