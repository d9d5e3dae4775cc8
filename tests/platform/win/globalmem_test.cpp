/*
 * Checks the handle-based memory calls: lock counts, resizing, discarding, and what bad handles
 * give back. Content is reached by locking a handle to get a pointer, and locks decide whether a
 * block may move when it is resized. Handles stay the same through a successful resize, while
 * pointers must be fetched again.
 */
#include "platform/win/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GlobalMemory, LockCountsAndZeroFill)
{
    // GHND stands for moveable and zero-filled, which is why the block counts locks and reads as
    // zeros.
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);
    // The result tells whether locks remain: the count goes 2, 1 (true), 0 (false). A further
    // unlock also gives false.
    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    EXPECT_FALSE(GlobalUnlock(h)); // now unlocked
    EXPECT_FALSE(GlobalUnlock(h)); // not locked at all
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContent)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abc", 4);
    GlobalUnlock(h);
    // The handle survives growth from 4 to 1000 bytes. The old bytes are kept and GMEM_ZEROINIT
    // clears the added ones.
    ASSERT_EQ(GlobalReAlloc(h, 1000, GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 1000u);
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_STREQ(p, "abc");
    EXPECT_EQ(p[999], 0);

    // Locked, it may not move unless the caller allows it.
    EXPECT_EQ(GlobalReAlloc(h, 100000, 0), nullptr);
    // A refused resize leaves the block and its size as they were.
    EXPECT_EQ(GlobalSize(h), 1000u);
    EXPECT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE), h);
    // The block was still locked from before, so this is the second lock and two unlocks follow.
    // The pointer p is not used again, since the block may have moved.
    EXPECT_STREQ(static_cast<char*>(GlobalLock(h)), "abc");
    GlobalUnlock(h);
    GlobalUnlock(h);

    // Size 0 on an unlocked moveable block drops the memory but keeps the handle, which can be
    // given memory again later.
    ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h); // discarded
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDED, 0u);
    ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(static_cast<char*>(GlobalLock(h))[7], 0);
    GlobalUnlock(h);

    // With GMEM_MODIFY the call changes flags only, so the size 0 is ignored and the block keeps
    // its 8 bytes.
    ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDABLE, 0u);
    EXPECT_EQ(GlobalSize(h), 8u);
    GlobalFree(h);
}

TEST(GlobalMemory, BadHandlesAndFailuresGiveZero)
{
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u); // fixed blocks count no locks
    EXPECT_EQ(GlobalFree(h), nullptr);
    // The freed handle is dead now, also after later allocations.
    HGLOBAL later = GlobalAlloc(GMEM_FIXED, 8);
    EXPECT_NE(later, h);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalReAlloc(h, 4, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    // The address of a local variable belongs to no block, so no handle is found for it.
    EXPECT_EQ(GlobalHandle(&h), nullptr);
    EXPECT_EQ(GlobalFree(later), nullptr);
}
