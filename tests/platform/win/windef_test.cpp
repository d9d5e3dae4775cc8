/*
 * Checks the packing of words, colours and points: the first argument takes the lowest bits, and a
 * negative coordinate survives.
 */
#include "platform/win/windef.h"
#include <gtest/gtest.h>

TEST(WinDef, PackedValues)
{
    EXPECT_EQ(MAKELONG(0x1234, 0xABCD), 0xABCD1234u);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    POINT p = MAKEPOINT(MAKELPARAM(static_cast<WORD>(-5), 7));
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 7);
}
