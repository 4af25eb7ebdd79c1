// Column blocks of a line image and the word-gap classification.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LatinFixtures.h"
#include "latin/ColumnBlocks.h"
#include "latin/WordGaps.h"

namespace {

using Spans = std::vector<std::pair<int, int>>;

struct Line {
  int width, height;
  std::vector<std::string> rows;
  Line(int w, int h) : width(w), height(h), rows(h, std::string(w, '.')) {}
  void Ink(int top, int bottom, int left, int right) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) rows[y][x] = '#';
  }
  Spans Blocks() const {
    const auto bits = latintest::Glyph(rows);
    Spans out;
    for (const LatinColumnBlock& b :
         Latin_SplitLineIntoBlocks(bits.data(), static_cast<int16_t>(width), static_cast<int16_t>(height))) {
      EXPECT_EQ(b.top, 0);
      EXPECT_EQ(b.bottom, height - 1);
      out.emplace_back(b.left, b.right);
    }
    return out;
  }
};

}  // namespace

TEST(ColumnBlocksTest, CutsAtGapsWiderThanTheWordGap) {
  EXPECT_TRUE(Latin_SplitLineIntoBlocks(nullptr, 10, 10).empty());

  Line noGap(100, 30);
  for (int x = 0; x < 100; x += 15) noGap.Ink(0, 29, x, std::min(x + 4, 99));
  noGap.Ink(0, 29, 95, 99);
  EXPECT_EQ(noGap.Blocks(), (Spans{{0, 99}}));

  // Ink height 30: G = 20. A gap of 21 cuts, one of 20 does not; the last
  // block ends where the trailing empty run starts.
  Line words(160, 30);
  words.Ink(0, 29, 5, 39);
  words.Ink(0, 29, 61, 80);   // 21 empty columns before
  words.Ink(0, 29, 101, 130);  // 20 empty columns before
  EXPECT_EQ(words.Blocks(), (Spans{{0, 40}, {61, 131}}));

  // A tall line: G = IH / 5 = 30.
  Line tall(200, 150);
  tall.Ink(0, 149, 0, 39);
  tall.Ink(0, 149, 70, 120);  // 30 empty columns: no cut
  tall.Ink(0, 149, 152, 199);  // 31: a cut
  EXPECT_EQ(tall.Blocks(), (Spans{{0, 121}, {152, 199}}));
}

TEST(ColumnBlocksTest, NarrowMarksJoinANeighbour) {
  // A comma between two words joins the word on its left.
  Line comma(140, 30);
  comma.Ink(0, 29, 0, 39);
  comma.Ink(25, 29, 65, 67);
  comma.Ink(0, 29, 93, 139);
  EXPECT_EQ(comma.Blocks(), (Spans{{0, 68}, {93, 139}}));
  // A leading mark joins the word on its right.
  Line lead(100, 30);
  lead.Ink(25, 29, 5, 7);
  lead.Ink(0, 29, 33, 99);
  EXPECT_EQ(lead.Blocks(), (Spans{{0, 99}}));
  // A tall narrow stroke is no mark.
  Line bar(100, 30);
  bar.Ink(0, 29, 5, 7);
  bar.Ink(0, 29, 33, 99);
  EXPECT_EQ(bar.Blocks(), (Spans{{0, 8}, {33, 99}}));
}

TEST(ColumnBlocksTest, OverWideBlocksAreCutNearTheirStart) {
  struct Case {
    const char* name;
    int lightColumn, lightCount;  // one column lighter than the rest
    int emptyColumn;              // -1 none
    int firstRight;               // the first block's right after the cut
  };
  const Case cases[] = {
      // Without an empty column by left + 600 the cut comes from the second
      // walk: the least inked of left + 100 .. left + 500, the first of equals.
      {"no empty column: the lighter column past left + 500 is passed over", 550, 1, -1, 99},
      {"no empty column: least inked of left + 100 .. left + 500", 200, 1, -1, 199},
      {"an empty column ends the first walk", 520, 2, 580, 579},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line line(1500, 10);
    line.Ink(0, 9, 0, 1499);
    line.rows[0][c.lightColumn] = '#';
    for (int y = c.lightCount; y < 10; ++y) line.rows[y][c.lightColumn] = '.';
    if (c.emptyColumn >= 0)
      for (int y = 0; y < 10; ++y) line.rows[y][c.emptyColumn] = '.';
    const Spans blocks = line.Blocks();
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], std::make_pair(0, c.firstRight));
    EXPECT_EQ(blocks[1].first, c.firstRight + 2);
    for (const auto& [l, r] : blocks) EXPECT_LE(r - l + 1, 603);
    EXPECT_EQ(blocks.back().second, 1499);
  }
}

TEST(ColumnBlocksTest, InkHeightMasksTheEdgeBytes) {
  Line line(24, 20);
  line.Ink(2, 2, 3, 3);    // left of the block in its first byte
  line.Ink(17, 17, 21, 21);  // right of it in its last byte
  line.Ink(5, 9, 10, 12);
  const auto bits = latintest::Glyph(line.rows);
  LatinColumnBlock block{0, 19, 4, 20};
  EXPECT_EQ(Latin_BlockInkHeight(bits.data(), 3, &block), 5);
  block.left = 3;
  EXPECT_EQ(Latin_BlockInkHeight(bits.data(), 3, &block), 8);
  block.right = 21;
  EXPECT_EQ(Latin_BlockInkHeight(bits.data(), 3, &block), 16);
  LatinColumnBlock empty{0, 19, 14, 19};
  EXPECT_EQ(Latin_BlockInkHeight(bits.data(), 3, &empty), 0);
}

namespace {

std::vector<int> Classify(std::vector<int> gaps, std::vector<int> kinds, int threshold) {
  const int n = static_cast<int>(kinds.size());
  gaps.push_back(-7);
  EXPECT_EQ(Latin_ClassifyGaps(gaps.data(), kinds.data(), n, threshold), 1);
  EXPECT_EQ(gaps[n], gaps[n - 1]);
  return kinds;
}

}  // namespace

TEST(WordGapsTest, FixedGapsStayAndStayOutOfTheMean) {
  // Counted, the 1000 would lift the mean above 50 and leave no space.
  EXPECT_EQ(Classify({2, 1000, 2, 50, 2, 2}, {0, 2, 0, 0, 0, 0}, 5), (std::vector<int>{0, 2, 0, 1, 0, 0}));
  int gap = 5, kind = 9;
  EXPECT_EQ(Latin_ClassifyGaps(&gap, &kind, 0, 5), 1);
  EXPECT_EQ(kind, 9);
  EXPECT_EQ(gap, 5);
}

TEST(WordGapsTest, TwoSpacesKeepTheNarrowerOnlyWhenItIsNotMuchNarrower) {
  // 3 x 12 + 1 < 2 x 21: the 12 becomes a letter gap.
  EXPECT_EQ(Classify({3, 3, 30, 3, 3, 12, 3, 3}, std::vector<int>(8, 0), 2),
            (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Classify({3, 3, 30, 3, 3, 25, 3, 3}, std::vector<int>(8, 0), 2),
            (std::vector<int>{0, 0, 1, 0, 0, 1, 0, 0}));
}

TEST(WordGapsTest, WideLetterGapsDemoteTheNarrowestSpaceOnlyOnShortLines) {
  // Two letter gaps of 10 are wide enough to make the space of 12 doubtful;
  // with 30 gaps that last step is skipped.
  for (int n : {29, 30}) {
    SCOPED_TRACE(n);
    std::vector<int> gaps(static_cast<size_t>(n), 3);
    gaps[5] = 20;
    gaps[10] = gaps[20] = 10;
    gaps[15] = 12;
    const auto kinds = Classify(gaps, std::vector<int>(static_cast<size_t>(n), 0), 4);
    EXPECT_EQ(kinds[5], 1);
    EXPECT_EQ(kinds[10], 0);
    EXPECT_EQ(kinds[20], 0);
    EXPECT_EQ(kinds[15], n < 30 ? 0 : 1);
  }
}
