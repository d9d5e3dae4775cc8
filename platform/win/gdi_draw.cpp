/*
 * Carries out GDI's line, shape, rectangle and pixel calls on a DC's image. A call typically looks
 * up the DC, gets its Target, maps logical coordinates to image pixels, and turns the shape into
 * spans or regions that are combined with the destination inside the clip. One-pixel lines are
 * walked here pixel by pixel, while wide strokes and curved shapes are rasterised by Qt and
 * coloured afterwards. Pen, brush, raster op, background and current position come from the DC's
 * state; MoveToEx and LineTo update the position for the next LineTo. In many calls a valid DC
 * without a usable target counts as success with nothing drawn.
 */
#include "platform/win/gdi_draw.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_records.h"
#include "platform/win/metrics.h"

using namespace pdwin;

namespace {

// Pen and the state its drawing depends on.
struct PenPaint {
    // These defaults are what PenOf returns when the DC has no pen data: a solid one-pixel pen
    // with plain copying.
    UINT style = PS_SOLID;
    int width = 1;
    QRgb color = 0, bk = 0;
    // When set, the gaps of a dashed line are painted in bk; otherwise they leave the destination
    // untouched.
    bool opaqueGaps = false;
    int rop2 = R2_COPYPEN;
    bool Null() const { return style == PS_NULL; }
    bool Wide() const { return width > 1; }
};

// Reads the DC's pen, background and raster op into one value, with colours already converted for
// the target, so the drawing code need not look at the DC again. PS_NULL and PS_INSIDEFRAME
// survive the wide-pen rule because later code tests for them.
PenPaint PenOf(const Target& t)
{
    PenPaint p;
    const DcState& s = t.dc->state;
    const auto* pen = s.pen ? std::get_if<PenData>(&s.pen->data) : nullptr;
    if (!pen)
        return p;
    p.style = pen->log.lopnStyle;
    // A width of 0 becomes 1, so code that uses the width as a margin or inset can rely on at
    // least one pixel. The width is taken as pixels and is not mapped.
    p.width = std::clamp(pen->log.lopnWidth.x, 1, 4096);
    p.color = ForSurface(PixelOf(pen->log.lopnColor), t.mono);
    p.bk = ForSurface(PixelOf(s.bkColor), t.mono);
    p.opaqueGaps = s.bkMode == OPAQUE;
    p.rop2 = s.rop2;
    // Wide styled pens draw solid.
    if (p.Wide() && p.style != PS_NULL && p.style != PS_INSIDEFRAME)
        p.style = PS_SOLID;
    return p;
}

// Gives null when the DC has no brush data. The pointer refers to the DC's own brush object, not
// to a copy.
const BrushData* BrushOf(const Target& t)
{
    const DcState& s = t.dc->state;
    return s.brush ? std::get_if<BrushData>(&s.brush->data) : nullptr;
}

// On/off runs of the styled pens, in pixels.
const std::vector<int>& StylePattern(UINT style)
{
    // Even positions are drawn and odd ones are gaps; an empty list means solid. The lists are
    // static because ThinLines keeps a reference to the one it is given.
    static const std::vector<int> solid{};
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
    }
}

// Draws one-pixel lines between image points, leaving out each segment's end
// point; the style pattern runs on across segments.
class ThinLines {
public:
    // Keeps references to the target and pen, so both must outlive this object. The period is the
    // sum of the runs, such as 18 + 6 = 24 for PS_DASH, and stays 0 for a solid pen.
    ThinLines(const Target& t, const PenPaint& pen) : t_(t), pen_(pen), pattern_(StylePattern(pen.style))
    {
        for (int n : pattern_)
            period_ += n;
    }

    // The pixels nearest the ideal line, one per step along the major axis,
    // from a up to but without b. Only the steps that can reach the clip are
    // walked; the style pattern still counts the others.
    void Segment(QPoint a, QPoint b)
    {
        // For (0,0) to (4,2), n is 4 and the steps plot (0,0), (1,1), (2,1) and (3,2); the end
        // (4,2) is left to whatever segment follows.
        const long long dx = b.x() - a.x(), dy = b.y() - a.y();
        const long long n = std::max(std::llabs(dx), std::llabs(dy));
        if (n == 0)
            return;
        const QRect box = t_.clip.boundingRect();
        long long first = 0, last = n - 1;
        auto limit = [&](long long start, long long delta, int lo, int hi) {
            // Steps k with start + k * delta / n within [lo - 1, hi + 1].
            if (delta == 0) {
                // A segment parallel to this axis and clear of the box gets an empty range. The
                // later std::min keeps last negative, so the other axis cannot reopen it.
                if (start < lo - 1 || start > hi + 1)
                    last = -1;
                return;
            }
            long long k0 = ((lo - 1 - start) * n) / delta, k1 = ((hi + 1 - start) * n) / delta;
            // A negative delta reaches the far side of the box first, which reverses the two step
            // numbers.
            if (k0 > k1)
                std::swap(k0, k1);
            // One spare step at either end makes up for the truncating division. Starting at 0
            // with delta and n both 10, a box from 3 to 5 gives 2 and 6, widened to 1 and 7. Plot
            // tests the clip itself, so surplus steps do no harm.
            first = std::max(first, k0 - 1);
            last = std::min(last, k1 + 1);
        };
        limit(a.x(), dx, box.left(), box.right());
        limit(a.y(), dy, box.top(), box.bottom());
        for (long long k = first; k <= last; ++k) {
            // The std::max avoids a modulo by zero for solid pens, whose period is 0.
            step_ = static_cast<int>((base_ + k) % std::max(period_, 1));
            Plot(a.x() + static_cast<int>(Nearest(k * dx, n)), a.y() + static_cast<int>(Nearest(k * dy, n)));
        }
        // Advances by the full length even if few steps were walked, so the dashes fall on the
        // same pixels whichever part of the line the clip lets through.
        base_ += n;
    }

private:
    // p / n rounded to the nearest integer, halves upwards.
    static long long Nearest(long long p, long long n)
    {
        // Computes floor((2p + n) / 2n), for positive n. Division truncates towards zero, so a
        // negative remainder needs one less: p = -3, n = 4 gives -2 / 8 = 0 with remainder -2,
        // hence -1. With p = -2 the sum is 0, and -0.5 rounds up to 0.
        const long long twice = 2 * p + n;
        const long long q = twice / (2 * n);
        return (twice % (2 * n) < 0) ? q - 1 : q;
    }

    // Finds the run that contains the current step. For PS_DASHDOT, step 16 passes the runs of 9
    // and 6 with 1 left over, which lies in the third run and is therefore drawn.
    bool On()
    {
        if (period_ == 0)
            return true;
        int at = step_ % period_;
        for (std::size_t i = 0; i < pattern_.size(); ++i) {
            if (at < pattern_[i])
                return i % 2 == 0;
            at -= pattern_[i];
        }
        return true;
    }

    void Plot(int x, int y)
    {
        const bool on = On();
        // Gap pixels of a transparent background stop here; opaque ones go through the same raster
        // op as the dashes, using the background colour.
        if (!on && !pen_.opaqueGaps)
            return;
        // The bounding box used by Segment may hold pixels outside a clip of several rectangles,
        // so the test is repeated for the pixel before its row is written.
        if (!t_.clip.contains(QPoint(x, y)))
            return;
        auto* row = reinterpret_cast<QRgb*>(t_.image->scanLine(y));
        row[x] = Rop2(pen_.rop2, on ? pen_.color : pen_.bk, row[x]);
        t_.Touch(QRect(x, y, 1, 1));
    }

    const Target& t_;
    const PenPaint& pen_;
    const std::vector<int>& pattern_;
    int period_ = 0;
    // Set by Segment before it calls Plot, and read by On.
    int step_ = 0;
    long long base_ = 0; // pixels of the path before this segment
};

// Needs at least one point. Both corners are inclusive, so a single point with margin 0 gives a 1
// x 1 rectangle.
QRect Bounds(const std::vector<QPoint>& pts, int margin)
{
    int l = pts[0].x(), r = l, tp = pts[0].y(), b = tp;
    for (const QPoint& p : pts) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        tp = std::min(tp, p.y());
        b = std::max(b, p.y());
    }
    return QRect(QPoint(l - margin, tp - margin), QPoint(r + margin, b + margin));
}

// Draws a path of image points with the pen: thin pens pixel by pixel,
// wide ones as Qt strokes with round ends and joins.
void StrokePath(const Target& t, const PenPaint& pen, const std::vector<QPoint>& pts, bool closed)
{
    if (!t || pen.Null() || pts.empty())
        return;
    if (!pen.Wide()) {
        // One object serves the whole path, which lets the dash pattern continue round the
        // corners.
        ThinLines lines(t, pen);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            lines.Segment(pts[i], pts[i + 1]);
        // Segments leave out their end point, so the closing one also draws the last vertex, which
        // an open thin path leaves blank.
        if (closed && pts.size() > 1)
            lines.Segment(pts.back(), pts.front());
        return;
    }
    // A margin of the full pen width leaves ample room for the round ends, which reach half a
    // width beyond the points.
    const QRect bounds = Bounds(pts, pen.width).intersected(t.clip.boundingRect());
    // Black merely marks the covered pixels; the pen's colour and raster op come in with
    // FillSpansColor.
    const Spans spans = CoveredSpans(bounds, [&](QPainter& p) {
        p.setPen(QPen(Qt::black, pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygon poly;
        for (const QPoint& q : pts)
            poly << q;
        if (closed)
            p.drawPolygon(poly);
        else
            p.drawPolyline(poly);
    });
    FillSpansColor(t, spans, pen.color, pen.rop2);
}

// The count must not be negative, since it is cast to an unsigned size; callers check it first.
std::vector<QPoint> MapPoints(const Target& t, const POINT* points, int count)
{
    std::vector<QPoint> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(t.Map(points[i].x, points[i].y));
    return out;
}

// The image rectangle [left, right) x [top, bottom) of logical coordinates,
// normalised.
QRect MapRect(const Target& t, int left, int top, int right, int bottom)
{
    // Mapped corners may arrive in either order and are sorted. QRect's corners are inclusive,
    // hence the -1: corners (10,10) and (13,12) give columns 10 to 12 and rows 10 to 11. No width
    // or height yields an empty QRect.
    const QPoint a = t.Map(left, top), b = t.Map(right, bottom);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int tp = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    if (r == l || bt == tp)
        return QRect();
    return QRect(QPoint(l, tp), QPoint(r - 1, bt - 1));
}

void FillBrushRect(const Target& t, const QRect& r, const BrushPaint& paint, int rop2)
{
    // By clip rectangle rather than by row: a window erased around hundreds
    // of icons has a clip of hundreds of rectangles.
    FillArea(t, QRegion(r), paint, rop2);
}

// The band of a frame `width` pixels thick just inside r.
QRegion FrameBand(const QRect& r, int width)
{
    // If r is too small to have an interior, the inner rectangle is empty and the band is all of
    // r; a 5 x 2 box with width 1 is filled completely.
    return QRegion(r) - QRegion(r.adjusted(width, width, -width, -width));
}

// Outline and interior of a shape in a bounding box, through Qt: `shape`
// gives the path for a box. Thin outlines cover the box's edge pixels (the
// box being right/bottom exclusive), interiors the pixel centres inside.
void DrawBoxShape(HDC hdc, int left, int top, int right, int bottom,
                  const std::function<QPainterPath(const QRectF&)>& shape, bool fill, bool outline)
{
    Target t = TargetOf(hdc);
    if (!t)
        return;
    QRect box = MapRect(t, left, top, right, bottom);
    if (box.isEmpty())
        return;
    const PenPaint pen = PenOf(t);
    // Strokes are centred on the path, so an inside-frame pen needs the box pulled in by about
    // half its width. Width 4 moves left and top by 2, right and bottom by 1.
    if (pen.style == PS_INSIDEFRAME && pen.Wide())
        box.adjust(pen.width / 2, pen.width / 2, -(pen.width - 1) / 2, -(pen.width - 1) / 2);
    const QRect limit = box.adjusted(-pen.width, -pen.width, pen.width, pen.width).intersected(t.clip.boundingRect());
    // Qt's aliased strokes cover the pixels whose centres lie on the path.
    const QRectF edge(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1);
    // The interior goes first so that the outline is drawn over it.
    if (fill) {
        const BrushData* brush = BrushOf(t);
        // Without a pen the interior is one pixel smaller, as for Rectangle.
        const QRectF inner = pen.Null() ? QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1) : edge;
        // The shape is passed as a function because fill and outline may need paths for different
        // boxes.
        const QPainterPath path = shape(inner);
        const Spans spans = CoveredSpans(limit, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPath(path);
        });
        FillSpans(t, spans, PaintOf(t, brush), t.dc->state.rop2);
    }
    if (outline && !pen.Null()) {
        const QPainterPath path = shape(edge);
        const Spans spans = CoveredSpans(limit, [&](QPainter& p) {
            // Width 0 is Qt's cosmetic pen, one pixel wide.
            QPen qpen(Qt::black, pen.Wide() ? pen.width : 0);
            // Flat ends keep a wide arc from running on past its end angles.
            qpen.setCapStyle(Qt::FlatCap);
            qpen.setJoinStyle(Qt::MiterJoin);
            p.setPen(qpen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        });
        FillSpansColor(t, spans, pen.color, pen.rop2);
    }
}

// The arc's end angles from the two radial points, in degrees anticlockwise
// (y up) for Qt.
void ArcAngles(const QRectF& box, int xs, int ys, int xe, int ye, QPoint map, double* start, double* sweep)
{
    // The radial points are in logical units and become image points by adding `map`, which relies
    // on the mapping being a plain shift. Image y grows downwards, hence the negation. Around
    // centre (50,50), a start at (100,50) is 0 degrees and an end at (50,0) is 90, a sweep of 90.
    const QPointF c = box.center();
    const double a0 = std::atan2(-(double(ys) + map.y() - c.y()), double(xs) + map.x() - c.x()) * 180.0 / M_PI;
    double a1 = std::atan2(-(double(ye) + map.y() - c.y()), double(xe) + map.x() - c.x()) * 180.0 / M_PI;
    // Keeps the sweep above 0 and at most 360 degrees. Equal angles therefore give the full
    // ellipse, not an empty arc.
    while (a1 <= a0)
        a1 += 360.0;
    *start = a0;
    *sweep = a1 - a0;
}

} // namespace

// The position is kept in logical coordinates and needs no drawable target. `previous` may be
// null.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    const QPoint old = std::exchange(dc->state.position, QPoint(x, y));
    if (previous)
        *previous = POINT{old.x(), old.y()};
    return TRUE;
}

// Packs the low 16 bits of the old x and y, so (5,2) returns 0x00020005. A result of 0 means
// either failure or an old position of (0,0).
DWORD MoveTo(HDC hdc, int x, int y)
{
    POINT p;
    return MoveToEx(hdc, x, y, &p) ? MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)) : 0;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* position)
{
    Dc* dc = LookupDc(hdc);
    if (!dc || !position)
        return FALSE;
    *position = POINT{dc->state.position.x(), dc->state.position.y()};
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc)
{
    POINT p;
    return GetCurrentPositionEx(hdc, &p) ? MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)) : 0;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    Dc* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    // The old position must be read before it is replaced. The position moves even if nothing can
    // be drawn. As StrokePath starts afresh here, dashes do not carry over from one LineTo to the
    // next.
    const POINT pts[2] = {{dc->state.position.x(), dc->state.position.y()}, {x, y}};
    dc->state.position = QPoint(x, y);
    Target t = TargetOf(hdc);
    if (t)
        StrokePath(t, PenOf(t), MapPoints(t, pts, 2), false);
    return TRUE;
}

// Neither reads nor moves the current position.
BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    if (!LookupDc(hdc) || !points || count < 2)
        return FALSE;
    Target t = TargetOf(hdc);
    if (t)
        StrokePath(t, PenOf(t), MapPoints(t, points, count), false);
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons)
{
    if (!LookupDc(hdc) || !points || !counts || polygons < 1)
        return FALSE;
    std::vector<int> sizes;
    long long total = 0;
    for (int i = 0; i < polygons; ++i) {
        // Counts are checked in full before drawing starts, so a bad one leaves the image
        // untouched.
        if (counts[i] < 2)
            return FALSE;
        sizes.push_back(counts[i]);
        total += counts[i];
        // The cap of 16,777,216 points also keeps the later cast of the total to int in range.
        if (total > (1 << 24))
            return FALSE;
    }
    Target t = TargetOf(hdc);
    if (!t)
        return TRUE;
    const std::vector<QPoint> mapped = MapPoints(t, points, static_cast<int>(total));
    std::vector<QPointF> fillPoints(mapped.begin(), mapped.end());
    const BrushData* brush = BrushOf(t);
    if (brush && brush->style != BS_NULL) {
        // The polygons are filled in one go, so the DC's fill mode decides what happens where they
        // overlap.
        const Spans spans = PolygonSpans(fillPoints, sizes, t.dc->state.polyFillMode, t.clip.boundingRect());
        FillSpans(t, spans, PaintOf(t, brush), t.dc->state.rop2);
    }
    const PenPaint pen = PenOf(t);
    std::size_t at = 0;
    for (int n : sizes) {
        // Cuts this polygon's points out of the flat list. Outlines are closed separately, so no
        // line joins one polygon to the next.
        StrokePath(t, pen, std::vector<QPoint>(mapped.begin() + static_cast<std::ptrdiff_t>(at),
                                               mapped.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(n))),
                   true);
        at += static_cast<std::size_t>(n);
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    // The single count serves as a one-element array; PolyPolygon rejects null points and counts
    // below 2.
    return PolyPolygon(hdc, points, &count, 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    if (!LookupDc(hdc))
        return FALSE;
    Target t = TargetOf(hdc);
    if (!t)
        return TRUE;
    const QRect box = MapRect(t, left, top, right, bottom);
    if (box.isEmpty())
        return TRUE;
    const PenPaint pen = PenOf(t);
    const int rop2 = t.dc->state.rop2;
    const BrushPaint paint = PaintOf(t, BrushOf(t));
    if (pen.Null()) {
        // Without a pen the filled area is one pixel smaller each way.
        FillBrushRect(t, box.adjusted(0, 0, -1, -1), paint, rop2);
        return TRUE;
    }
    QRect outer = box;
    // Width 3 grows the box by 1 on each side; width 4 by 2 at left and top and by 1 at right and
    // bottom. An inside-frame pen keeps the box as given.
    if (pen.Wide() && pen.style != PS_INSIDEFRAME) {
        // A wide pen is centred on the outline.
        outer = box.adjusted(-(pen.width / 2), -(pen.width / 2), (pen.width - 1) / 2, (pen.width - 1) / 2);
    }
    // The interior excludes the outline, so the brush's raster op does not touch pixels that the
    // pen will combine again. It is empty when the pen takes up the whole box.
    const QRect inner = outer.adjusted(pen.width, pen.width, -pen.width, -pen.width);
    if (!inner.isEmpty())
        FillBrushRect(t, inner, paint, rop2);
    if (!pen.Wide()) {
        const std::vector<QPoint> frame{box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
        // A closed path round a box one pixel thick would run there and back over the same pixels,
        // and an inverting raster op would undo itself. Spans visit them once.
        if (box.width() == 1 || box.height() == 1)
            FillSpansColor(t, RectSpans(box, t.clip.boundingRect()), pen.color, pen.rop2);
        else
            StrokePath(t, pen, frame, true);
    } else {
        const QRegion band = FrameBand(outer, pen.width) & t.clip;
        Spans spans;
        for (const QRect& r : band) {
            // The band is already cut to the clip, so each rectangle serves as its own limit.
            const Spans part = RectSpans(r, r);
            spans.insert(spans.end(), part.begin(), part.end());
        }
        FillSpansColor(t, spans, pen.color, pen.rop2);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    if (!LookupDc(hdc))
        return FALSE;
    DrawBoxShape(hdc, left, top, right, bottom, [](const QRectF& r) {
        QPainterPath p;
        p.addEllipse(r);
        return p;
    }, true, true);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (!LookupDc(hdc))
        return FALSE;
    // The arguments are full diameters of the corner ellipse, and their sign is ignored.
    const double rx = std::abs(double(ellipseWidth)) / 2.0, ry = std::abs(double(ellipseHeight)) / 2.0;
    DrawBoxShape(hdc, left, top, right, bottom, [=](const QRectF& r) {
        QPainterPath p;
        // Limiting the radii to half the box stops opposite corners from overlapping. It is done
        // here because the box may differ between fill and outline.
        p.addRoundedRect(r, std::min(rx, r.width() / 2), std::min(ry, r.height() / 2));
        return p;
    }, true, true);
    return TRUE;
}

namespace {

BOOL ArcShape(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, bool pie)
{
    Target t = TargetOf(hdc);
    // Tested before the target as a whole, to tell an invalid DC, which fails, from one with
    // nothing to draw on, which succeeds.
    if (!t.dc)
        return FALSE;
    if (!t)
        return TRUE;
    const QPoint offset = t.Map(0, 0);
    DrawBoxShape(hdc, left, top, right, bottom, [=](const QRectF& r) {
        double start, sweep;
        ArcAngles(r, xs, ys, xe, ye, offset, &start, &sweep);
        QPainterPath p;
        if (pie) {
            // arcTo joins the centre to the start of the arc with a line, and closing the subpath
            // adds the second radius.
            p.moveTo(r.center());
            p.arcTo(r, start, sweep);
            p.closeSubpath();
        } else {
            // Without this move, arcTo would add a line from the path's initial position to the
            // start of the arc.
            p.arcMoveTo(r, start);
            p.arcTo(r, start, sweep);
        }
        return p;
    }, pie, true);
    return TRUE;
}

} // namespace

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return ArcShape(hdc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, true);
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return ArcShape(hdc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, false);
}

namespace {

// The brush FillRect and FrameRect paint with: an object, or a system
// colour index + 1.
std::optional<BrushData> ResolveBrush(HBRUSH brush)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small values are colour indexes, not objects: 6 means GetSysColor(5). The offset keeps index
    // 0 distinct from a null handle. Values past the colour count are refused without an object
    // lookup.
    if (value > 0 && value <= 64) {
        if (value > PD_COLOR_COUNT)
            return std::nullopt;
        BrushData b;
        b.color = GetSysColor(static_cast<int>(value) - 1);
        return b;
    }
    if (const auto* b = LookupAs<BrushData>(brush))
        return *b;
    return std::nullopt;
}

} // namespace

// Copies the brush whatever raster op the DC has set. An empty or inverted rectangle paints
// nothing but still returns 1.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    const auto b = ResolveBrush(brush);
    if (!rect || !b || !LookupDc(hdc))
        return 0;
    Target t = TargetOf(hdc);
    if (t && rect->right > rect->left && rect->bottom > rect->top)
        FillBrushRect(t, MapRect(t, rect->left, rect->top, rect->right, rect->bottom), PaintOf(t, &*b), R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    const auto b = ResolveBrush(brush);
    if (!rect || !b || !LookupDc(hdc))
        return 0;
    Target t = TargetOf(hdc);
    if (!t || rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    // The frame is one image pixel thick and is painted with the brush; the DC's pen plays no
    // part.
    const QRegion band = FrameBand(MapRect(t, rect->left, rect->top, rect->right, rect->bottom), 1);
    FillArea(t, band, PaintOf(t, &*b), R2_COPYPEN);
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect)
{
    Target t = TargetOf(hdc);
    if (!t || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // Complementing flips the alpha bits too, so they are set again: 0xFF102030 becomes
    // 0xFFEFDFCF. Repeating the call restores opaque pixels.
    ForRect(t, MapRect(t, rect->left, rect->top, rect->right, rect->bottom),
            [](int, int, QRgb& px) { px = ~px | 0xFF000000u; });
}

// Works by inversion, so a second call with the same rectangle, origin and clip removes the frame
// from opaque pixels.
void DrawFocusRect(HDC hdc, const RECT* rect)
{
    Target t = TargetOf(hdc);
    if (!t || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    const QRect box = MapRect(t, rect->left, rect->top, rect->right, rect->bottom);
    // Every other pixel of the frame, counted in device coordinates so that
    // the dots line up wherever the DC's origin lies.
    const QPoint dev = t.deviceToImage;
    const QRegion band = FrameBand(box, 1) & t.clip;
    for (const QRect& r : band)
        ForRect(t, r, [&](int x, int y, QRgb& px) {
            // Subtracting the offset turns image into device coordinates. With an offset of (3,0),
            // image pixel (5,0) has the sum 2 and is inverted. Comparing with 0 also works for
            // negative sums, whose odd remainder is -1.
            if (((x - dev.x()) + (y - dev.y())) % 2 == 0)
                px = ~px | 0xFF000000u;
        });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    Target t = TargetOf(hdc);
    if (!t)
        return CLR_INVALID;
    const QPoint p = t.Map(x, y);
    if (!t.clip.contains(p))
        return CLR_INVALID;
    const QRgb c = ForSurface(PixelOf(color), t.mono);
    reinterpret_cast<QRgb*>(t.image->scanLine(p.y()))[p.x()] = c;
    t.Touch(QRect(p, QSize(1, 1)));
    // Returns the colour actually stored, which can differ from the one asked for on a monochrome
    // target.
    return ColorOf(c);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    Target t = TargetOf(hdc);
    if (!t)
        return CLR_INVALID;
    const QPoint p = t.Map(x, y);
    // Reading obeys the clip just as SetPixel does: a pixel outside it gives CLR_INVALID.
    if (!t.clip.contains(p))
        return CLR_INVALID;
    return ColorOf(t.image->pixel(p));
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    const BYTE code = Rop3Code(rop);
    // There is no source bitmap here, so an operation that needs one fails before drawing.
    if (!LookupDc(hdc) || RopUsesSource(code))
        return FALSE;
    Target t = TargetOf(hdc);
    if (!t)
        return TRUE;
    // Negative sizes are allowed, as MapRect sorts the corners: x = 10 with width -4 covers
    // logical columns 6 to 9.
    const QRect area = MapRect(t, x, y, BoundedSum(x, width), BoundedSum(y, height));
    const BrushPaint paint = PaintOf(t, BrushOf(t));
    const bool usesPattern = RopUsesPattern(code);
    // A null brush stops only operations that use the pattern; those working on the destination
    // alone go ahead.
    if (usesPattern && paint.Null())
        return TRUE;
    for (const Span& s : RectSpans(area, t.clip.boundingRect()))
        ForSpan(t, s.y, s.x0, s.x1, [&](int px, QRgb& d) {
            QRgb p = 0;
            if (usesPattern) {
                // Pixels for which the brush gives no colour keep their old value.
                auto c = paint.At(px, s.y);
                if (!c)
                    return;
                p = *c;
            }
            // The 0 stands in for the source, which the earlier check has ruled out. Converting
            // after the operation fits the combined result to the target, not just the brush
            // colour.
            d = ForSurface(Rop3(code, p, 0, d), t.mono);
        });
    return TRUE;
}
