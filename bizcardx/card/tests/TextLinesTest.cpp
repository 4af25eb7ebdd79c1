// Text lines: building, splitting, merging and order, clean-up, fragments.
#include <gtest/gtest.h>

#include <algorithm>

#include "LayoutCanvas.h"
#include "bizcardx/Card50.h"
#include "card/Profiles.h"
#include "card/layout/Layout.h"
#include "pipeline/Stages.h"

namespace {

using cardtest::Box;
using cardtest::Canvas;
using cardtest::Regions;

LineCanvas View(const Canvas& c) { return {c.data(), c.width, c.height}; }

TEST(TextLines, SparseBlocksAndTheDefaultDirection) {
  Regions r;
  LayoutRegion* thin = r.Add(Box(0, 0, 2, 49), 2);  // 3 x 50
  thin->inkCount = 150;
  LayoutRegion* small = r.Add(Box(10, 10, 13, 13), 2);  // 4 x 4, one pixel
  small->inkCount = 1;
  LayoutRegion* faint = r.Add(Box(20, 20, 119, 39), 2);  // under area / 20
  faint->inkCount = 99;
  Layout_DropSparseBlocks(&r.head, &r.count);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.head, small);
  // One horizontal and one vertical block: the hint decides.
  Regions mixed{{0, Box(0, 0, 10, 10)}, {1, Box(0, 0, 10, 10)}};
  EXPECT_EQ(Layout_MajorityDirection(mixed.head, 1), 1);
  EXPECT_EQ(Layout_MajorityDirection(mixed.head, 0), 0);
  Regions three{{0, Box(0, 0, 10, 10)}, {0, Box(0, 0, 10, 10)}, {1, Box(0, 0, 10, 10)}};
  EXPECT_EQ(Layout_MajorityDirection(three.head, 1), 0);
}

TEST(TextLines, ACharacterSizedBlockIsOneLineOfTheDefaultDirection) {
  Canvas c(400, 300);
  c.Fill(100, 100, 139, 139);
  Regions r;
  r.Add(Box(100, 100, 139, 139), 2)->inkCount = 1600;
  ASSERT_EQ(Layout_SplitBlocksIntoLines(View(c), 1, &r.head, &r.count), 0);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.head->direction, 1);
  EXPECT_TRUE(r.head->Box() == Box(100, 100, 139, 139));
}

TEST(TextLines, ABlockWithoutRunsIsRemoved) {
  Canvas c(400, 300);
  c.Fill(50, 60, 250, 60);  // a single ink row gives no row run
  Regions r;
  r.Add(Box(50, 50, 250, 70), 0)->inkCount = 500;
  ASSERT_EQ(Layout_SplitBlocksIntoLines(View(c), 0, &r.head, &r.count), 0);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.head, nullptr);
}

TEST(TextLines, TwoShortBandsBesideALineOfTheirHeightAreOneLine) {
  Canvas c(400, 300);
  // A character made of a thin bar over a thick one ...
  c.Fill(100, 100, 140, 104);
  c.Fill(100, 110, 140, 139);
  // ... next to a character of the same height.
  c.Fill(150, 100, 190, 139);
  Regions r{{0, Box(150, 100, 190, 139)}, {0, Box(100, 100, 140, 139)}};
  LayoutRegion* lines = nullptr;
  int16_t n = 0, t = 0;
  ASSERT_EQ(Layout_LinesByProjection(View(c), r.At(1), 0, &lines, &n, &t), 0);
  EXPECT_EQ(n, 1);
  Layout_FreeRegionList(&lines);
  // Alone, the two bands stay two lines.
  Regions alone{{0, Box(100, 100, 140, 139)}};
  ASSERT_EQ(Layout_LinesByProjection(View(c), alone.head, 0, &lines, &n, &t), 0);
  EXPECT_EQ(n, 2);
  Layout_FreeRegionList(&lines);
}

TEST(TextLines, ProjectionEnergyOfALargeBlockIsSummedIn64Bits) {
  // 1800 x 1300 with full rows of ink: the row energy passes 2^31.
  Canvas c(1800, 1300);
  for (int y = 0; y < 1300; y += 40) c.Fill(0, y, 1799, std::min(y + 29, 1299));
  int result = 2;
  ASSERT_EQ(Layout_DirectionByEnergy(View(c), Box(0, 0, 1799, 1299), &result), 0);
  EXPECT_EQ(result, 0);
}

TEST(LineSplitting, WideGapsSplitSideBySideParts) {
  for (const auto& [apart, parts] : {std::pair{150, 2}, std::pair{100, 0}}) {
    Canvas c(600, 100);
    c.Fill(10, 20, 34, 49);
    c.Fill(35 + apart, 20, 35 + apart + 14, 49);
    LayoutRegion* out = nullptr;
    int16_t n = 0;
    ASSERT_EQ(Layout_SplitAtWideGaps(View(c), 0, Box(10, 20, 209, 49), &out, &n), 0);
    EXPECT_EQ(n, parts) << apart;
    Layout_FreeRegionList(&out);
  }
}

TEST(LineSplitting, StripsOf150OverlapBy37AndTheLastTakesTheRest) {
  Canvas c(600, 100);
  c.Fill(0, 30, 419, 59);
  LayoutRegion* lines = nullptr;
  int16_t n = 0;
  ASSERT_EQ(Layout_TrackStrips(View(c), 0, Box(0, 20, 419, 69), &lines, &n), 0);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(lines->pieceCount, 3);
  const RegionPiece* p = lines->pieces;
  // Strips 0..149, 113..262, 226..419; all but the last lose 37 pixels.
  EXPECT_EQ(p->left, 0);
  EXPECT_EQ(p->right, 112);
  EXPECT_EQ(p->next->left, 113);
  EXPECT_EQ(p->next->right, 225);
  EXPECT_EQ(p->next->next->left, 226);
  EXPECT_EQ(p->next->next->right, 419);
  EXPECT_EQ(lines->left, 0);
  EXPECT_EQ(lines->right, 419);
  Layout_FreeRegionList(&lines);
}

TEST(LineSplitting, InkedBoundariesAreNotPitchSplitAndShortBrokenLinesStay) {
  Canvas c(600, 300);
  c.Fill(0, 0, 299, 119);  // every boundary row inked
  Regions r{{0, Box(0, 0, 299, 119)}};
  LayoutRegion* bands = nullptr;
  int16_t n = 0;
  ASSERT_EQ(Layout_SplitAtPitch(View(c), 40, r.head, 0, &bands, &n), 0);
  EXPECT_EQ(n, 0);
  // A 300 x 120 line with a gap wider than 40 (not continuous), shorter
  // than 2/3 of the image: left as it is.
  Canvas d(1000, 300);
  d.Fill(0, 0, 99, 119);
  d.Fill(200, 0, 299, 119);
  Regions one{{0, Box(0, 0, 299, 119)}};
  ASSERT_EQ(Layout_SplitWideSingleLines(View(d), &one.head, &one.count), 0);
  ASSERT_EQ(one.count, 1);
  EXPECT_TRUE(one.head->Box() == Box(0, 0, 299, 119));
}

TEST(LineSplitting, RepairKeepsTheFirstPieceOfALine) {
  Regions lines{{0, Box(0, 0, 299, 99)}};
  // A first piece thicker than the limit: it has no piece before it.
  Layout_AppendPiece(lines.head, Layout_NewPiece(Box(0, 0, 112, 99)));
  Layout_AppendPiece(lines.head, Layout_NewPiece(Box(113, 10, 299, 30)));
  Layout_RepairPieces(Box(0, 0, 299, 99), 0, lines.head);
  ASSERT_NE(lines.head->pieces, nullptr);
  EXPECT_EQ(lines.head->pieces->top, 0);
  EXPECT_EQ(lines.head->pieces->bottom, 99);
}

TEST(LineMerging, ReadingOrderAlignedStacksCoverAndSmallMarks) {
  // Same row: left first; below the lower third: after.
  Regions row{{0, Box(300, 100, 400, 130)}, {0, Box(100, 102, 200, 131)}, {0, Box(100, 125, 200, 150)}};
  Layout_SortReadingOrder(&row.head, 0);
  EXPECT_EQ(row.At(0)->left, 100);
  EXPECT_EQ(row.At(0)->top, 102);
  EXPECT_EQ(row.At(1)->left, 300);
  EXPECT_EQ(row.At(2)->top, 125);

  Canvas c(1000, 600);
  // Three left-aligned lines 24 high and 30 apart; two such lines only
  // when one is at least 2/5 of the image wide.
  Regions three{{0, Box(100, 100, 300, 124)}, {0, Box(102, 154, 250, 178)}, {0, Box(100, 208, 280, 232)}};
  Layout_MarkAlignedStacks(View(c), 0, three.head);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three.At(i)->aligned, 1) << i;
  Regions two{{0, Box(100, 100, 300, 124)}, {0, Box(102, 154, 250, 178)}};
  Layout_MarkAlignedStacks(View(c), 0, two.head);
  EXPECT_EQ(two.At(0)->aligned, 0);
  Regions twoWide{{0, Box(100, 100, 500, 124)}, {0, Box(102, 154, 250, 178)}};
  Layout_MarkAlignedStacks(View(c), 0, twoWide.head);
  EXPECT_EQ(twoWide.At(0)->aligned, 1);

  Regions covered{{0, Box(100, 100, 500, 140)}, {0, Box(200, 105, 230, 135)}};
  Layout_DropCoveredNeighbours(1, &covered.head, &covered.count);
  ASSERT_EQ(covered.count, 1);
  EXPECT_EQ(covered.head->right, 500);

  // A 10 x 10 mark after a long line, centred on its height, joins it; the
  // same mark at the line's bottom edge does not.
  for (const auto& [top, joins] : {std::pair{115, true}, std::pair{131, false}}) {
    Regions mark{{0, Box(100, 100, 400, 140)}, {0, Box(405, top, 415, top + 10)}};
    Layout_AttachSmallToNeighbours(&mark.head, &mark.count);
    EXPECT_EQ(mark.count, joins ? 1 : 2) << top;
  }
}

TEST(LineCleanup, LongLinesSplitAtOneDominantGap) {
  for (const auto& [gap, lines] : {std::pair{200, 2}, std::pair{40, 1}}) {
    Canvas c(1000, 200);
    c.Fill(10, 50, 89, 79);
    c.Fill(90 + gap, 50, 90 + gap + 299, 79);
    Regions r{{0, Box(10, 50, 90 + gap + 299, 79)}};
    ASSERT_EQ(Layout_SplitLongLines(View(c), &r.head, &r.count), 0);
    EXPECT_EQ(r.count, lines) << gap;
    if (lines == 2) {
      EXPECT_EQ(r.At(0)->right, 90);
      EXPECT_EQ(r.At(1)->left, 90 + gap);
    }
  }
}

TEST(LineCleanup, FilterDropsSpecksLoneMarksAndPictures) {
  Canvas c(1000, 800);
  c.Fill(600, 100, 899, 399);  // a solid logo: one run along it
  // Four similar characters in a square line.
  for (int i = 0; i < 4; ++i) c.Fill(100 + i * 40, 500, 129 + i * 40, 640);
  Regions r;
  r.Add(Box(10, 10, 21, 21), 0);                         // 12 x 12 speck
  r.Add(Box(100, 100, 300, 130), 0);                     // a word
  r.Add(Box(305, 110, 317, 122), 0);                     // 13 x 13 mark beside it
  r.Add(Box(600, 100, 899, 399), 0);                     // logo
  r.Add(Box(100, 500, 249, 640), 0);                     // four characters
  LayoutRegion* merged = r.Add(Box(700, 700, 710, 739), 0);  // 11 x 40 in state 1
  merged->level = 1;
  ASSERT_EQ(Layout_FilterLines(View(c), &r.head, &r.count), 0);
  const std::vector<CardBox> kept = r.Boxes();
  auto has = [&](int left, int top) {
    for (const CardBox& b : kept)
      if (b.left == left && b.top == top) return true;
    return false;
  };
  EXPECT_FALSE(has(10, 10));
  EXPECT_TRUE(has(100, 100));
  EXPECT_TRUE(has(305, 110));
  EXPECT_FALSE(has(600, 100));
  EXPECT_TRUE(has(100, 500));
  EXPECT_TRUE(has(700, 700));
  ASSERT_EQ(Layout_AddDefaultPieces(r.head), 0);
  for (const LayoutRegion* x = r.head; x != nullptr; x = x->next) EXPECT_GE(x->pieceCount, 1);
}

TEST(Fragments, SpacedNameColumnOfCharactersAndCrossedDash) {
  Canvas c(1200, 900);
  // A name with wide letter spacing: isolated letters 30 high in one row.
  Regions name;
  for (int i = 0; i < 5; ++i) {
    c.Fill(100 + i * 70, 100, 120 + i * 70, 129);
    name.Add(Box(100 + i * 70, 100, 120 + i * 70, 129), 0);
  }
  ASSERT_EQ(Layout_MergeAndOrderLines(View(c), 0, &name.head, &name.count), 0);
  EXPECT_EQ(name.count, 1);
  EXPECT_EQ(name.head->left, 100);
  EXPECT_EQ(name.head->right, 400);

  // A column of four near-square characters 50 high, 20 apart, each its own
  // horizontal line.
  Regions column;
  for (int i = 0; i < 4; ++i) {
    c.Fill(600, 300 + i * 70, 649, 349 + i * 70);
    column.Add(Box(600, 300 + i * 70, 649, 349 + i * 70), 0);
  }
  ASSERT_EQ(Layout_MergeAndOrderLines(View(c), 0, &column.head, &column.count), 0);
  ASSERT_EQ(column.count, 1);
  EXPECT_EQ(column.head->direction, 1);

  // A dash crossed by a stroke 12 x 60. The dash is 14 high: a flat piece
  // must be over 11 in both extents to be examined.
  Regions cross{{0, Box(900, 630, 959, 643)}, {1, Box(924, 605, 935, 664)}};
  c.Fill(900, 630, 959, 643);
  c.Fill(924, 605, 935, 664);
  ASSERT_EQ(Layout_MergeAndOrderLines(View(c), 0, &cross.head, &cross.count), 0);
  EXPECT_EQ(cross.count, 1);
}

}  // namespace
