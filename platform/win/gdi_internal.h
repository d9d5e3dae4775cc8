// The graphics device interface as the rest of the platform layer sees it:
// device contexts over Qt images, icon and cursor records, the images behind
// bitmaps, and Qt forms of fonts and regions. Not for the program above the
// platform.
//
// Pixels: every surface a DC draws on is a QImage of format
// QImage::Format_RGB32 (0xffRRGGBB). Colour bitmaps hold such images;
// monochrome bitmaps hold them too, with only black and white pixels.
#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/win/gdi_types.h"

// ---- DCs over windows
//
// A surface DC draws on `image` (owned by the caller, Format_RGB32, kept
// alive and unresized until the DC is released). Logical (0,0) with default
// origins is `origin` in the image: the client area's top-left for a client
// DC, the window's top-left for a window (non-client) DC. Drawing is limited
// to `clip` (image coordinates; typically the update region or the visible
// client rectangle) and to the image.
struct PdSurfaceDCInfo {
    QImage* image = nullptr;
    QPoint origin;
    QRegion clip;
    HWND window = nullptr; // answered by PdWindowFromDC
    // Called on release with the bounding rectangle (image coordinates) of
    // the pixels drawn, when any were, so the widget can show them.
    std::function<void(const QRect&)> changed;
};

// Opens a DC over a window's image (BeginPaint, GetDC, GetWindowDC).
HDC PdCreateSurfaceDC(const PdSurfaceDCInfo& info);
// Releases it (EndPaint, ReleaseDC): reports the changed area and frees the
// DC. Objects selected into it stay with their owners. FALSE for a DC that
// is not a surface DC.
BOOL PdReleaseSurfaceDC(HDC hdc);
// The window a surface DC belongs to, or null.
HWND PdWindowFromDC(HDC hdc);
// Changes a surface DC's clip (image coordinates), e.g. to the update region
// before WM_ERASEBKGND and WM_PAINT share one DC.
void PdSetSurfaceDCClip(HDC hdc, const QRegion& clip);
// Whether `hdc` names a live DC of any kind.
bool PdIsDC(HDC hdc);

// ---- Bitmaps
//
// A bitmap from an image (converted to Format_RGB32; for a monochrome
// bitmap, pixels other than white become black).
HBITMAP PdCreateBitmapFromImage(const QImage& image, bool monochrome = false);
// The image behind a bitmap, or null for an unknown handle. Drawing into it
// directly is allowed while it is not selected into a DC.
QImage* PdBitmapImage(HBITMAP bitmap);
bool PdBitmapIsMonochrome(HBITMAP bitmap);
QPixmap PdBitmapPixmap(HBITMAP bitmap);

// Device-independent bitmaps from outside bytes are decoded by the one DIB
// pixel decoder in iconfile.h; the Pd...Checked entry points of gdi_bitmap.h
// turn them into bitmaps or draw them.

// ---- Icons and cursors
//
// One record serves icons and cursors. `image` is the XOR image and `mask`
// the AND mask (both Format_RGB32, same size; mask pixels black or white).
struct PdIconImages {
    QImage image;
    QImage mask;
    QPoint hotSpot; // cursors; the centre for icons
};

HICON PdCreateIconFromImages(const QImage& image, const QImage& mask, QPoint hotSpot);
// An icon from an image with alpha: pixels with alpha < 128 are transparent.
HICON PdCreateIconFromArgb(const QImage& argb, QPoint hotSpot);
HCURSOR PdCreateCursorFromImages(const QImage& image, const QImage& mask, QPoint hotSpot);
HCURSOR PdCreateCursorFromArgb(const QImage& argb, QPoint hotSpot);
// The record's images, or null for an unknown handle.
const PdIconImages* PdGetIconImages(HICON icon);
const PdIconImages* PdGetIconImages(HCURSOR cursor);
// The icon as an image with alpha, for Qt (window icons, QCursor): pixels
// the mask keeps are transparent, pixels it inverts are drawn black.
QImage PdIconToArgb(HICON icon);
QImage PdIconToArgb(HCURSOR cursor);
// Draws a cursor record with its mask at (x,y) (its top-left), for drag images.
BOOL PdDrawCursor(HDC hdc, int x, int y, HCURSOR cursor);
// Cursors are made and freed through these (CreateCursor, DestroyCursor).
BOOL PdDestroyCursorRecord(HCURSOR cursor);
HCURSOR PdCopyCursorRecord(HCURSOR cursor);

// ---- Fonts and regions
//
// The Qt font a LOGFONT maps to (faces mapped, pixel sizes, no escapement)
// and back (for ChooseFont and WM_GETFONT answers).
QFont PdQFontFromLogFont(const LOGFONT& logFont);
LOGFONT PdLogFontFromQFont(const QFont& font);
// The Qt font behind a font handle (WM_SETFONT on a control); the system
// font for an unknown handle.
QFont PdFontOf(HFONT font);
// Makes a font handle for a Qt font.
HFONT PdCreateFontFromQFont(const QFont& font);
// The region behind a handle (empty for an unknown one), and a new region.
QRegion PdRegionOf(HRGN rgn);
HRGN PdCreateRegion(const QRegion& region);
void PdSetRegion(HRGN rgn, const QRegion& region);

// ---- Text
// ANSI (code page 1252) bytes as Unicode and back (unmappable as "?").
QString PdAnsiToQString(const char* text, int count);
std::string PdQStringToAnsi(const QString& text);
