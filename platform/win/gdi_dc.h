// Device contexts: creation, state, coordinates, clipping, capabilities.
//
// The display is a true-colour raster device at 96 dots per inch; mapping
// is MM_TEXT (one logical unit is one pixel, y grows downwards). A logical
// point maps to the device as  point - window origin + viewport origin.
#pragma once

#include "platform/win/gdi_types.h"

// A memory DC like `hdc` (or like the display when null), holding a 1x1
// monochrome bitmap until another bitmap is selected into it.
HDC CreateCompatibleDC(HDC hdc);
// A DC over the whole display (driver "DISPLAY"). Drawing on it reaches no
// window; it answers GetDeviceCaps and measures text.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// An information context: as CreateDC.
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// Frees a DC made by CreateCompatibleDC/CreateDC/CreateIC. Selected objects
// are not deleted; a bitmap selected into it becomes free again.
BOOL DeleteDC(HDC hdc);

// Saves the whole drawing state; returns its level (1, 2, ...) or 0.
int SaveDC(HDC hdc);
// Restores the state saved at `level`, or the latest one if level < 0;
// the states saved after it are dropped.
BOOL RestoreDC(HDC hdc, int level);

int GetDeviceCaps(HDC hdc, int index);

// Mapping: only MM_TEXT is supported; another mode fails with 0.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);

// Origins. The DWORD forms return the previous origin, x in the low word.
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
DWORD GetWindowOrg(HDC hdc);
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy);
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC hdc, POINT* origin);
BOOL GetWindowOrgEx(HDC hdc, POINT* origin);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous);
// Extents: (1,1) in MM_TEXT. The DWORD forms pack x in the low word.
DWORD GetViewportExt(HDC hdc);
DWORD GetWindowExt(HDC hdc);
BOOL GetViewportExtEx(HDC hdc, SIZE* extent);
BOOL GetWindowExtEx(HDC hdc, SIZE* extent);
BOOL LPtoDP(HDC hdc, POINT* points, int count);
BOOL DPtoLP(HDC hdc, POINT* points, int count);

// Clipping, in logical coordinates. Each returns the kind of the resulting
// region (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
// Selects a copy of `rgn` (device coordinates) as the clip region; a null
// region removes the program's clipping.
int SelectClipRgn(HDC hdc, HRGN rgn);
// The bounding rectangle of the visible, clipped area in logical coordinates.
int GetClipBox(HDC hdc, RECT* rect);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// Attributes; each setter returns the previous value.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT flags);
UINT GetTextAlign(HDC hdc);

// The colour the device shows for `color`: the display has every RGB
// colour, so the answer is the colour itself (palette forms reduced to RGB).
COLORREF GetNearestColor(HDC hdc, COLORREF color);
