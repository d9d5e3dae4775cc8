/*
 * Turns shapes into horizontal pixel runs, each a row y with columns x0 to x1 - 1, and paints such
 * runs. Polygons are scanned row by row, rectangles are cut to a limit, and other shapes are drawn
 * into a scratch image whose covered pixels are read back. The fill functions write the runs to a
 * target, from a brush or a single colour, combined with the pixels already there by a binary
 * raster operation.
 */
#include <QPainter>

#include <cmath>

#include "platform/win/gdi_records.h"

namespace pdwin {

// For a row y the edges crossing y + 0.5 are sorted by x, and the fill rule keeps or drops each
// piece between neighbouring crossings. A count below 2, or one that runs past the points, ends
// the reading; the polygons before it are still filled.
Spans PolygonSpans(const std::vector<QPointF>& points, const std::vector<int>& counts, int fillMode,
                   const QRect& limit)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double top = 0, bottom = 0;
    bool first = true;
    std::size_t at = 0;
    for (int n : counts) {
        if (n < 2 || at + static_cast<std::size_t>(n) > points.size())
            break;
        for (int i = 0; i < n; ++i) {
            const QPointF a = points[at + static_cast<std::size_t>(i)];
            const QPointF b = points[at + static_cast<std::size_t>((i + 1) % n)];
            if (first) {
                top = bottom = a.y();
                first = false;
            }
            top = std::min({top, a.y(), b.y()});
            bottom = std::max({bottom, a.y(), b.y()});
            // A horizontal edge would make the crossing formula divide by zero.
            if (a.y() == b.y())
                continue;
            if (a.y() < b.y())
                edges.push_back({a.x(), a.y(), b.x(), b.y(), 1});
            else
                edges.push_back({b.x(), b.y(), a.x(), a.y(), -1});
        }
        at += static_cast<std::size_t>(n);
    }
    Spans spans;
    if (edges.empty())
        return spans;
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> cross;
    const int yFirst = static_cast<int>(std::max<double>(std::floor(top), limit.top()));
    const int yLast = static_cast<int>(std::min<double>(std::ceil(bottom), limit.bottom()));
    for (int y = yFirst; y <= yLast; ++y) {
        const double yc = y + 0.5;
        cross.clear();
        for (const Edge& e : edges) {
            // The upper end counts and the lower end does not, so a vertex joining two downward
            // edges gives one crossing, not two.
            if (yc < e.y0 || yc >= e.y1)
                continue;
            cross.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        }
        std::sort(cross.begin(), cross.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
            winding += fillMode == WINDING ? cross[i].dir : 1;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside)
                continue;
            // Pixels whose centre x + 0.5 lies in [a, b).
            const int x0 = static_cast<int>(std::max<double>(std::ceil(cross[i].x - 0.5), limit.left()));
            // Crossings at 2.0 and 5.0 give x0 = 2 and x1 = 5, pixels 2 to 4. Neighbouring pieces
            // round their shared crossing alike, so no pixel comes twice, which matters for
            // R2_XORPEN.
            const int x1 = static_cast<int>(std::min<double>(std::ceil(cross[i + 1].x - 0.5), limit.right() + 1.0));
            if (x1 > x0)
                spans.push_back({y, x0, x1});
        }
    }
    return spans;
}

// The callback draws in the coordinates of bounds, and a pixel it leaves with non-zero alpha
// counts as covered, whatever its colour. The inner block ends the painter before the mask is
// read.
Spans CoveredSpans(const QRect& bounds, const std::function<void(QPainter&)>& paint)
{
    Spans spans;
    if (bounds.isEmpty())
        return spans;
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-bounds.topLeft());
        paint(p);
    }
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            if (!qAlpha(row[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width() && qAlpha(row[x]))
                ++x;
            spans.push_back({y + bounds.top(), start + bounds.left(), x + bounds.left()});
        }
    }
    return spans;
}

void FillSpans(const Target& t, const Spans& spans, const BrushPaint& paint, int rop2)
{
    if (!t || paint.Null())
        return;
    // The solid colour goes on with forSurface set, so it is used as it is and not converted
    // again.
    if (const std::optional<QRgb> solid = paint.Solid()) {
        FillSpansColor(t, spans, *solid, rop2, true);
        return;
    }
    for (const Span& s : spans)
        ForSpan(t, s.y, s.x0, s.x1, [&](int x, QRgb& px) {
            if (auto c = paint.At(x, s.y))
                px = Rop2(rop2, *c, px);
        });
}

void FillSpansColor(const Target& t, const Spans& spans, QRgb color, int rop2, bool forSurface)
{
    if (!t)
        return;
    const QRgb c = forSurface ? color : ForSurface(color, t.mono);
    if (rop2 == R2_COPYPEN) {
        for (const Span& s : spans)
            ForSpan(t, s.y, s.x0, s.x1, [c](int, QRgb& px) { px = c; });
        return;
    }
    for (const Span& s : spans)
        ForSpan(t, s.y, s.x0, s.x1, [&](int, QRgb& px) { px = Rop2(rop2, c, px); });
}

Spans RectSpans(const QRect& area, const QRect& limit)
{
    Spans spans;
    const QRect r = area.intersected(limit);
    if (r.isEmpty())
        return spans;
    spans.reserve(static_cast<std::size_t>(r.height()));
    // QRect::right() is the last column inside, while a span ends one past it.
    for (int y = r.top(); y <= r.bottom(); ++y)
        spans.push_back({y, r.left(), r.right() + 1});
    return spans;
}

} // namespace pdwin
