// Regions: sets of pixels made of rectangles, in device coordinates.
// Results of combining calls are the region kind (NULLREGION,
// SIMPLEREGION, COMPLEXREGION) or ERROR.
#pragma once

#include "platform/win/gdi_types.h"

// The region covers x left..right-1 and y top..bottom-1.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dest = a (op) b; RGN_COPY copies a. dest may be a or b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int op);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* rect);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// Paints the region (logical coordinates of the DC) with a brush.
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
// Inverts the colours of the region's pixels.
BOOL InvertRgn(HDC hdc, HRGN rgn);
