/*
 * Works out places for windows and icon boxes by integer arithmetic alone: each function reads its
 * arguments, keeps no state and touches no window.
 */
#include "windows/wintiling.h"

namespace {

constexpr int cascadeDepth = 8;
constexpr int cascadeShrinkSteps = cascadeDepth - 1;

}  // namespace

RECT cvCascadeRect(const RECT& area, int step, int k)
{
    // With step 20 in an 800 by 600 area each window is 660 by 460; k = 7 starts at offset 140 and
    // ends exactly at the far corner, and k = 8 returns to the first place.
    const int offset = (k % cascadeDepth) * step;
    const int width = (area.right - area.left) - cascadeShrinkSteps * step;
    const int height = (area.bottom - area.top) - cascadeShrinkSteps * step;
    return RECT{area.left + offset, area.top + offset, area.left + offset + width, area.top + offset + height};
}

std::vector<RECT> cvTileRects(const RECT& area, int n)
{
    std::vector<RECT> places;
    if (n <= 0)
        return places;
    int b = 1;
    while (b * b < n)
        ++b;
    const int columns = b * (b - 1) >= n ? b - 1 : b;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const int columnWidth = width / columns;
    int left = n;
    for (int c = 0; c < columns; ++c) {
        const int after = columns - c - 1;
        // For n = 7, b is 3 and there are 3 columns: 7 - 3 >= 2 * 2 gives the first 3 rows, 4 - 3
        // >= 2 fails so the second gets 2, and the last takes the 2 left.
        int rows = left - b >= (b - 1) * after ? b : b - 1;
        if (c == columns - 1 || rows > left)
            rows = left;
        const int x = area.left + c * columnWidth;
        const int w = c == columns - 1 ? width - c * columnWidth : columnWidth;
        const int rowHeight = height / rows;
        for (int r = 0; r < rows; ++r) {
            const int y = area.top + r * rowHeight;
            const int h = r == rows - 1 ? height - r * rowHeight : rowHeight;
            places.push_back(RECT{x, y, x + w, y + h});
        }
        left -= rows;
    }
    return places;
}

POINT cvAlignedPlace(int choice, const RECT& band, const RECT& box)
{
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    POINT to{box.left, box.top};
    switch (choice) {
    case 0: to.y = band.top; break;
    case 1: to.y = band.top + ((band.bottom - band.top) - h) / 2; break;
    case 2: to.y = band.bottom - 1 - h; break;
    case 3: to.x = band.left; break;
    case 4: to.x = band.left + ((band.right - band.left) - w) / 2; break;
    case 5: to.x = band.right - 1 - w; break;
    // An unknown choice leaves the box where it is.
    default: break;
    }
    return to;
}
