// Where the objects of a folder go: automatic placement, arranging in rows,
// snapping to the grid, and the object an arrow key moves the focus to.
#include "objects/cvfolder.h"

#include "core/dtmsgs.h"
#include "objects/kindfactory.h"
#include "platform/win/user.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

struct Cell {
    long long x, y, w, h;
};

// Rectangles are inclusive: cells that share an edge touch.
bool Touches(const Cell& a, const Cell& b)
{
    return b.x + b.w >= a.x && a.x + a.w >= b.x && b.y + b.h >= a.y && a.y + a.h >= b.y;
}

long long FloorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The cells already placed, found by area. Two cells can only touch when
// their spans (taken from the smaller to the larger end, so that negative
// sizes from damaged looks are covered too) share a point, so each cell is
// filed under every bucket its spans cover, and a query looks at the buckets
// of the candidate's spans. Cells spanning too many buckets are checked
// every time instead.
class CellIndex {
public:
    void Add(const Cell& c)
    {
        all_.push_back(c);
        const Span s = SpanOf(c);
        if (s.Buckets() > kMaxBuckets) {
            wide_.push_back(c);
            return;
        }
        for (long long by = s.y0; by <= s.y1; ++by)
            for (long long bx = s.x0; bx <= s.x1; ++bx)
                buckets_[Key(bx, by)].push_back(c);
    }

    // A placed cell that c touches, or null.
    const Cell* FindTouching(const Cell& c) const
    {
        const Span s = SpanOf(c);
        if (s.Buckets() > kMaxBuckets)
            return FirstTouching(all_, c);
        if (const Cell* hit = FirstTouching(wide_, c))
            return hit;
        for (long long by = s.y0; by <= s.y1; ++by)
            for (long long bx = s.x0; bx <= s.x1; ++bx)
                if (auto it = buckets_.find(Key(bx, by)); it != buckets_.end())
                    if (const Cell* hit = FirstTouching(it->second, c))
                        return hit;
        return nullptr;
    }

private:
    static constexpr long long kBucket = 128;
    static constexpr long long kMaxBuckets = 256;

    struct Span {
        long long x0, x1, y0, y1;
        long long Buckets() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    };
    static Span SpanOf(const Cell& c)
    {
        return Span{FloorDiv(std::min(c.x, c.x + c.w), kBucket), FloorDiv(std::max(c.x, c.x + c.w), kBucket),
                    FloorDiv(std::min(c.y, c.y + c.h), kBucket), FloorDiv(std::max(c.y, c.y + c.h), kBucket)};
    }
    static long long Key(long long bx, long long by) { return bx * 0x100000000LL + by; }
    static const Cell* FirstTouching(const std::vector<Cell>& cells, const Cell& c)
    {
        for (const Cell& e : cells)
            if (Touches(e, c))
                return &e;
        return nullptr;
    }

    std::unordered_map<long long, std::vector<Cell>> buckets_;
    std::vector<Cell> wide_;
    std::vector<Cell> all_;
};

// Steps the candidate c until it no longer touches cell e. Each step is the
// one of the placement rule; runs of steps that cannot end the touch are
// taken at once, so that large cells and a fine pitch stay cheap.
void StepPastCell(Cell& c, const Cell& e, POINT p, long long sx, long long sy, long long right)
{
    while (Touches(e, c)) {
        if (right != 0) {
            // row filling: moving right ends the touch once c.x > e.x + e.w
            const long long toClear = FloorDiv(e.x + e.w - c.x, sx) + 1;
            const long long toWrap = std::max(FloorDiv(right - c.w - c.x, sx) + 1, 1LL);
            if (toClear < toWrap) {
                c.x += toClear * sx;
            } else {
                c.x = 2;
                c.y += sy;
            }
            continue;
        }
        // diagonal filling: moves go left and down until the start column
        const long long moves = c.x > p.x ? (c.x - p.x + sx - 1) / sx : 0;
        const long long toClear = std::min(FloorDiv(c.x + c.w - e.x, sx) + 1, FloorDiv(e.y + e.h - c.y, sy) + 1);
        if (toClear <= moves) {
            c.x -= toClear * sx;
            c.y += toClear * sy;
            continue;
        }
        c.x -= moves * sx;
        c.y += moves * sy;
        // head of the next anti-diagonal
        c.x = ((c.y - p.y) / sy + 1) * sx + p.x;
        c.y = p.y;
    }
}

// The placement rule: the candidate walks a fixed path of steps from point
// and ends at the first place that touches no placed cell. (Which touching
// cell is stepped past first does not change the end: every place skipped
// touches the cell being passed.)
POINT FirstFreePlace(const CellIndex& placed, POINT point, POINT size, POINT space, int right)
{
    Cell candidate{point.x, point.y, size.x, size.y};
    while (const Cell* hit = placed.FindTouching(candidate))
        StepPastCell(candidate, *hit, point, space.x, space.y, right);
    return POINT{static_cast<int>(candidate.x), static_cast<int>(candidate.y)};
}

Cell CellOf(const cvFolderDetails& detail)
{
    const POINT box = cvBoxOf(*detail.object);
    return Cell{detail.x, detail.y, box.x, box.y};
}

} // namespace

void cvFolderIcon::FindAvailablePlace(POINT& point, POINT size, int count, int right)
{
    if (right == -1) {
        if (HWND window = AlreadyOpenAs(foldernum)) {
            RECT r{};
            GetClientRect(window, &r);
            right = r.right - r.left;
        } else {
            right = lastopensize.x - 2 * GetSystemMetrics(SM_CXFRAME);
        }
    }
    const int limit = std::min(count, GtNumFldrDtls());
    CellIndex placed;
    for (int i = 0; i < limit; ++i)
        if (!contents->GtDetail(i)->object->IsIconRemoved())
            placed.Add(CellOf(*contents->GtDetail(i)));
    point = FirstFreePlace(placed, point, size, space, right);
}

void cvFolderIcon::ArrangeDetails(int width)
{
    CellIndex arranged;
    POINT cursor{2, 2};
    for (int i = 0; i < GtNumFldrDtls(); ++i) {
        cvFolderDetails* detail = contents->GtDetail(i);
        if (detail->object->IsIconRemoved())
            continue;
        const POINT box = cvBoxOf(*detail->object);
        // the entries arranged so far, as FindAvailablePlace(cursor, box, i, width) sees them
        cursor = FirstFreePlace(arranged, cursor, box, space, width);
        detail->x = static_cast<std::int16_t>(cursor.x);
        detail->y = static_cast<std::int16_t>(cursor.y);
        arranged.Add(CellOf(*detail));
        if (cursor.x + space.x + box.x > width)
            cursor = POINT{2, cursor.y + space.y};
        else
            cursor.x += space.x;
    }
    // objects removed from view kept their places
    ReSortDetails();
}

void cvFolderIcon::StraightenDetails()
{
    CellIndex straightened;
    for (int i = 0; i < GtNumFldrDtls(); ++i) {
        cvFolderDetails* detail = contents->GtDetail(i);
        if (detail->object->IsIconRemoved())
            continue;
        POINT snapped{((space.x / 2 + detail->x - 2) / space.x) * space.x + 2,
                      ((space.y / 2 + detail->y - 2) / space.y) * space.y + 2};
        // clashes with the entries straightened so far, as
        // FindAvailablePlace(snapped, box, i, 0) resolves them
        snapped = FirstFreePlace(straightened, snapped, cvBoxOf(*detail->object), space, 0);
        detail->x = static_cast<std::int16_t>(snapped.x);
        detail->y = static_cast<std::int16_t>(snapped.y);
        straightened.Add(CellOf(*detail));
    }
    ReSortDetails();
}

void cvFolderIcon::ReSortDetails()
{
    if (contents)
        contents->SortByPlace();
}

std::int32_t cvFolderIcon::NearestActiveIcon(UINT direction, std::int32_t currentId) const
{
    const int count = GtNumFldrDtls();
    if (currentId == 0) {
        for (int i = 0; i < count; ++i)
            if (!contents->GtDetail(i)->object->IsIconHidden())
                return contents->GtDetail(i)->object->GtDetailId();
        return 0;
    }

    auto centreOf = [](const cvFolderDetails& d) {
        const POINT box = cvBoxOf(*d.object);
        return POINT{d.x + box.x / 2, d.y + box.y / 2};
    };
    POINT ref{static_cast<std::int16_t>(scrollx), static_cast<std::int16_t>(scrolly)};
    for (int i = 0; i < count; ++i) {
        const cvFolderDetails& d = *contents->GtDetail(i);
        if (d.object->GtDetailId() == currentId) {
            ref = centreOf(d);
            break;
        }
    }

    long best = 20000;
    std::int32_t found = 0;
    for (int i = 0; i < count; ++i) {
        const cvFolderDetails& d = *contents->GtDetail(i);
        if (d.object->GtDetailId() == currentId || d.object->IsIconHidden())
            continue;
        const POINT c = centreOf(d);
        const long dx = std::labs(static_cast<long>(c.x) - ref.x);
        const long dy = std::labs(static_cast<long>(c.y) - ref.y);
        long score = -1;
        switch (direction) {
        case CM_KEYUP:
        case CM_KEYSHIFTUP:
            if (c.y < ref.y && dx < dy)
                score = 2 * dy + dx * (c.x <= ref.x ? 3 : 4);
            break;
        case CM_KEYDOWN:
        case CM_KEYSHIFTDOWN:
            if (c.y > ref.y && dx < dy)
                score = 2 * dy + dx * (c.x >= ref.x ? 3 : 4);
            break;
        case CM_KEYLEFT:
        case CM_KEYSHIFTLEFT:
            if (c.x < ref.x && dy < dx)
                score = 2 * dx + dy * (c.y <= ref.y ? 3 : 4);
            break;
        case CM_KEYRIGHT:
        case CM_KEYSHIFTRIGHT:
            if (c.x > ref.x && dy < dx)
                score = 2 * dx + dy * (c.y >= ref.y ? 3 : 4);
            break;
        default:
            break;
        }
        if (score >= 0 && score < best) {
            best = score;
            found = d.object->GtDetailId();
        }
    }
    return found;
}
