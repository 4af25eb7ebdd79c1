// Geometry and input rules of the batch menu, the flatten preview and the merge.
#include <gtest/gtest.h>

#include "imaging/core/BatchRules.h"

namespace {

TEST(BatchRules, A4SheetAtSixHundredDots) {
  // A4 is 210 x 297 mm: 210 / 25.4 * 600 = 4960.6 and 297 / 25.4 * 600 = 7015.7, with the
  // fractions dropped.
  const RECT r = imaging::A4SheetRect(600, 600);
  EXPECT_EQ(r.right, 4960);
  EXPECT_EQ(r.bottom, 7015);
  EXPECT_EQ(imaging::A4SheetRect(300, 300).right, 2480);
}

TEST(BatchRules, PrintTargetNeverEnlargesAndIsCentred) {
  const RECT sheet = imaging::A4SheetRect(600, 600);
  // Offsets are half the free space, rounded down: (7015 - 1500) / 2 gives 2757. For 6000 x 8000
  // the height becomes 6613, so the top is 201 and the bottom 6814.
  struct Case {
    int w, h;
    RECT want;
  } cases[] = {
      {1000, 1500, {1980, 2757, 2980, 4257}},  // smaller both ways: own size
      {6000, 8000, {0, 201, 4960, 6814}},      // scaled by 4960 / 6000 = 0.8267
      {5000, 100, {0, 3458, 4960, 3557}},      // wider only: fitted
      {4960, 7015, {0, 0, 4960, 7015}},        // exactly the sheet
  };
  for (const Case& c : cases) {
    const RECT r = imaging::PrintTargetRect(sheet, c.w, c.h);
    EXPECT_EQ(r.left, c.want.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.want.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.want.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.w << "x" << c.h;
  }
}

TEST(BatchRules, DialogOkRules) {
  // The first argument is the type, and 0 means none chosen. OK needs a type and at least one
  // margin above 0.
  EXPECT_FALSE(imaging::CropOkEnabled(0, 5, 0, 0, 0));
  EXPECT_FALSE(imaging::CropOkEnabled(1, 0, 0, 0, 0));
  EXPECT_TRUE(imaging::CropOkEnabled(1, 0, 0, 0, 1));
  EXPECT_TRUE(imaging::CropOkEnabled(2, 0, 7, 0, 0));
  // 3 is the neutral slider position, so three of them mean there is nothing to adjust.
  EXPECT_FALSE(imaging::AdjustOkEnabled(3, 3, 3));
  EXPECT_TRUE(imaging::AdjustOkEnabled(0, 3, 3));
  EXPECT_TRUE(imaging::AdjustOkEnabled(3, 3, 6));
  EXPECT_EQ(imaging::ParseMargin(u"250"), 100);
  EXPECT_TRUE(imaging::MarginTextTooLarge(u"250"));
  EXPECT_FALSE(imaging::MarginTextTooLarge(u"100"));
  EXPECT_EQ(imaging::ParseMargin(u""), 0);
}

TEST(BatchRules, FlatThresholdOutsideTheRangeIs51) {
  // The valid range is 1 to 100, both ends included. Values outside it are not clamped: 150 gives
  // 51, not 100, just like text that is no number.
  struct {
    const char16_t* stored;
    int want;
  } cases[] = {{u"0", 51}, {u"150", 51}, {u"", 51}, {u"-4", 51}, {u"abc", 51}, {u"1", 1}, {u"100", 100}, {u"37", 37}};
  for (const auto& c : cases) EXPECT_EQ(imaging::FlatThreshold(c.stored), c.want);
}

TEST(BatchRules, JoinedImageLayout) {
  // Side by side, the widths and the gap add up (2000 + 10 + 1000) and the larger height counts.
  // Stacked, the heights add up (1500 + 800) and the larger width counts.
  const imaging::JoinLayout side = imaging::JoinImages(true, 2000, 1500, 1000, 800, 10);
  EXPECT_EQ(side.width, 3010);
  EXPECT_EQ(side.height, 1500);
  EXPECT_EQ(side.secondX, 2010);
  EXPECT_EQ(side.secondY, 0);
  const imaging::JoinLayout stacked = imaging::JoinImages(false, 2000, 1500, 1000, 800, 0);
  EXPECT_EQ(stacked.width, 2000);
  EXPECT_EQ(stacked.height, 2300);
  EXPECT_EQ(stacked.secondY, 1500);
  for (int model : {0, 5, 6, 7, 8}) EXPECT_FALSE(imaging::MergeGapAvailable(model)) << model;
  for (int model : {1, 2, 4, 9}) EXPECT_TRUE(imaging::MergeGapAvailable(model)) << model;
}

}  // namespace
