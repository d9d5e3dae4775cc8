/*
 * Does arithmetic on RECT values supplied by the caller and keeps no state of its own. A null
 * pointer makes the functions that only write do nothing and the ones with a result return FALSE,
 * except that IsRectEmpty counts null as empty. The combining functions lean on IsRectEmpty to
 * recognise an empty operand or result, and SubtractRect builds on IntersectRect. Results are
 * worked out before dst is written, so dst may be the same rectangle as a source.
 */
#include "platform/win/rect.h"

#include <algorithm>

void SetRect(LPRECT r, int left, int top, int right, int bottom)
{
    if (r)
        *r = RECT{left, top, right, bottom};
}

void SetRectEmpty(LPRECT r) { SetRect(r, 0, 0, 0, 0); }

void CopyRect(LPRECT dst, LPCRECT src)
{
    if (dst && src)
        *dst = *src;
}

void InflateRect(LPRECT r, int dx, int dy)
{
    // A negative dx or dy shrinks. Shrinking too far crosses the edges: 0..10 with dx -6 becomes
    // 6..4, which IsRectEmpty reports as empty.
    if (r)
        *r = RECT{r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
}

void OffsetRect(LPRECT r, int dx, int dy)
{
    if (r)
        *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
}

BOOL IsRectEmpty(LPCRECT r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Rectangles that only touch do not meet: 0..10 and 10..20 give left 10 and right 10, which is
    // empty.
    RECT out{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
             std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&out)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = out;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Empty operands are left out, since the corner of an all-zero rectangle would otherwise
    // stretch the union to the origin.
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    if (IsRectEmpty(a)) {
        *dst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// Only a band cut fully across one side leaves a rectangle; otherwise the
// result is a as it is, as on Windows.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT out = *a;
    RECT cut;
    // With a = (0,0,100,50) and b = (0,0,100,20) the cut spans the full width at the top, so out
    // becomes (0,20,100,50). A band through the middle touches neither edge and changes nothing.
    if (IntersectRect(&cut, a, b)) {
        const bool fullWidth = cut.left == a->left && cut.right == a->right;
        const bool fullHeight = cut.top == a->top && cut.bottom == a->bottom;
        if (fullWidth && fullHeight) {
            SetRectEmpty(dst);
            return FALSE;
        }
        if (fullWidth && cut.top == a->top)
            out.top = cut.bottom;
        else if (fullWidth && cut.bottom == a->bottom)
            out.bottom = cut.top;
        else if (fullHeight && cut.left == a->left)
            out.left = cut.right;
        else if (fullHeight && cut.right == a->right)
            out.right = cut.left;
    }
    *dst = out;
    return !IsRectEmpty(dst);
}

BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(LPCRECT r, POINT pt)
{
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
