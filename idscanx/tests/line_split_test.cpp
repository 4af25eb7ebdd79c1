/*
 * Tests the way from a page region to its text lines, together with the partial sort
 * SelectKthShort. DrawLine paints rows of square characters, Strips runs SplitRegionsIntoLines on
 * them and flattens the resulting blocks into one vector, and FindFieldLines is called directly
 * for its boxes. Most line borders are checked as ranges, because a border may fall anywhere in
 * the blank rows between two lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "SelectKth.h"
#include "line_driver.h"
#include "line_fixture.h"
#include "line_split.h"

using namespace idscanx;
using fixture::Bitmap;

namespace {

// A text line of square characters `size` high from row `top`.
void DrawLine(Bitmap& img, int top, int size, int count, int gap) {
  for (int i = 0; i < count; ++i) {
    const int left = 10 + i * (size + gap);
    img.Box(left, top, left + size - 1, top + size - 1, 3);
    img.Fill(left, top + size / 2, left + size - 1, top + size / 2 + 2);
  }
}

// A negative bottom stands for the last image row. The strips are copied out before the blocks are
// freed, so the next pointers in the copies must not be followed.
std::vector<LineStrip> Strips(const Bitmap& img, int singleLine, int top = 0, int bottom = -1) {
  const std::vector<uint8_t> bits = img.Packed();
  RegionNode region{0, top, img.width - 1, bottom < 0 ? img.height - 1 : bottom, 0, int16_t(singleLine), nullptr};
  LineBlock* blocks = nullptr;
  EXPECT_EQ(SplitRegionsIntoLines(&region, bits.data(), img.width, img.height, &blocks), 0);
  std::vector<LineStrip> out;
  for (LineBlock* b = blocks; b; b = b->next)
    for (LineStrip* s = b->strips; s; s = s->next) out.push_back(*s);
  FreeLineBlocks(blocks);
  return out;
}

}  // namespace

TEST(SelectKthShort, PlacesTheMiddleThirdAsAFullSortWould) {
  std::mt19937 rng(7);
  for (int n : {3, 4, 10, 31, 200}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<int16_t> v(static_cast<size_t>(n));
      // Values lie between -20 and 39, so the 200-element arrays are certain to hold duplicates,
      // and negative numbers occur too. The fixed seed makes each run repeat the same data.
      for (auto& x : v) x = int16_t(int(rng() % 60) - 20);
      std::vector<int16_t> sorted = v;
      std::sort(sorted.begin(), sorted.end());
      // For n = 10 the band is 3 to 5. For n = 4 the upper bound would be 2 * 1 - 1 = 1, equal to
      // the lower one, and the band is a single element.
      const int lo = n / 3, hi = std::max(lo, 2 * (n / 3) - 1);
      SelectKthShort(v.data(), n, lo, hi);
      EXPECT_EQ(v[size_t(lo)], sorted[size_t(lo)]);
      EXPECT_EQ(v[size_t(hi)], sorted[size_t(hi)]);
      for (int i = lo; i <= hi; ++i) {
        EXPECT_GE(v[size_t(i)], sorted[size_t(lo)]);
        EXPECT_LE(v[size_t(i)], sorted[size_t(hi)]);
      }
      // The order inside the band is left open, so the sums are compared instead of the elements.
      long a = 0, b = 0;
      for (int i = lo; i <= hi; ++i) a += v[size_t(i)], b += sorted[size_t(i)];
      EXPECT_EQ(a, b);
    }
  }
}

TEST(LineSplitting, RegionsAndTheirLines) {
  // The lines cover rows 10 to 39 and 50 to 79. The cut has to fall in the blank rows between
  // them, while the strips keep the full width of the region.
  Bitmap two(400, 90);
  DrawLine(two, 10, 30, 8, 8);
  DrawLine(two, 50, 30, 8, 8);  // 10 rows below the first
  const auto lines = Strips(two, 0);
  ASSERT_EQ(lines.size(), 2u);
  for (const LineStrip& s : lines) {
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 399);
    EXPECT_EQ(s.pieceCount, 1);
  }
  EXPECT_LE(lines[0].top, 10);
  EXPECT_GE(lines[0].bottom, 38);
  EXPECT_LT(lines[0].bottom, 50);
  EXPECT_GE(lines[1].top, 40);
  EXPECT_GE(lines[1].bottom, 78);

  // A single-line region is taken whole.
  const auto whole = Strips(two, 1);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].top, 0);
  EXPECT_EQ(whole[0].bottom, 89);
  EXPECT_EQ(whole[0].pieces[0].bottom, 89);

  // A region 2 rows high gives no block.
  EXPECT_TRUE(Strips(two, 1, 20, 22).empty());
  EXPECT_TRUE(Strips(two, 0, 20, 22).empty());
}

TEST(LineSplitting, OneTallBandOfSquareCharactersStaysOneLine) {
  Bitmap img(800, 140);
  // Between the horizontal strokes a row crosses only three vertical ones, 18 of a character's 100
  // columns. Such thin rows inside one tall line must not be taken for a gap between two lines.
  for (int i = 0; i < 6; ++i) {
    const int left = 10 + i * 112;
    img.Box(left, 20, left + 99, 119, 6);
    img.Fill(left, 60, left + 99, 65);
    img.Fill(left + 47, 20, left + 52, 119);
  }
  const auto lines = Strips(img, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0].top, 20);
  EXPECT_GE(lines[0].bottom, 119);
}

TEST(LineSplitting, ThinNoiseBandsAreDropped) {
  Bitmap img(400, 120);
  DrawLine(img, 40, 30, 8, 8);
  // The rules fill all 400 columns, more ink per row than the text has, so the amount of ink in a
  // row cannot be what rejects them. The text must also not be stretched to include them.
  img.Fill(0, 5, 399, 8);      // a 4-row rule above
  img.Fill(0, 100, 399, 104);  // and a 5-row one below
  const auto lines = Strips(img, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0].top, 40);
  EXPECT_GE(lines[0].bottom, 69);
  EXPECT_GT(lines[0].top, 8);
}

TEST(FindFieldLines, OneBoxPerLineFromTheSmallestLeft) {
  Bitmap img(400, 90);
  DrawLine(img, 10, 30, 8, 8);
  DrawLine(img, 50, 30, 5, 8);
  img.Fill(0, 50, 9, 51, 0);
  CharBox boxes[4] = {};
  int count = 0;
  const std::vector<uint8_t> bits = img.Packed();
  ASSERT_EQ(FindFieldLines(bits.data(), 400, 90, boxes, 4, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(boxes[0].left, 7);
  EXPECT_EQ(boxes[1].left, 7);
  // Each box is 3 columns wider than its ink on both sides. The eighth character starts at 10 + 7
  // * 38 = 276 and ends at 305, which gives 308; the shorter line ends at 191 and gives 194.
  EXPECT_EQ(boxes[0].right, 10 + 7 * 38 + 29 + 3);
  EXPECT_EQ(boxes[1].right, 10 + 4 * 38 + 29 + 3);
  EXPECT_LT(boxes[0].bottom, boxes[1].top + 10);
  EXPECT_EQ(FindFieldLines(nullptr, 400, 90, boxes, 4, &count), kErrBadArgument);
}
