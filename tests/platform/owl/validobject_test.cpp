/*
 * Checks that a class reaching ValidObject along two virtual bases has one validity flag, so
 * clearing it through one base shows through the other.
 */
#include "platform/owl/validobject.h"

#include <gtest/gtest.h>

namespace {

struct Left : virtual ValidObject {};
struct Right : virtual ValidObject {};
struct Both : Left, Right {};

TEST(ValidObject, OneFlagSharedThroughEveryBase)
{
    Both b;
    EXPECT_EQ(b.AmIValid(), TRUE);
    static_cast<Right&>(b).InvalidateObject();
    EXPECT_EQ(static_cast<Left&>(b).AmIValid(), FALSE);
    EXPECT_EQ(b.AmIValid(), FALSE);
    Both fresh;
    EXPECT_EQ(fresh.AmIValid(), TRUE);
}

} // namespace
