// The arithmetic of arranging folder windows and aligning icons, apart from
// the windows so it can be checked on its own.
#pragma once

#include "platform/win/windef.h"

#include <vector>

// The place of the k-th cascaded window (k from 0) in an area: each window
// is the area less seven steps, placed k mod 8 steps from its corner.
RECT cvCascadeRect(const RECT& area, int step, int k);

// The places of n tiled windows, column by column from the left. With b the
// smallest whole number whose square is at least n, there are b - 1
// columns when b (b - 1) windows suffice, else b; a column takes b windows
// unless that would leave fewer than b - 1 for each column after it. The
// last column and each column's last row take the remainders.
std::vector<RECT> cvTileRects(const RECT& area, int n);

// Where an icon's box goes when aligned on a line of band: 0 top edge,
// 1 vertical centre, 2 bottom edge, 3 left edge, 4 horizontal centre,
// 5 right edge. The other coordinate is kept; at the bottom and right the
// box ends one pixel inside the band.
POINT cvAlignedPlace(int choice, const RECT& band, const RECT& box);
