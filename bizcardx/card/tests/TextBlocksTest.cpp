// Text blocks by projection cuts and the re-split of an oversized block.
#include <gtest/gtest.h>

#include <algorithm>

#include "LayoutCanvas.h"
#include "bizcardx/Card50.h"
#include "card/Profiles.h"
#include "card/layout/Components.h"
#include "card/layout/Layout.h"
#include "pipeline/Stages.h"

namespace {

using cardtest::Box;
using cardtest::Canvas;
using cardtest::Regions;

TEST(TextBlocks, InklessCardGivesNoBlocks) {
  Canvas c(400, 300);
  LayoutRegion* blocks = nullptr;
  int16_t count = 7;
  EXPECT_EQ(Layout_FindTextBlocks(c.data(), c.width, c.height, 4, 0, Box(0, 0, 399, 299), &blocks, &count), 0);
  EXPECT_EQ(blocks, nullptr);
  EXPECT_EQ(count, 0);
}

TEST(TextBlocks, ColumnsApartByAtLeast40OverSMinus2AreCutInPassZero) {
  // The gap as runs measure it: next start - end - 1.
  for (const auto& [gap, cut] : {std::pair{38, true}, std::pair{37, false}}) {
    Canvas c(400, 300);
    c.Fill(20, 50, 150, 250);
    c.Fill(152 + gap, 50, 152 + gap + 130, 250);
    Regions blocks;
    ASSERT_EQ(Layout_CutBlocks({c.data(), c.width, c.height, 1}, Box(0, 0, 399, 299), &blocks.head, &blocks.count), 0);
    // 38 is cut in pass 0; 37 only by the later passes' smaller gaps.
    ASSERT_EQ(blocks.count, 2) << gap;
    EXPECT_EQ(blocks.At(1)->level == 0, cut) << gap;
  }
}

TEST(TextBlocks, ALoneBlockAfterPassZeroGetsAFourthPass) {
  // Pass 1 cuts the columns at a 10-column gap, pass 2 the left column's
  // rows, and only pass 3 sees the gap inside its upper part.
  Canvas c(400, 300);
  c.Fill(220, 10, 390, 290);  // right column
  c.Fill(10, 150, 209, 290);  // lower left
  c.Fill(10, 10, 89, 139);    // upper left, in two parts
  c.Fill(115, 10, 209, 139);
  Regions blocks;
  ASSERT_EQ(Layout_CutBlocks({c.data(), c.width, c.height, 1}, Box(0, 0, 399, 299), &blocks.head, &blocks.count), 0);
  EXPECT_EQ(blocks.count, 4);
  int deepest = 0;
  for (const LayoutRegion* b = blocks.head; b != nullptr; b = b->next) deepest = std::max<int>(deepest, b->level);
  EXPECT_EQ(deepest, 3);
}

TEST(TextBlocks, SpecksGoByScaledSizeAndIsolation) {
  // s = 4: t = 5, isolation distance 20.
  struct Case {
    CardBox box;
    bool neighbour;
    bool kept;
  };
  for (const Case& k : {Case{Box(100, 100, 104, 104), true, false}, Case{Box(100, 100, 103, 107), false, false},
                        Case{Box(100, 100, 103, 107), true, true}, Case{Box(100, 100, 103, 111), false, true}}) {
    Regions r;
    r.Add(k.box, 2);
    if (k.neighbour) r.Add(Box(110, 100, 200, 140), 0);
    Layout_DropSmallBlocks(4, &r.head, &r.count);
    EXPECT_EQ(r.head != nullptr && r.head->left == 100, k.kept)
        << k.box.right - k.box.left + 1 << " x " << k.box.bottom - k.box.top + 1 << " neighbour " << k.neighbour;
  }
}

TEST(TextBlocks, EdgesGrowAtMostFiveLinesAndNotPastTheImage) {
  Canvas c(100, 100);
  c.Fill(10, 0, 60, 30);  // ink up to the top border
  c.Fill(10, 31, 12, 60);  // and a long tail below
  Regions r;
  r.Add(Box(10, 3, 60, 45), 2);
  Layout_GrowBlockEdges({c.data(), c.width, c.height, 1}, r.head);
  EXPECT_EQ(r.head->top, 0);
  EXPECT_EQ(r.head->bottom, 50);
  EXPECT_EQ(r.head->left, 10);
}

TEST(Resplit, ASmallLargestBlockIsLeftAlone) {
  Canvas c(400, 300);
  c.Fill(50, 50, 150, 90);
  Regions r;
  r.Add(Box(50, 50, 150, 90), 0);
  ASSERT_EQ(Layout_ResplitLargestBlock(c.data(), c.width, c.height, 1, &r.head, &r.count), 0);
  ASSERT_EQ(r.count, 1);
  EXPECT_TRUE(r.head->Box() == Box(50, 50, 150, 90));
}

// Rows of 10 x 12 characters.
void Text(Canvas& c, int left, int top, int chars, int rows) {
  for (int row = 0; row < rows; ++row)
    for (int i = 0; i < chars; ++i) c.Fill(left + i * 14, top + row * 24, left + i * 14 + 9, top + row * 24 + 11);
}

TEST(Resplit, AFrameIsErasedAndTheTextInsideIsCutAgain) {
  for (const int left : {16, 13}) {
    Canvas c(400, 300);
    // A thin frame round two text areas far apart.
    c.Fill(left, 20, 380, 21);
    c.Fill(left, 278, 380, 279);
    c.Fill(left, 20, left + 1, 279);
    c.Fill(379, 20, 380, 279);
    Text(c, 40, 60, 6, 4);
    Text(c, 250, 150, 6, 4);
    Regions r;
    r.Add(Box(left, 20, 380, 279), 0);
    ASSERT_EQ(Layout_ResplitLargestBlock(c.data(), c.width, c.height, 1, &r.head, &r.count), 0);
    ASSERT_GE(r.count, 2) << left;
    bool leftText = false;
    for (const CardBox& b : r.Boxes()) {
      EXPECT_GT(b.left, left + 1) << "frame kept";
      EXPECT_LT(b.right, 379);
      // Off the byte grid, boxes map back exactly.
      if (b.top <= 60 && b.bottom >= 71 && b.left == 40) leftText = true;
    }
    EXPECT_TRUE(leftText) << left;
  }
}

TEST(Resplit, SinglePixelsAreErasedCharactersNever) {
  Canvas c(64, 40);
  c.Fill(5, 5, 5, 5);
  c.Fill(20, 10, 29, 21);  // 10 x 12
  ComponentSet set;
  const int stride = BilevelStride(c.width);
  ASSERT_EQ(Layout_LabelComponents(c.data(), stride, c.width, c.height, &set), 0);
  Layout_EraseGraphics(c.bits.data(), stride, c.width, c.height, 1, &set);
  EXPECT_FALSE(BitAt(c.data(), stride, 5, 5));
  EXPECT_EQ(Layout_BoxInk(c.data(), c.width, Box(20, 10, 29, 21)), 120);
}

TEST(Resplit, ComponentsPurgedBetweenRowsStayJoinable) {
  // Over 50 specks on row 20 come before the run that joins the stroke
  // above: that stroke must survive until its row is finished.
  Canvas c(256, 40);
  c.Fill(200, 5, 209, 19);  // character-sized stroke ending on row 19
  for (int i = 0; i < 60; ++i) c.Fill(2 + 3 * i, 20, 2 + 3 * i, 20);
  c.Fill(205, 20, 235, 20);  // joins the stroke on row 20
  ComponentSet set;
  ASSERT_EQ(Layout_LabelComponents(c.data(), BilevelStride(c.width), c.width, c.height, &set), 0);
  bool found = false;
  for (const InkComponent* k = set.head; k != nullptr; k = k->next)
    found = found || (k->left == 200 && k->top == 5 && k->right == 235 && k->bottom == 20);
  EXPECT_TRUE(found);
}

TEST(ByteRuns, TableFollowsItsRule) {
  EXPECT_EQ(kByteRuns.v[0][0], 0);
  EXPECT_EQ(kByteRuns.v[0xFF][0], 1);
  EXPECT_EQ(kByteRuns.v[0xFF][2], 7);
  EXPECT_EQ(kByteRuns.v[0xAA][0], 4);
  EXPECT_EQ(kByteRuns.v[0xAA][7], 6);
  EXPECT_EQ(kByteRuns.v[0x81][0], 2);
  EXPECT_EQ(kByteRuns.v[0x81][3], 7);
  static_assert(sizeof(ComponentRowSpan) == 16);
}

}  // namespace
