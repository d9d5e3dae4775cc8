// Icons: a colour (XOR) image with an AND mask. Drawing ANDs the mask into
// the destination, then XORs the image, so where the mask is 1 and the
// image black the background stays as it was, and where the mask is 1 and
// the image white the background is inverted.
#pragma once

#include "platform/win/gdi_types.h"

// An icon from device-dependent bits (rows top-down, padded to 16 bits):
// the AND mask is monochrome; the XOR image has planes * bitsPerPixel of
// 1 (monochrome), 4 (the 16 standard VGA colours, high nibble first), 24 or
// 32. `andBits` and `xorBits` must hold the rows their formats need.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPerPixel,
                 const void* andBits, const void* xorBits);
// Draws the icon with its top-left corner at (x,y), at its own size.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
// An independent copy of the icon (to be destroyed by its holder).
HICON CopyIcon(HINSTANCE instance, HICON icon);
HICON CopyIcon(HICON icon);
