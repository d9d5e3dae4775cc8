// A colour memory canvas pre-filled with a marker colour, for pixel tests.
#pragma once

#include "platform/win/gdi.h"

#include <string>

inline constexpr COLORREF kMarker = 0x00123456;

// Owns a DC and a 32-bit bitmap, which stays selected into the DC for the object's whole life.
class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF fill = kMarker)
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateBitmap(width, height, 1, 32, nullptr)), w_(width),
          h_(height)
    {
        old_ = SelectObject(dc_, bitmap_);
        // CreateBitmap was given no pixels, so the contents are undefined until this fill.
        Fill(fill);
    }
    ~TestCanvas()
    {
        // GDI does not delete a bitmap that is still selected, so the old one goes back first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would free the same handles a second time.
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    void Fill(COLORREF colour)
    {
        const RECT r{0, 0, w_, h_};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // The mask drops the top byte. It also turns CLR_INVALID, GetPixel's answer for a point
    // outside the bitmap, into white, so callers must keep to the canvas.
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y) & 0x00FFFFFF; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Every pixel of the rectangle [x0, x1) x [y0, y1) has the colour.
    bool All(int x0, int y0, int x1, int y1, COLORREF colour) const
    {
        // An empty rectangle gives true.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != colour)
                    return false;
        return true;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HBITMAP old_ = nullptr;
    int w_;
    int h_;
};
