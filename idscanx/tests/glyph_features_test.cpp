#include <gtest/gtest.h>

#include <vector>

#include "glyph_features.h"

using namespace idscanx;

namespace {

std::vector<uint8_t> Blank(int w, int h) { return std::vector<uint8_t>(size_t(w * h), 0); }
void Set(std::vector<uint8_t>& g, int w, int x, int y) { g[size_t(y * w + x)] = 1; }
int InkCount(const SquareImage& s) {
  int n = 0;
  for (auto v : s) n += v;
  return n;
}

TEST(CleanGlyph, RemovesLonePixelsAndLinesOfThreeButKeepsColumnZero) {
  auto g = Blank(5, 5);
  Set(g, 5, 2, 2);
  CleanGlyph(g.data(), 5, 5);
  EXPECT_EQ(g, Blank(5, 5));

  g = Blank(5, 5);
  Set(g, 5, 0, 2);
  CleanGlyph(g.data(), 5, 5);
  EXPECT_EQ(g[2 * 5 + 0], 1) << "column 0 above the last row stays";

  // A pixel whose three neighbours form the whole row above it goes; the
  // judgement uses the image before the clean-up.
  g = Blank(7, 7);
  for (int x = 1; x <= 5; ++x) Set(g, 7, x, 2);
  for (int x = 1; x <= 5; ++x) Set(g, 7, x, 3);
  Set(g, 7, 3, 4);
  auto before = g;
  CleanGlyph(g.data(), 7, 7);
  EXPECT_EQ(g[4 * 7 + 3], 0);
  EXPECT_EQ(g[2 * 7 + 3], 1);
  // Sizes outside 3..127 (or both sides below 3) are left alone.
  auto wide = Blank(128, 4);
  Set(wide, 128, 60, 2);
  CleanGlyph(wide.data(), 128, 4);
  EXPECT_EQ(wide[2 * 128 + 60], 1);
}

TEST(CleanGlyph, ThickensSparseGlyphsDownwards) {
  // One horizontal stroke of one row: every pixel grows one row down.
  auto g = Blank(12, 12);
  for (int x = 2; x <= 9; ++x) Set(g, 12, x, 5);
  CleanGlyph(g.data(), 12, 12);
  for (int x = 3; x <= 8; ++x) {
    EXPECT_EQ(g[5 * 12 + x], 1);
    EXPECT_EQ(g[6 * 12 + x], 1) << x;
    EXPECT_EQ(g[7 * 12 + x], 0) << "the new row sees the old one as ink";
  }
}

TEST(NormaliseGlyph, OversizeGlyphGivesTheMiddleBar) {
  auto g = Blank(300, 20);
  for (auto& v : g) v = 1;
  SquareImage sq;
  NormaliseGlyph(g.data(), 300, 20, sq);
  EXPECT_EQ(InkCount(sq), 124);
  for (int c = 1; c <= 62; ++c) EXPECT_TRUE(sq[size_t(32 * 64 + c)] && sq[size_t(33 * 64 + c)]);
}

TEST(NormaliseGlyph, StrokeWidthDecidesErosion) {
  auto block = Blank(20, 20);
  for (int y = 1; y <= 18; ++y)
    for (int x = 1; x <= 18; ++x) Set(block, 20, x, y);
  EXPECT_EQ(GlyphStrokeWidth(block.data(), 20, 20), 324 / 68);
  // Two ink pixels in column 0 vanish with the erosion: the square is the
  // block alone, as for the block without them.
  auto marked = block;
  Set(marked, 20, 0, 0);
  Set(marked, 20, 0, 1);
  SquareImage a, b;
  NormaliseGlyph(marked.data(), 20, 20, a);
  NormaliseGlyph(block.data(), 20, 20, b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(InkCount(a), 62 * 62);
  auto thin = Blank(20, 20);
  for (int y = 1; y <= 18; ++y) Set(thin, 20, 9, y), Set(thin, 20, 10, y);
  EXPECT_LT(GlyphStrokeWidth(thin.data(), 20, 20), 4);
}

TEST(MapProfile, EndsAtLoAndHiAndASingleEntryMapsEverywhere) {
  int pos[62];
  std::vector<int> one(40, 0);
  one[17] = 5;
  MapProfile(one.data(), 40, pos);
  for (int k = 0; k < 62; ++k) EXPECT_EQ(pos[k], 17);

  std::vector<int> v(50, 0);
  for (int i = 10; i <= 39; ++i) v[size_t(i)] = i < 20 ? 6 : 2;  // mass to the left
  MapProfile(v.data(), 50, pos);
  EXPECT_EQ(pos[0], 10);
  EXPECT_GE(pos[61], 38) << "hi, up to the float drift of 61 steps";
  EXPECT_LE(pos[61], 39);
  for (int k = 1; k < 62; ++k) EXPECT_GE(pos[k], pos[k - 1]);
  EXPECT_LT(pos[30], 25) << "the centre of mass sits at the middle";
}

TEST(ExtractGlyphFeatures, LayersPlanesAndBlocks) {
  // Direction planes 4..7 are planes 0..3 with the ring halves exchanged.
  for (int code : {0x01, 0x1E, 0x5A, 0xF0, 0x37})
    for (int d = 0; d < 4; ++d)
      EXPECT_EQ(DirectionValue(4 + d, code), DirectionValue(d, ((code & 15) << 4) | (code >> 4)));

  SquareImage sq{};
  // Row 10: ink at columns 30 and 31 (scan 0 finds 30, whose east
  // neighbour is ink) and at 40 (outside scan 0).
  sq[size_t(10 * 64 + 30)] = 1;
  sq[size_t(10 * 64 + 31)] = 1;
  sq[size_t(10 * 64 + 40)] = 1;
  RawFeatures f;
  ExtractGlyphFeatures(sq, f);
  const int zone = 10 / 8;
  int layer0 = 0;
  for (int plane = 0; plane < 8; ++plane) {
    const int base = plane == 6 ? 193 : plane * 32;
    layer0 += f[size_t(base + zone)];
    EXPECT_EQ(f[size_t(256 + base + zone)], 0) << "no stroke start after position 30";
  }
  EXPECT_GT(layer0, 0);
  EXPECT_EQ(f[192], 0);
  EXPECT_EQ(f[256 + 192], 0);
  EXPECT_EQ(f[size_t(512 + (10 / 4) * 16 + 30 / 4)], 2);
  EXPECT_EQ(f[size_t(512 + (10 / 4) * 16 + 40 / 4)], 1);
  // Plane 6 lands one place up (code 16: east neighbour only).
  EXPECT_EQ(f[size_t(193 + zone)], DirectionValue(6, 16));
  EXPECT_EQ(f[size_t(7 * 32 + zone)], DirectionValue(7, 16));
}

TEST(ProjectGlyphFeatures, ShiftsOffsetsAndClamps) {
  std::vector<int16_t> m(64 * 768, 0);
  m[0] = 16384;             // row 0: 4 x 16384 >> 15 = 2
  m[768] = -1;              // row 1: -4 >> 15 = -1 (arithmetic)
  m[2 * 768] = 32767;       // row 2: far above 255
  m[3 * 768 + 1] = -32768;  // row 3: far below 0
  RawFeatures f{};
  f[0] = 4;
  f[1] = 200;
  ProjectedFeatures out;
  ProjectGlyphFeatures(f, m, out);
  EXPECT_EQ(out[0], 129);
  EXPECT_EQ(out[1], 126);
  EXPECT_EQ(out[2], 127 + 3);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[4], 127);
  f[0] = 240;
  ProjectGlyphFeatures(f, m, out);
  EXPECT_EQ(out[2], 255);
}

}  // namespace
