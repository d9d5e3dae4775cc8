// Mouse cursors: the standard shapes, cursors from bits or icon images,
// the current cursor, its visibility and position.
#pragma once

#include "platform/win/windef.h"

// Standard cursors for LoadCursor(0, IDC_...).
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const LPCSTR IDC_SIZE = MAKEINTRESOURCE(32640);
inline const LPCSTR IDC_ICON = MAKEINTRESOURCE(32641);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);

// Makes a cursor from monochrome masks as on Windows: andBits and xorBits
// are `height` rows of (width + 15) / 16 * 2 bytes, most significant bit
// leftmost. AND 1/XOR 0 is transparent, AND 0/XOR 0 black, AND 0/XOR 1
// white, AND 1/XOR 1 inverts the screen (shown black here). 0 on bad sizes
// (width or height not in 1..256) or missing bits.
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andBits,
                     const void* xorBits);
// Destroys a cursor made by CreateCursor or from images;
// standard cursors are left alone. FALSE for the current cursor or an
// unknown handle.
BOOL DestroyCursor(HCURSOR cursor);
// Makes cursor the current one (0: none) and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Display counter: the cursor shows while it is >= 0; returns the new count.
int ShowCursor(BOOL show);
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
// Accepted for compatibility: the host pointer is never confined.
BOOL ClipCursor(LPCRECT rect);

// ---- platform extensions ----
// The standard cursor for an IDC_ value (0 if none): LoadCursor(0, id).
// Cursors from images (resource files, icons) are made by GDI's
// PdCreateCursorFromImages/PdCreateCursorFromArgb (gdi_internal.h); every
// HCURSOR is one of GDI's icon records.
HCURSOR PdStandardCursor(LPCSTR id);
