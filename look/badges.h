// Badges over a document's face (an extension of ours): its check-out (by
// this desktop's user or by another, told apart), its version number when it
// has more than one, and a mark when another user changed it. They are drawn
// in the caption's colours of the look, in the corner of the box that the
// caption position leaves free.
#pragma once

#include "platform/win/windef.h"

class cvIconInfo;

inline constexpr int cvBadgeNotOut = 0;
inline constexpr int cvBadgeOutMine = 1;
inline constexpr int cvBadgeOutOther = 2;

struct cvBadges {
    int checkout = cvBadgeNotOut;
    int version = 1;
    bool changed = false;
    bool Any() const { return checkout != cvBadgeNotOut || version > 1 || changed; }
};

// Where each badge goes in the face; an empty rectangle for one not shown.
struct cvBadgePlaces {
    RECT checkout{}, version{}, changed{};
};

// dc measures the version's text.
cvBadgePlaces cvPlaceBadges(HDC dc, const cvIconInfo& look, const cvBadges& badges);
void cvDrawBadges(HDC dc, const cvIconInfo& look, int active, const cvBadges& badges);
