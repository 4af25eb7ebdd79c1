/*
 * Builds the small records of the Latin reader by hand and checks what happens to their contents
 * when they are merged, copied, released or looked up. Cells and result characters are tested on
 * their own. The word image pool and the classify cache live in a LatinRunContext, and each test
 * makes its own context, so nothing carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "latin/ClassifyCache.h"
#include "latin/Containers.h"
#include "latin/PassState.h"
#include "latin/Records.h"
#include "latin/WordImagePool.h"

namespace {

// The union is written into the first box. Here b reaches further left and right, a further up and
// down, so the result takes -2 and 12 from b and keeps -3 and 4 from a.
TEST(LatinBoxTest, UnionAndLimits) {
  LatinBox a{5, -3, 10, 4};
  const LatinBox b{-2, 0, 12, 2};
  Latin_BoxUnion(&a, &b);
  EXPECT_EQ(a.left, -2);
  EXPECT_EQ(a.top, -3);
  EXPECT_EQ(a.right, 12);
  EXPECT_EQ(a.bottom, 4);
  EXPECT_EQ(Latin_MaxInt(-1, -7), -1);
  EXPECT_EQ(Latin_MinInt(-1, -7), -7);
}

TEST(LatinCellTest, InitAndReleaseRespectBitmapOwnership) {
  LatinCell owner{}, borrower{};
  LatinCell_Init(&owner);
  EXPECT_EQ(owner.score, 10000);
  EXPECT_EQ(owner.firstInkRow, -1);
  EXPECT_EQ(owner.depth, 8);
  EXPECT_TRUE(owner.ownedBitmap.empty());
  LatinCell_OwnBitmap(&owner, 16);
  owner.membership.assign(4, -1);
  owner.sideProfiles[0].resize(4);
  owner.contourLists[2].points.resize(4);
  owner.cutPaths = std::make_unique<LatinCutPathList>();
  // The list takes over this raw pointer, so releasing the cell frees the path and the test must
  // not delete it.
  auto* path = new LatinCutPath{};
  ASSERT_EQ(Latin_InitCutPath(path, 12), 1);
  EXPECT_EQ(path->flags, 0u);
  owner.cutPaths->emplace_back(path);

  LatinCell_Init(&borrower);
  // The borrower points at the owner's pixels while its own ownedBitmap stays empty. Releasing it
  // may only clear the pointer, so it goes first and the write to the last of the 16 bytes then
  // shows that the buffer survived.
  borrower.bitmap = owner.bitmap;
  LatinCell_Release(&borrower);
  EXPECT_EQ(borrower.bitmap, nullptr);
  owner.bitmap[15] = 1;  // still alive
  LatinCell_Release(&owner);
  EXPECT_EQ(owner.bitmap, nullptr);
  EXPECT_TRUE(owner.ownedBitmap.empty());
  EXPECT_TRUE(owner.membership.empty());
  EXPECT_TRUE(owner.sideProfiles[0].empty());
  EXPECT_EQ(owner.cutPaths, nullptr);
  EXPECT_TRUE(owner.contourLists[2].points.empty());
  LatinCell_Free(nullptr);
}

TEST(ResultChainTest, ACopyStandsAloneAndAReadingKeepsItsPlace) {
  LatinChar first{};
  first.count = 1;
  first.codes[0] = 'a';
  first.flags = 0x20;
  first.sameWordNext = true;
  first.next = std::make_unique<LatinChar>();
  first.next->codes[0] = 'b';

  // A copy takes the reading but neither the chain link nor sameWordNext, which would mean nothing
  // without a next character.
  const LatinChar copy(first);
  EXPECT_EQ(copy.count, 1);
  EXPECT_EQ(copy.codes[0], 'a');
  EXPECT_EQ(copy.flags, 0x20u);
  EXPECT_EQ(copy.next, nullptr);
  EXPECT_FALSE(copy.sameWordNext);

  LatinCharReading other{};
  other.count = 2;
  other.codes[0] = 'c';
  // Setting a reading replaces count, codes and flags (0x20 becomes 0) and leaves the character's
  // place in the chain alone.
  first.SetReading(other);
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.codes[0], 'c');
  EXPECT_EQ(first.flags, 0u);
  ASSERT_NE(first.next, nullptr);
  EXPECT_EQ(first.next->codes[0], 'b');
  EXPECT_TRUE(first.sameWordNext);
}

TEST(WordImagePoolTest, ResetShrinksAndFreeNullsThePointer) {
  LatinRunContext run;
  Latin_MakeWordImagePool(run);
  for (int i = 0; i < 130; ++i) run.wordImagePool->push_back(Latin_NewPoolItem(i + 1, 2, 1));
  EXPECT_GT(run.wordImagePool->capacity(), kWordImagePoolStep);
  EXPECT_EQ(Latin_PoolItemWidth((*run.wordImagePool)[129].data()), 130);
  Latin_ResetWordImagePool(run);
  EXPECT_TRUE(run.wordImagePool->empty());
  EXPECT_EQ(run.wordImagePool->capacity(), kWordImagePoolStep);
  Latin_FreeWordImagePool(run);
  EXPECT_EQ(run.wordImagePool, nullptr);
  // The pool pointer is already null here, and both calls must accept that.
  Latin_FreeWordImagePool(run);
  Latin_ResetWordImagePool(run);
}

struct CacheEntry {
  uint16_t codes[10] = {'a', 'o'};
  uint16_t distances[10] = {12, 40};
  uint16_t attributes[10] = {1};
  uint8_t zone[64] = {9};
};

TEST(ClassifyCacheTest, HitsOnlyTheSameKey) {
  LatinRunContext run;
  Latin_ClassifyCacheClear(run);
  CacheEntry e;
  EXPECT_EQ(Latin_ClassifyCacheStore(run, 10, 20, 30, 12, 0xABCD, e.codes, e.distances, e.attributes, e.zone, 7), 0);
  // Storing under a key already held returns 1 and keeps the first entry, which is why the lookup
  // below gives 7 and not 8.
  EXPECT_EQ(Latin_ClassifyCacheStore(run, 10, 20, 30, 12, 0xABCD, e.codes, e.distances, e.attributes, e.zone, 8), 1);
  CacheEntry out{};
  int32_t extra = 0;
  std::memset(out.codes, 0, sizeof out.codes);
  EXPECT_EQ(Latin_ClassifyCacheLookup(run, 10, 20, 30, 12, 0xABCD, out.codes, out.distances, out.attributes, out.zone,
                                      &extra),
            0);
  EXPECT_EQ(out.codes[1], 'o');
  EXPECT_EQ(out.zone[0], 9);
  EXPECT_EQ(extra, 7);
  EXPECT_EQ(Latin_ClassifyCacheLookup(run, 11, 20, 30, 12, 0xABCD, out.codes, out.distances, out.attributes, out.zone,
                                      &extra),
            1);
  // An all-zero key does not match an empty slot.
  EXPECT_EQ(Latin_ClassifyCacheLookup(run, 0, 0, 0, 0, 0, out.codes, out.distances, out.attributes, out.zone, &extra),
            1);
}

TEST(ClassifyCacheTest, ThirtyFirstStoreIsDroppedAndNegativeSumsProbe) {
  LatinRunContext run;
  Latin_ClassifyCacheClear(run);
  CacheEntry e;
  // The first key values run 0, -7, -14 down to -203, so the five added up are 7, 0, -7 and lower.
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(Latin_ClassifyCacheStore(run, static_cast<int16_t>(-i * 7), -3, 4, 5, 1, e.codes, e.distances,
                                       e.attributes, e.zone, i),
              0);
  // A store into the full cache still returns 0; only the lookup that follows shows that the entry
  // was dropped.
  EXPECT_EQ(Latin_ClassifyCacheStore(run, 500, 0, 4, 5, 1, e.codes, e.distances, e.attributes, e.zone, 0), 0);
  int32_t extra = -1;
  EXPECT_EQ(Latin_ClassifyCacheLookup(run, 500, 0, 4, 5, 1, e.codes, e.distances, e.attributes, e.zone, &extra), 1);
  EXPECT_EQ(Latin_ClassifyCacheLookup(run, -203, -3, 4, 5, 1, e.codes, e.distances, e.attributes, e.zone, &extra), 0);
  EXPECT_EQ(extra, 29);
}

}  // namespace
