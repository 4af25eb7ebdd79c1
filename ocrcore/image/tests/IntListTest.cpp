// IntList growth, failed growth and range copies.
#include "image/IntList.h"

#include <gtest/gtest.h>

#include <limits>

namespace ocr {
namespace {

TEST(IntListTest, GrowsByStepAndKeepsOrder) {
  IntList list;
  // Each growth adds growStep slots, so seven appends with a step of 3 take the capacity through 3
  // and 6 to 9.
  list.growStep = 3;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(IntListAppend(list, i * 10), i);
  EXPECT_EQ(list.count, 7);
  EXPECT_EQ(list.capacity, 9);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list[i], i * 10);
  IntListClear(list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.values, nullptr);
}

TEST(IntListTest, FailedGrowthKeepsTheValues) {
  IntList list;
  list.growStep = 2;
  IntListAppend(list, 1);
  IntListAppend(list, 2);
  // Two slots from the step of 2 are now full, so the next append has to grow. A capacity of 2 +
  // 2147483647 does not fit in int32_t, and the append must return -1 without touching count or
  // values.
  list.growStep = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(IntListAppend(list, 3), -1);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  list.growStep = 0;
  EXPECT_EQ(IntListAppend(list, 3), -1);
}

TEST(IntListTest, CopyRangeClipsToTheSource) {
  IntList source;
  for (int i = 0; i < 250; ++i) IntListAppend(source, i);
  struct Case {
    // start and length are the request, first and count the expected result: {240, 50} has only
    // 250 - 240 = 10 values left, while {-5, 3} moves the start to 0 and keeps all 3.
    int32_t start, length, first, count;
  } cases[] = {{-5, 3, 0, 3}, {10, 150, 10, 150}, {240, 50, 240, 10}, {250, 5, 0, 0}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    IntList out;
    ASSERT_TRUE(IntListCopyRange(out, source, c.start, c.length));
    EXPECT_EQ(out.growStep, 100);
    EXPECT_GE(out.capacity, 100);
    ASSERT_EQ(out.count, c.count) << c.start << "," << c.length;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(out[i], c.first + i);
  }
}

}  // namespace
}  // namespace ocr
