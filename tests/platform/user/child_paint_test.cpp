// Children out of their parent's sight wait with their paint until they
// come into sight, as Windows clips them away; those in sight paint at once.
#include <gtest/gtest.h>

#include "recorder.h"

namespace {

TEST(ChildPaint, OutOfSightChildrenPaintWhenTheyComeIntoSight)
{
    Recorder parentClass("ChildPaintParent");
    Recorder childClass("ChildPaintChild");
    HWND parent = CreateWindow(parentClass.name(), "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    auto child = [&](int x, int y) {
        return CreateWindow(childClass.name(), "", WS_CHILD | WS_VISIBLE, x, y, 40, 40, parent, nullptr, nullptr, nullptr);
    };
    HWND inSight = child(10, 10), partly = child(-20, 10), below = child(10, 900), right = child(900, 10);
    Drain();
    EXPECT_EQ(childClass.count(WM_PAINT, inSight), 1);
    EXPECT_EQ(childClass.count(WM_PAINT, partly), 1);
    EXPECT_EQ(childClass.count(WM_PAINT, below), 0);
    EXPECT_EQ(childClass.count(WM_PAINT, right), 0);

    MoveWindow(below, 60, 60, 40, 40, FALSE);
    Drain();
    EXPECT_EQ(childClass.count(WM_PAINT, below), 1) << "it paints once it is in sight";
    EXPECT_EQ(childClass.count(WM_PAINT, right), 0);
    DestroyWindow(parent);
}

}  // namespace
