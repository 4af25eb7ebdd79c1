/*
 * Checks the handle-based memory calls: allocating, nested locking, resizing, and the answers for
 * empty blocks and bad handles. Content is reached through the pointer GlobalLock returns, and
 * each lock raises a count that GlobalUnlock lowers. The last test covers the owner and lock guard
 * that pair these calls by scope.
 */
#include "win/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, AllocLockUnlockFree) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 64u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[63], 0);
  EXPECT_EQ(GlobalLock(h), p);      // nested lock, same block
  EXPECT_TRUE(GlobalUnlock(h));     // still locked once
  EXPECT_FALSE(GlobalUnlock(h));    // count back to 0
  EXPECT_FALSE(GlobalUnlock(h));    // not locked at all
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ReallocKeepsContentAndZeroesTail) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  // The handle stays the same, but the block may move while unlocked, so the address has to be
  // fetched again with GlobalLock.
  ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), h);
  auto* p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  // A locked block does not move: growing fails, shrinking stays in place.
  EXPECT_EQ(GlobalReAlloc(h, 2 << 20, 0), nullptr);
  EXPECT_EQ(GlobalSize(h), 1u << 20);
  // The lock taken before the memcmp is still held here. The GlobalLock below adds a second one,
  // hence two unlocks before the free.
  EXPECT_EQ(GlobalReAlloc(h, 2, 0), h);
  EXPECT_EQ(GlobalLock(h), p);
  GlobalUnlock(h);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(GlobalMemory, EmptyBlocksAndBadHandles) {
  HGLOBAL h = GlobalAlloc(GHND, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  GlobalFree(h);

  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0u);
  EXPECT_EQ(GlobalReAlloc(nullptr, 8, 0), nullptr);
  int notAHandle[16] = {};
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(notAHandle)), nullptr);
  // GlobalFree returns null on success and hands the handle back on failure.
  EXPECT_EQ(GlobalFree(reinterpret_cast<HGLOBAL>(notAHandle)),
            reinterpret_cast<HGLOBAL>(notAHandle));
}

TEST(GlobalMemory, OwnersFreeAndRelease) {
  win::GlobalHandle owner(GlobalAlloc(GHND, 16));
  {
    win::GlobalLockGuard lock(owner.get());
    ASSERT_TRUE(lock);
    lock.as<char>()[0] = 'x';
  }
  EXPECT_FALSE(GlobalUnlock(owner.get()));  // the guard unlocked it
  HGLOBAL kept = owner.release();
  EXPECT_FALSE(owner);
  EXPECT_EQ(GlobalSize(kept), 16u);
  // After release the owner no longer holds the block, so the test frees it itself.
  GlobalFree(kept);
}

}  // namespace
