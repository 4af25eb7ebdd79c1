/*
 * Checks how a packed one-bit glyph becomes a feature vector and how two vectors are compared.
 * Latin_NormaliseGlyph scales the glyph onto the 64 x 64 grid held in LatinFeatureGrids; the
 * density and direction steps read that grid into one raw vector, at offsets 0 and 64, and
 * Latin_ProjectFeatures makes the final features from it. The steps share the grids object, so
 * normalising has to come first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LatinFixtures.h"
#include "latin/GlyphFeatures.h"

namespace {

using latintest::Block;
using latintest::Glyph;

// Grid cells hold 0 or 1, so the sum over a row is its number of inked cells.
int GridInk(const LatinFeatureGrids& grids, int row) {
  int n = 0;
  for (int x = 0; x < kLatinGrid; ++x) n += grids.norm[row * kLatinGrid + x];
  return n;
}

TEST(LatinFeaturesTest, BarFillsTheGridBetweenItsEdges) {
  LatinFeatureGrids grids{};
  const auto bar = Block(1, 40);
  int h = 0, w = 0;
  EXPECT_EQ(Latin_NormaliseGlyph(grids, bar.data(), 1, 40, &h, &w), 0);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 40);
  EXPECT_EQ(GridInk(grids, 0), 0);
  EXPECT_EQ(GridInk(grids, 63), 0);
  for (int r = 1; r <= 62; ++r) {
    // Both sides are stretched to the 62 inner cells regardless of proportion: a bar one pixel
    // wide fills as many columns as rows, and a one-cell margin stays clear all round.
    EXPECT_EQ(GridInk(grids, r), 62) << r;
    EXPECT_EQ(grids.norm[r * 64], 0);
    EXPECT_EQ(grids.norm[r * 64 + 63], 0);
  }
}

TEST(LatinFeaturesTest, EmptyAndDegenerateGlyphs) {
  LatinFeatureGrids grids{};
  uint8_t raw[kLatinRawFeatures] = {};
  uint8_t out[kLatinFeatures];
  // A row of 30 pixels takes 4 whole bytes, hence 4 * 20.
  const std::vector<uint8_t> empty(4 * 20, 0);
  int h = -1, w = -1;
  Latin_NormaliseGlyph(grids, empty.data(), 30, 20, &h, &w);
  Latin_DensityFeatures(grids, raw);
  Latin_DirectionFeatures(grids, raw + 64);
  Latin_ProjectFeatures(out, raw);
  for (uint8_t v : raw) EXPECT_EQ(v, 0);
  // The projection is offset: an all-zero raw vector lands on 127, not on 0.
  for (uint8_t v : out) EXPECT_EQ(v, 127);
  // A side below 1 gives an empty grid.
  std::memset(grids.norm, 1, sizeof grids.norm);
  Latin_NormaliseGlyph(grids, empty.data(), 0, 20, &h, &w);
  EXPECT_EQ(h, 0);
  for (uint8_t v : grids.norm) ASSERT_EQ(v, 0);
}

TEST(LatinFeaturesTest, LargeGlyphsAreSampledInBlocks) {
  LatinFeatureGrids grids{};
  // 90 rows: squares of 3; a one-pixel checkerboard has no majority anywhere.
  std::vector<std::string> rows(90, std::string(60, '.'));
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 60; ++x)
      if ((x + y) % 2 == 0 || y == 0 || y == 89 || x == 0 || x == 59) rows[y][x] = '#';
  // The parity of a square's corner alternates from one 3 x 3 square to the next, so squares with
  // 5 inked pixels lie beside squares with 4.
  const auto checker = Glyph(rows);
  int h = 0, w = 0;
  Latin_NormaliseGlyph(grids, checker.data(), 60, 90, &h, &w);
  EXPECT_EQ(h, 90);
  // Interior squares of 3 x 3 hold 4 or 5 inked pixels of 9: 5 wins, 4 loses.
  int inked = 0;
  for (int r = 20; r < 40; ++r) inked += GridInk(grids, r);
  EXPECT_GT(inked, 0);
  EXPECT_LT(inked, 20 * 62);
}

TEST(LatinFeaturesTest, DirectionTableRows) {
  const struct {
    int pattern;
    uint8_t mask;
  } rows[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0},
              {9, 3}, {17, 1}, {18, 9}, {36, 12}, {41, 11}, {0x81, 0}, {0xC1, 0}, {0x11, 1}};
  for (const auto& r : rows) EXPECT_EQ(kLatinDirectionTable[r.pattern], r.mask) << r.pattern;
}

TEST(LatinFeaturesTest, DirectionCountsOfASquareOutline) {
  LatinFeatureGrids grids{};
  uint8_t raw[kLatinRawFeatures] = {};
  const auto square = Block(30, 30);
  int h = 0, w = 0;
  Latin_NormaliseGlyph(grids, square.data(), 30, 30, &h, &w);
  Latin_DensityFeatures(grids, raw);
  // Each direction has 49 counts, a 7 x 7 layout stored column by column: 7 * 3 + 0 is the middle
  // of the top edge, 7 * 0 + 3 the middle of the left edge.
  Latin_DirectionFeatures(grids, raw + 64);
  // Blocks of 8 x 8 cells: the inner ones are full.
  EXPECT_EQ(raw[1 * 8 + 1], 64);
  // A straight top edge is horizontal (direction 0), never vertical there.
  EXPECT_GT(raw[64 + 0 * 49 + 7 * 3 + 0], 0);
  EXPECT_EQ(raw[64 + 2 * 49 + 7 * 3 + 0], 0);
  // The left edge is vertical (direction 2).
  EXPECT_GT(raw[64 + 2 * 49 + 7 * 0 + 3], 0);
}

// The distance is the sum of squared differences over 64 bytes: one difference of 255 gives 65025,
// and 64 of them give 4161600, far beyond 16 bits.
TEST(LatinFeaturesTest, Distance) {
  uint8_t a[64], b[64];
  std::memset(a, 200, 64);
  std::memcpy(b, a, 64);
  EXPECT_EQ(Latin_FeatureDistance(a, b), 0);
  std::memset(a, 0, 64);
  std::memset(b, 0, 64);
  b[17] = 255;
  EXPECT_EQ(Latin_FeatureDistance(a, b), 65025);
  std::memset(b, 255, 64);
  EXPECT_EQ(Latin_FeatureDistance(a, b), 64 * 65025);
}

}  // namespace
