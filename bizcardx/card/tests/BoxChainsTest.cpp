// Growable pointer arrays and box chains.
#include <gtest/gtest.h>

#include "LayoutCanvas.h"
#include "bizcardx/Card50.h"
#include "card/layout/BoxChains.h"

namespace {

using cardtest::Box;

struct Chains {
  LayoutPtrArray a{nullptr, 20, 0, 0};
  ~Chains() { Layout_FreeBoxChains(&a); }
  int32_t Add(CardBox b) {
    auto* box = new CardBox(b);
    const int32_t rc = Layout_AddBoxToChains(&a, box, (b.top + b.bottom) / 2);
    if (rc != 0) delete box;  // not taken: still the caller's
    return rc;
  }
  const BoxChain* At(int k) const { return static_cast<const BoxChain*>(a.items[k]); }
};

TEST(PtrArray, InsertBeyondCountZeroesTheGapAndCountsIsInt16) {
  LayoutPtrArray a{nullptr, 2, 0, 0};
  int x = 0, y = 0, z = 0;
  ASSERT_EQ(Layout_PtrArrayAppend(&a, &x), 0);
  ASSERT_EQ(Layout_PtrArrayAppend(&a, &y), 0);
  ASSERT_EQ(Layout_PtrArrayInsert(&a, 5, &z), 0);
  EXPECT_EQ(a.count, 6);
  EXPECT_GE(a.capacity, 6);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(a.items[i], nullptr) << i;
  EXPECT_EQ(a.items[5], &z);
  ASSERT_EQ(Layout_PtrArrayInsert(&a, 0, &z), 0);
  EXPECT_EQ(a.items[0], &z);
  EXPECT_EQ(a.items[1], &x);
  EXPECT_EQ(a.count, 7);
  Layout_PtrArrayRelease(&a);
  // Growth past 32,767 fails and leaves the array as it was.
  LayoutPtrArray big{nullptr, 20, 0, 0};
  ASSERT_EQ(Layout_PtrArrayGrow(&big, 32760), 0);
  EXPECT_EQ(Layout_PtrArrayGrow(&big, 10), kCardNoMemory);
  EXPECT_EQ(big.capacity, 32760);
  big.count = 32760;
  EXPECT_EQ(Layout_PtrArrayInsert(&big, 32767, &x), kCardNoMemory);
  EXPECT_EQ(big.count, 32760);
  Layout_PtrArrayRelease(&big);
}

TEST(BoxChains, BoxesJoinOpenAndInsertChains) {
  Chains c;
  // The first box opens chain 0.
  ASSERT_EQ(c.Add(Box(0, 10, 149, 30)), 0);
  ASSERT_EQ(c.a.count, 1);
  EXPECT_EQ(c.At(0)->centre, kChainCentreUnset);
  ASSERT_EQ(c.Add(Box(0, 100, 149, 120)), 0);
  ASSERT_EQ(c.a.count, 2);
  Layout_SetChainCentres(&c.a);
  EXPECT_EQ(c.At(0)->centre, 20);
  EXPECT_EQ(c.At(1)->centre, 110);
  // Centred exactly on chain 0: it joins.
  ASSERT_EQ(c.Add(Box(113, 12, 262, 28)), 0);
  EXPECT_EQ(c.a.count, 2);
  EXPECT_EQ(c.At(0)->boxes.count, 2);
  EXPECT_EQ(c.At(0)->bounds.right, 262);
  // Between the chains with a gap wider than its height minus 3: a new
  // chain in between.
  ASSERT_EQ(c.Add(Box(113, 55, 262, 70)), 0);
  ASSERT_EQ(c.a.count, 3);
  EXPECT_EQ(c.At(1)->bounds.top, 55);
  // Below every chain: appended.
  ASSERT_EQ(c.Add(Box(113, 200, 262, 220)), 0);
  ASSERT_EQ(c.a.count, 4);
  EXPECT_EQ(c.At(3)->bounds.top, 200);
}

TEST(BoxChains, AChainOpenedInThisStripIsReadThroughItsFirstBox) {
  Chains c;
  ASSERT_EQ(c.Add(Box(0, 10, 149, 30)), 0);
  // Same strip, before any centre is set: chain 0 has only this strip's
  // boxes, so its first box is its reference.
  ASSERT_EQ(c.Add(Box(0, 60, 149, 80)), 0);
  ASSERT_EQ(c.a.count, 2);
  EXPECT_EQ(c.At(1)->bounds.top, 60);
  ASSERT_EQ(c.Add(Box(0, 5, 149, 8)), 0);
  EXPECT_EQ(c.At(0)->bounds.top, 5);
}

TEST(BoxChains, AFailedAddLeavesTheBoxWithTheCallerAndFreesTheNewChain) {
  // A full chain array: opening one more chain fails.
  BoxChain* only = new BoxChain{};
  ASSERT_EQ(Layout_InitBoxChain(only), 0);
  ASSERT_EQ(Layout_PtrArrayAppend(&only->boxes, new CardBox(Box(0, 0, 149, 10))), 0);
  only->bounds = Box(0, 0, 149, 10);
  only->centre = 5;
  LayoutPtrArray chains{nullptr, 20, 0, 0};
  ASSERT_EQ(Layout_PtrArrayGrow(&chains, INT16_MAX), 0);
  for (int i = 0; i < INT16_MAX; ++i) chains.items[i] = only;
  chains.count = INT16_MAX;
  auto* box = new CardBox(Box(113, 100, 262, 120));
  EXPECT_EQ(Layout_AddBoxToChains(&chains, box, 110), kCardNoMemory);
  EXPECT_EQ(chains.count, INT16_MAX);
  delete box;
  chains.count = 1;
  Layout_FreeBoxChains(&chains);
}

}  // namespace
