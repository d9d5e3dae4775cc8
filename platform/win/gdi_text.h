// Text output and measurement. Strings are in the Windows ANSI character
// set (code page 1252); a count of -1 means up to the terminating null.
// Text is drawn with the selected font in the text colour; with OPAQUE
// background mode its cell is first filled with the background colour.
// A font's escapement turns the line of text anticlockwise around the
// reference point (900: upwards, 1800: upside down, 2700: downwards).
#pragma once

#include "platform/win/gdi_types.h"

// Draws at (x,y) aligned as SetTextAlign says; with TA_UPDATECP at the
// current position instead, which then moves past the text.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
// As TextOut; `rect` (may be null) is filled with the background colour
// (ETO_OPAQUE) and/or clips the text (ETO_CLIPPED). `dx` (may be null)
// gives the distance from each character cell to the next.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect,
                LPCSTR text, UINT count, const int* dx);
// Draws text with tab stops every `tabs[0]` pixels (or at each listed stop;
// with no stops every 8 average character widths). Returns the extent as
// GetTextExtent does.
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount,
                   const int* tabs, int tabOrigin);

// Formats text in a rectangle (DT_* flags). "&" underlines the character
// after it and "&&" shows one "&", unless DT_NOPREFIX. DT_WORDBREAK breaks
// lines between words where a line would pass the right edge; a word longer
// than a line is left whole. DT_CALCRECT draws nothing and sets the
// rectangle's right (multi-line: the widest line) and bottom to the text's
// extent. Returns the height of the text drawn.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);

// The width (low word) and height (high word) of the text in the selected font.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size);
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int* tabs);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
// Copies the face name of the selected font (at most size-1 characters and
// a null); returns the characters copied.
int GetTextFace(HDC hdc, int size, LPSTR face);
// The advance widths of characters first..last into widths[0..].
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);
