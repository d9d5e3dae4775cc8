// Rectangle and point helpers (right and bottom edges are outside).
#pragma once

#include "platform/win/windef.h"

void SetRect(LPRECT r, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT r);
void CopyRect(LPRECT dst, LPCRECT src);
void InflateRect(LPRECT r, int dx, int dy);
void OffsetRect(LPRECT r, int dx, int dy);
// Return FALSE (and an empty dst) when the result is empty.
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL IsRectEmpty(LPCRECT r);
BOOL EqualRect(LPCRECT a, LPCRECT b);
BOOL PtInRect(LPCRECT r, POINT pt);
