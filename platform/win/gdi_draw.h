// Lines, shapes, rectangle fills and pixels, with Windows' pixel rules:
// no antialiasing; a line leaves out its end point; a shape given by a
// bounding rectangle leaves out the right column and bottom row, so
// Rectangle(0,0,10,10) covers x 0..9 and y 0..9; the outline is drawn with
// the selected pen and the raster mode of SetROP2, the interior with the
// selected brush.
#pragma once

#include "platform/win/gdi_types.h"

// Current position. The DWORD form returns the previous one, x in the low word.
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
DWORD GetCurrentPosition(HDC hdc);
BOOL GetCurrentPositionEx(HDC hdc, POINT* position);
// A line from the current position to (x,y), without (x,y); (x,y) becomes
// the current position.
BOOL LineTo(HDC hdc, int x, int y);
// Connected lines; each segment leaves out its end point, the last too.
BOOL Polyline(HDC hdc, const POINT* points, int count);
// A closed polygon: outline with the pen, interior with the brush in the
// poly-fill mode (ALTERNATE: a point is inside when a ray from it crosses
// the outline an odd number of times; WINDING: a non-zero winding number).
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

// Fills the rectangle (right column and bottom row excluded) with a brush,
// ignoring the pen and the raster mode. The brush may also be a system
// colour index + 1 (COLOR_WINDOW + 1 ...), as Windows allows; those paint
// the system colour (GetSysColor), window or not.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// A one-pixel frame inside the rectangle, with a brush.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Inverts every pixel of the rectangle.
void InvertRect(HDC hdc, const RECT* rect);
// A dotted frame (every other pixel) drawn by exclusive-or inside the
// rectangle, so drawing it twice restores the pixels.
void DrawFocusRect(HDC hdc, const RECT* rect);

// Sets a pixel and returns the colour it got, or -1 (as COLORREF) when clipped.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// The colour of a pixel, or CLR_INVALID outside the clipping region.
COLORREF GetPixel(HDC hdc, int x, int y);

// Paints the rectangle with the selected brush and a pattern raster
// operation (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, ...).
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
