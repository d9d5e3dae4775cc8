// Small owners of GDI objects for the look painters: each object is
// selected for the owner's lifetime and deleted after it is selected out.
#pragma once

#include "platform/win/gdi.h"

// A solid pen and brush of one colour selected into a device context.
class cvSolidTools {
public:
    cvSolidTools(HDC dc, COLORREF colour, bool withBrush)
        : dc_(dc), pen_(CreatePen(PS_SOLID, 1, colour)), brush_(withBrush ? CreateSolidBrush(colour) : nullptr)
    {
        oldpen_ = SelectObject(dc_, pen_);
        if (brush_)
            oldbrush_ = SelectObject(dc_, brush_);
    }
    ~cvSolidTools()
    {
        SelectObject(dc_, oldpen_);
        DeleteObject(pen_);
        if (brush_) {
            SelectObject(dc_, oldbrush_);
            DeleteObject(brush_);
        }
    }
    cvSolidTools(const cvSolidTools&) = delete;
    cvSolidTools& operator=(const cvSolidTools&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HPEN oldpen_ = nullptr;
    HBRUSH oldbrush_ = nullptr;
};

// A memory device context with a bitmap selected; both freed together.
class cvMemoryCanvas {
public:
    // A bitmap compatible with target, or the given one (not owned).
    cvMemoryCanvas(HDC target, int width, int height)
        : dc_(CreateCompatibleDC(target)), bitmap_(CreateCompatibleBitmap(target, width, height)), owned_(true)
    {
        if (dc_ && bitmap_)
            old_ = SelectObject(dc_, bitmap_);
    }
    cvMemoryCanvas(HDC target, HBITMAP bitmap) : dc_(CreateCompatibleDC(target)), bitmap_(bitmap)
    {
        if (dc_ && bitmap_)
            old_ = SelectObject(dc_, bitmap_);
    }
    ~cvMemoryCanvas()
    {
        if (dc_ && bitmap_)
            SelectObject(dc_, old_);
        if (owned_ && bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    cvMemoryCanvas(const cvMemoryCanvas&) = delete;
    cvMemoryCanvas& operator=(const cvMemoryCanvas&) = delete;

    bool Ok() const { return dc_ && bitmap_; }
    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    bool owned_ = false;
    HBITMAP old_ = nullptr;
};

// The RGB part of a colour value.
inline COLORREF cvRgbOf(COLORREF colour) { return colour & 0x00FFFFFF; }

// Fills [left, right) x [top, bottom) with a colour value's RGB.
inline void cvFillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    const RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(cvRgbOf(colour));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}
