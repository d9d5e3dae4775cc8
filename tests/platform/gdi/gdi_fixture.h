// A memory DC over a colour bitmap, for pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/win/gdi.h"
#include "platform/win/gdi_internal.h"

// Gives pixel tests a surface to draw on and ways to read it back. A canvas selects its own bitmap
// into a memory DC and paints it one colour, so later reads differ from that colour only where a
// test drew. Single reads, the text picture and the ink count all go through GetPixel on that DC.
// The scoped selector restores the earlier object before deleting its own, so it must end before
// the canvas whose DC it holds.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = kWhite, bool mono = false) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = mono ? CreateBitmap(width, height, 1, 1, nullptr) : CreateColorBitmap(width, height);
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while a DC holds it, so the old one goes back in first.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, width_, height_};
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    // The pixels as rows of characters: '.' for `background`, '#' otherwise.
    std::string Picture(COLORREF background = kWhite) const
    {
        // Each row ends in a newline, so a blank 3x2 canvas gives "...\n...\n".
        std::string s;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                s += At(x, y) == background ? '.' : '#';
            s += '\n';
        }
        return s;
    }
    // How many pixels differ from `background`, and their bounding box.
    int Ink(COLORREF background, RECT* box = nullptr) const
    {
        int n = 0;
        // The box starts inside out, so the first differing pixel sets all four edges. With no
        // such pixel it stays {width, height, -1, -1}.
        RECT b{width_, height_, -1, -1};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != background) {
                    ++n;
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    // Right and bottom are exclusive, as in any RECT: one pixel at (2, 3) gives
                    // {2, 3, 3, 4}.
                    b.right = std::max(b.right, x + 1);
                    b.bottom = std::max(b.bottom, y + 1);
                }
        if (box)
            *box = b;
        return n;
    }

private:
    static HBITMAP CreateColorBitmap(int w, int h)
    {
        // A fresh memory DC holds a monochrome bitmap, and a bitmap compatible with it would be
        // monochrome too, so the screen DC sets the colour format.
        HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        HBITMAP b = CreateCompatibleBitmap(screen, w, h);
        DeleteDC(screen);
        return b;
    }

    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HBITMAP old_ = nullptr;
};

// Selects an object for the life of the scope and deletes it after.
template <class H> class Selected {
public:
    Selected(HDC dc, H object) : dc_(dc), object_(object) { old_ = SelectObject(dc, object); }
    ~Selected()
    {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    H object_;
    H old_;
};
