/*
 * Implements region handles as records holding a QRegion, plus the calls that paint through them.
 * Each call resolves its handles with LookupAs, so an unknown handle or one of another kind ends
 * in an error result, an empty region or no action. Painting calls shift the region from logical
 * to image coordinates and cut it to the target's clip.
 */
#include "platform/win/gdi_region.h"

#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_records.h"

using namespace pdwin;

namespace {

int KindOf(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Right and bottom are exclusive, while QRect's corner points are inclusive: (0, 0, 10, 5) gets
// the corner (9, 4). Reversed edges give an empty rectangle and are not swapped.
QRect RectOf(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    RegionData r;
    r.region = QRegion(RectOf(left, top, right, bottom));
    return Make<HRGN>(r);
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    if (auto* r = LookupAs<RegionData>(rgn))
        r->region = QRegion(RectOf(left, top, right, bottom));
}

// `dest` must already be a region and may also be an operand, since the result is computed before
// it is assigned. An unknown `op` leaves it unchanged.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int op)
{
    auto* d = LookupAs<RegionData>(dest);
    const auto* ra = LookupAs<RegionData>(a);
    // A copy ignores `b`, which may then be null.
    const auto* rb = op == RGN_COPY ? ra : LookupAs<RegionData>(b);
    if (!d || !ra || !rb)
        return ERROR;
    switch (op) {
    case RGN_AND: d->region = ra->region & rb->region; break;
    case RGN_OR: d->region = ra->region | rb->region; break;
    case RGN_XOR: d->region = ra->region ^ rb->region; break;
    case RGN_DIFF: d->region = ra->region - rb->region; break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
    }
    return KindOf(d->region);
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    auto* r = LookupAs<RegionData>(rgn);
    if (!r)
        return ERROR;
    r->region.translate(dx, dy);
    return KindOf(r->region);
}

int GetRgnBox(HRGN rgn, RECT* rect)
{
    const auto* r = LookupAs<RegionData>(rgn);
    if (!r || !rect)
        return ERROR;
    // QRect's right and bottom are inclusive, so one is added to return exclusive edges.
    const QRect b = r->region.boundingRect();
    *rect = b.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return KindOf(r->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    const auto* r = LookupAs<RegionData>(rgn);
    return r && r->region.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN rgn, const RECT* rect)
{
    const auto* r = LookupAs<RegionData>(rgn);
    return r && rect && r->region.intersects(RectOf(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    const auto* ra = LookupAs<RegionData>(a);
    const auto* rb = LookupAs<RegionData>(b);
    return ra && rb && ra->region == rb->region;
}

namespace {

// The region (logical coordinates of hdc) in image coordinates.
QRegion InImage(const Target& t, const QRegion& logical)
{
    // The mapping is a pure shift, so the image of (0, 0) is the offset for the whole region. Map
    // reads the DC, so `t.dc` must be checked first.
    return logical.translated(t.Map(0, 0));
}

} // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush)
{
    const auto* r = LookupAs<RegionData>(rgn);
    const auto* b = LookupAs<BrushData>(brush);
    Target t = TargetOf(hdc);
    if (!r || !b || !t.dc)
        return FALSE;
    // Does nothing when the DC has no image, and the call still succeeds.
    FillArea(t, InImage(t, r->region), PaintOf(t, b), R2_COPYPEN);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn)
{
    const auto* r = LookupAs<RegionData>(rgn);
    Target t = TargetOf(hdc);
    if (!r || !t.dc)
        return FALSE;
    if (!t)
        return TRUE;
    const QRegion area = InImage(t, r->region) & t.clip;
    // The rectangles are disjoint, so no pixel is inverted twice and thereby restored. Inversion
    // clears the alpha byte, hence the OR.
    for (const QRect& rect : area)
        ForRect(t, rect, [](int, int, QRgb& px) { px = ~px | 0xFF000000u; });
    return TRUE;
}

// Returns a copy; a bad handle looks the same as an empty region.
QRegion PdRegionOf(HRGN rgn)
{
    const auto* r = LookupAs<RegionData>(rgn);
    return r ? r->region : QRegion();
}

// The new handle belongs to the caller, who frees it with DeleteObject.
HRGN PdCreateRegion(const QRegion& region)
{
    RegionData r;
    r.region = region;
    return Make<HRGN>(r);
}

void PdSetRegion(HRGN rgn, const QRegion& region)
{
    if (auto* r = LookupAs<RegionData>(rgn))
        r->region = region;
}
