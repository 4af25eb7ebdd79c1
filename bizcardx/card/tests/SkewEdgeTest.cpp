// Skew tables and search, text direction, edge map windows and thresholds,
// block thresholding and inversion.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "bizcardx/Card50.h"
#include "card/EdgeMap.h"
#include "card/Skew.h"

namespace {

// Entry i stands for (i - 20) / 4 degrees, so 0 is -5, 20 is level and 40 is +5. Angle (in
// radians), sine and cosine are scaled by 65536: 1 degree is 0.01745 rad, times 65536 gives 1144
// at entry 24.
TEST(SkewTables, QuarterDegreeEntries) {
  const SkewTables& t = Card_SkewTables();
  EXPECT_EQ(t.angle[24], 1144);
  EXPECT_EQ(t.angle[0], -5719);
  EXPECT_EQ(t.angle[20], 0);
  EXPECT_EQ(t.cosine[0], 65287);
  EXPECT_EQ(t.cosine[20], 65536);
  EXPECT_EQ(t.sine[40], 5712);
  // Shear is the unscaled cotangent, the columns per pixel of drift: 229 at a quarter degree, 11
  // at five. Level text never drifts, so entry 20 holds INT32_MAX in place of an infinite value.
  EXPECT_EQ(t.shear[21], 229);
  EXPECT_EQ(t.shear[19], -229);
  EXPECT_EQ(t.shear[40], 11);
  EXPECT_EQ(t.shear[20], INT32_MAX);
}

TEST(SkewSearch, EqualScoresGiveTheLowestIndexAndHintsAreChecked) {
  // With no ink every angle scores alike, so only the tie rule picks the result: entry 10, which
  // is -2.5 degrees.
  std::vector<uint8_t> map(BilevelStride(200) * 100, 0);
  const CardBox box{0, 0, 199, 99};
  int index = -1;
  ASSERT_EQ(Card_EstimateSkew(map.data(), 200, 100, box, 0, &index), 0);
  EXPECT_EQ(index, 10);
  ASSERT_EQ(Card_EstimateSkew(map.data(), 200, 100, box, 1, &index), 0);
  EXPECT_EQ(index, 10);
  EXPECT_EQ(Card_EstimateSkew(map.data(), 200, 100, box, 2, &index), kCardBadArgument);
}

// The cotangent of 1 degree is about 57.3, hence the step of 57 columns; 1 degree is four quarter
// steps past the level entry 20, giving 24.
TEST(SkewSearch, ShearedLinesFindTheirAngle) {
  // Lines descending one pixel every 57 columns (1 degree).
  const int w = 300, h = 200, stride = BilevelStride(w);
  std::vector<uint8_t> map(stride * h, 0);
  for (int line = 0; line < 6; ++line)
    for (int x = 10; x < 290; ++x) SetBit(map.data(), stride, x, 30 + line * 25 + x / 57);
  int index = 0;
  ASSERT_EQ(Card_EstimateSkew(map.data(), w, h, {0, 0, 299, 199}, 0, &index), 0);
  EXPECT_EQ(index, 24);
}

TEST(TextDirection, DenseEdgesAreNoCard) {
  const int w = 100, h = 100, stride = BilevelStride(w);
  std::vector<uint8_t> map(stride * h, 0);
  for (int y = 0; y < h; ++y)  // density 0.2
    for (int x = 0; x < w; x += 5) SetBit(map.data(), stride, x, y);
  int16_t hint = 0;
  EXPECT_EQ(Card_TextDirectionHint(map.data(), w, h, {0, 0, 99, 99}, &hint), kCardUnsupported);
  // Horizontal text lines: row bands.
  std::vector<uint8_t> lines(stride * h, 0);
  // Four bands of 12 rows with 10 empty rows between them. With 30 pixels in each row they hold
  // 1440 of 10000 pixels, so the density of 0.144 stays below the 0.2 refused above.
  for (int band = 0; band < 4; ++band)
    for (int y = 10 + band * 22; y < 22 + band * 22; ++y)
      for (int x = 5; x < 95; x += 3) SetBit(lines.data(), stride, x, y);
  ASSERT_EQ(Card_TextDirectionHint(lines.data(), w, h, {0, 0, 99, 99}, &hint), 0);
  EXPECT_EQ(hint, 0);
}

// Neighbouring windows overlap by eight columns, 150 to 157, and each gives up four of them at the
// shared edge. The outputs therefore run 0 to 153 and 154 to 299, with no column missing or
// written twice.
TEST(EdgeWindows, TilesMeetExactly) {
  const auto grid = Card_WindowGrid(300, 300);
  ASSERT_EQ(grid.size(), 4u);
  EXPECT_EQ(grid[0].window.left, 0);
  EXPECT_EQ(grid[0].window.right, 157);
  EXPECT_EQ(grid[0].output.right, 153);
  EXPECT_EQ(grid[1].window.left, 150);
  EXPECT_EQ(grid[1].window.right, 299);
  EXPECT_EQ(grid[1].output.left, 154);
  EXPECT_EQ(grid[1].output.right, 299);
  EXPECT_EQ(Card_WindowGrid(256, 256).size(), 1u);
}

TEST(EdgeThresholds, FlatGradientsGiveNoEdges) {
  std::vector<int16_t> gx(64 * 64, 0), gy(64 * 64, 0);
  gx[100] = 49;
  int high = 0, low = 0;
  ASSERT_EQ(Card_CannyThresholds(gx.data(), gy.data(), 64, 64, &high, &low), 0);
  EXPECT_EQ(high, 2048);
  // A faint ramp has no edges; a dark square on paper has.
  std::vector<uint8_t> grey(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) grey[y * 64 + x] = static_cast<uint8_t>(100 + x / 8);
  uint8_t* map = nullptr;
  CardScratch scratch;
  ASSERT_EQ(Card_EdgeMap(scratch, grey.data(), 64, 64, {0, 0, 63, 63}, &map), 0);
  int ink = 0;
  for (int i = 0; i < BilevelStride(64) * 64; ++i) ink += PopCount8(map[i]);
  EXPECT_EQ(ink, 0);
  // The caller owns the returned map and must free it before the next call overwrites the pointer.
  std::free(map);
  for (int y = 20; y < 44; ++y)
    for (int x = 20; x < 44; ++x) grey[y * 64 + x] = 10;
  ASSERT_EQ(Card_EdgeMap(scratch, grey.data(), 64, 64, {0, 0, 63, 63}, &map), 0);
  // The square starts at column 20, and the edge may fall on either side of that step. Its flat
  // interior must stay empty.
  EXPECT_TRUE(BitAt(map, BilevelStride(64), 20, 32) || BitAt(map, BilevelStride(64), 19, 32));
  EXPECT_FALSE(BitAt(map, BilevelStride(64), 32, 32));
  std::free(map);
}

// A grey image with one byte per pixel, plus an edge mask and an output bitmap of the same size
// with one bit per pixel.
struct Block {
  int w, h;
  std::vector<uint8_t> grey, mask, rec;
  Block(int w_, int h_, uint8_t paper) : w(w_), h(h_), grey(w_ * h_, paper),
      mask(BilevelStride(w_) * h_, 0), rec(BilevelStride(w_) * h_, 0) {}
  int Threshold(int* uniform, int* value) {
    int32_t ink = 0;
    // Box corners are inclusive, hence the - 1. The same box serves as source and destination, so
    // output pixels line up with grey ones.
    const CardBox box{0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
    CardScratch scratch;
    EXPECT_EQ(Card_ThresholdBlock(scratch, grey.data(), w, h, box, mask.data(), rec.data(), BilevelStride(w), box,
                                  uniform, value, &ink),
              0);
    return ink;
  }
};

TEST(ThresholdBlock, UniformBlocksAndFewGreyValues) {
  Block few(64, 64, 200);
  for (int i = 0; i < 60; ++i) SetBit(few.mask.data(), 8, i, 5);  // 60 mask pixels of 4096: under 1/64
  int uniform = 0, value = 0;
  EXPECT_EQ(few.Threshold(&uniform, &value), 0);
  EXPECT_EQ(uniform, 1);
  EXPECT_EQ(value, 200);
  // 9 distinct grey values under the mask: cut at 128.
  Block nine(64, 64, 200);
  // 144 mask pixels exceed 4096 / 64 = 64, so the block is not taken as uniform. Each of the nine
  // values occurs 16 times; 90, 100, 110 and 120 lie under 128, which makes 64 ink pixels.
  for (int i = 0; i < 9 * 16; ++i) {
    const int x = i % 64, y = i / 64 + 10;
    SetBit(nine.mask.data(), 8, x, y);
    nine.grey[y * 64 + x] = static_cast<uint8_t>(90 + (i % 9) * 10);  // 90..170
  }
  const int ink = nine.Threshold(&uniform, &value);
  EXPECT_EQ(uniform, 0);
  EXPECT_EQ(value, 128);
  int below = 0;
  for (uint8_t g : nine.grey) below += g < 128;
  EXPECT_EQ(ink, below);
}

TEST(FixInverseBlocks, LightTextOnDarkIsTurned) {
  const int w = 64, h = 16, stride = BilevelStride(w);
  std::vector<uint8_t> rec(stride * h, 0xFF);
  for (int x = 20; x < 30; ++x) ClearBit(rec.data(), stride, x, 8);  // the "text"
  // Together with the ten text pixels this leaves 18 clear pixels, which become the ink count once
  // the block is turned.
  rec[3 * stride + 7] = 0;  // one empty byte
  LayoutRegion* block = Layout_NewRegion();
  block->SetBox({0, 0, 63, 15});
  block->inkCount = 64 * 16 - 18;
  Card_FixInverseBlocks(rec.data(), w, h, block);
  EXPECT_EQ(block->inkCount, 18);
  EXPECT_TRUE(BitAt(rec.data(), stride, 25, 8));
  EXPECT_FALSE(BitAt(rec.data(), stride, 5, 5));
  Layout_FreeRegionList(&block);
}

}  // namespace
