// Pens, brushes, fonts and the generic object calls.
//
// Every object handle (HPEN, HBRUSH, HFONT, HBITMAP, HRGN) names one object
// record, so a handle may travel as HGDIOBJ and be cast back. Stock objects
// are never deleted: DeleteObject on them succeeds and does nothing.
#pragma once

#include "platform/win/gdi_types.h"

HGDIOBJ GetStockObject(int index);

// PS_INSIDEFRAME draws wide frames inside the shape's rectangle; styled
// pens (dash, dot) wider than one pixel draw solid, as on Windows.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// A brush repeating the top-left 8x8 pixels of `bitmap` (copied). A
// monochrome pattern draws its 0 bits in the text colour and its 1 bits in
// the background colour of the DC it paints on.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Sets where brush patterns start, in device coordinates.
DWORD SetBrushOrg(HDC hdc, int x, int y);
DWORD GetBrushOrg(HDC hdc);

// Fonts. lfHeight < 0 asks for a character height (ascent + descent less the
// internal leading) of -lfHeight pixels; > 0 for a cell height of lfHeight;
// 0 for the default size. Windows 3.1 faces ("System", "MS Sans Serif",
// "Helv", "Arial", "Times New Roman", "Tms Rmn", "Courier New", "Courier",
// "Symbol", ...) map to the installed faces closest to them.
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                 BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR faceName);

// Selects an object into the DC and returns the one it replaces, or null.
// A bitmap goes only into a memory DC, and into one DC at a time. A region
// is copied as the clip region and the result is the region kind.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HPEN SelectObject(HDC hdc, HPEN pen);
HBRUSH SelectObject(HDC hdc, HBRUSH brush);
HFONT SelectObject(HDC hdc, HFONT font);
HBITMAP SelectObject(HDC hdc, HBITMAP bitmap);
int SelectObject(HDC hdc, HRGN region);

// Frees an object. Fails (FALSE) for a null or unknown handle and for a
// bitmap still selected into a DC. An object still selected otherwise is
// kept alive until it is deselected, so a DC never draws with freed state.
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteObject(HPEN pen);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HFONT font);
BOOL DeleteObject(HBITMAP bitmap);
BOOL DeleteObject(HRGN region);

// Copies the object's record (LOGPEN, LOGBRUSH, LOGFONT, BITMAP) into
// `buffer`, at most `size` bytes; returns the bytes copied, or 0.
int GetObject(HGDIOBJ object, int size, void* buffer);
int GetObject(HPEN pen, int size, void* buffer);
int GetObject(HBRUSH brush, int size, void* buffer);
int GetObject(HFONT font, int size, void* buffer);
int GetObject(HBITMAP bitmap, int size, void* buffer);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_DC, OBJ_MEMDC; 0 if unknown.
DWORD GetObjectType(HGDIOBJ object);
DWORD GetObjectType(HDC hdc);

// The object of a kind selected into the DC (OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP).
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);

// Handle conversions for code that holds an object as HGDIOBJ.
inline HGDIOBJ PdToGdiObj(HPEN h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ PdToGdiObj(HBRUSH h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ PdToGdiObj(HFONT h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ PdToGdiObj(HBITMAP h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ PdToGdiObj(HRGN h) { return reinterpret_cast<HGDIOBJ>(h); }
