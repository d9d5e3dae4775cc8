// Bitmaps, block transfers and device-independent bitmaps.
//
// A device-dependent bitmap is monochrome (1 bit per pixel; 0 = black,
// 1 = white) or colour (the display's format, reported as 24 bits per
// pixel in one plane). Transfers between them follow Windows' rules:
//  - monochrome to colour: 0 bits take the destination DC's text colour,
//    1 bits its background colour;
//  - colour to monochrome: pixels equal to the source DC's background colour
//    become 1 (white), all others 0 (black).
// Raster operations are the 256 ternary ones over pattern (the selected
// brush), source and destination, applied bit by bit to each pixel.
#pragma once

#include <cstddef>

#include "platform/win/gdi_types.h"

// A bitmap of planes * bitsPerPixel bits per pixel: 1 (monochrome), 24 or
// 32 (colour), optionally filled from `bits` in Windows' device-dependent
// layout: rows top to bottom, each padded to a 16-bit word; 24-bit pixels
// as blue, green, red bytes; 32-bit as blue, green, red, unused.
// `bits` must hold height * GetBitmapRowBytes(width, bitsPerPixel) bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// A bitmap like the one selected into `hdc`: monochrome for a fresh memory
// DC, colour for a window DC or a DC holding a colour bitmap. Initially black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
// The bytes per row of a device-dependent bitmap (rounded up to 16 bits).
int GetBitmapRowBytes(int width, int bitsPerPixel);
// Copies the bitmap's bits in the layout of CreateBitmap, at most `size`
// bytes; returns the bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
// Replaces the bitmap's bits from `size` bytes; returns the bytes used.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
DWORD SetBitmapDimension(HBITMAP bitmap, int x, int y);
DWORD GetBitmapDimension(HBITMAP bitmap);

// Transfers a block from the source DC (null for pattern-only ROPs).
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// As BitBlt, scaling the source block to the destination block; a negative
// width or height on one side mirrors. When shrinking, rows and columns
// that fall together combine per the stretch mode: BLACKONWHITE by AND
// (black wins), WHITEONBLACK by OR (white wins), COLORONCOLOR drops them.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);

// ---- Device-independent bitmaps
//
// A DIB is a header (BITMAPINFOHEADER, 40 bytes or longer, or
// BITMAPCOREHEADER, 12 bytes), then a colour table (RGBQUAD or RGBTRIPLE;
// with DIB_PAL_COLORS 16-bit indexes into the system palette), then bits
// with rows padded to 32 bits, bottom-up unless the height is negative.
// Bit counts 1, 4, 8, 16 (5-5-5), 24, 32; compression BI_RGB (compressed
// DIBs are refused). Sides up to 4096 pixels. Headers with impossible
// sizes, counts or dimensions are rejected; pixel indexes past the colour
// table are black.
//
// The Windows entry points below trust `bits` and `info` to be as long as
// the header says, as Windows does. Bytes from outside (files, resources)
// go through the Pd...Checked forms, which take the buffers' sizes and fail
// cleanly when anything would lie outside them.

// The bytes a DIB's bits need (rows padded to 32 bits), or 0 when the header
// is invalid.
std::size_t PdDibBitsSize(const BITMAPINFOHEADER* header);
// The bytes of header plus colour table a DIB header announces, or 0 when invalid.
std::size_t PdDibInfoSize(const void* info, std::size_t available, UINT usage);

// A device-dependent (display-format) bitmap from a DIB. With CBM_INIT the
// bits are set from `bits` as described by `info`; `header` gives the size.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
HBITMAP PdCreateDIBitmapChecked(HDC hdc, const void* info, std::size_t infoSize, const void* bits,
                                std::size_t bitsSize, UINT usage);
// Sets rows start..start+lines-1 (counted from the bottom of the DIB) of
// the bitmap; returns the rows set, 0 on failure.
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
int PdSetDIBitsChecked(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                       std::size_t bitsSize, const void* info, std::size_t infoSize, UINT usage);
// Reads rows of the bitmap as a DIB in the format `info` describes
// (biBitCount 1, 4, 8, 24 or 32; BI_RGB), filling its colour table. With
// `bits` null only fills in the header (biSizeImage) and colours.
// Returns the rows copied.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// Draws DIB rows start..start+lines-1 at (x,y) without scaling.
int SetDIBitsToDevice(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc,
                      UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int PdStretchDIBitsChecked(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc,
                           int srcWidth, int srcHeight, const void* bits, std::size_t bitsSize,
                           const void* info, std::size_t infoSize, UINT usage, DWORD rop);
