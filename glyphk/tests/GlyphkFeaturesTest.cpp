// The 392-value feature: scales, maps, segments, blur and quantisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "GlyphFeatures.h"
#include "glyphk/glyphk.h"

namespace {

// A work image (one-pixel border) from rows of '#' and '.'.
std::vector<uint8_t> Work(const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size());
  const int w = static_cast<int>(rows[0].size());
  std::vector<uint8_t> work(static_cast<size_t>(w + 2) * (h + 2), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) work[(y + 1) * (w + 2) + x + 1] = rows[y][x] == '#' ? 1 : 0;
  return work;
}

TEST(GlyphkFeatures, ScalesKeepTheLongerSideAndShrinkTheShorter) {
  // S(170) from the sine table: t = 42, f = 2.
  auto sine = [](int k) { return static_cast<int>(std::floor(1024.0 * std::sin(k * M_PI / 256.0))); };
  const int s170 = (2 * sine(43) + 2 * sine(42)) / 4;
  EXPECT_EQ(glyphk::QuarterSine(170), s170);
  EXPECT_EQ(glyphk::QuarterSine(512), 1024);
  EXPECT_EQ(glyphk::QuarterSine(0), 0);
  const int len170 = static_cast<int>(std::floor(std::sqrt(s170 * 1024.0)));
  struct Case {
    int W, H, sx, sy;
  } cases[] = {{30, 30, 1024, 1024}, {30, 10, 1024, len170}, {10, 30, len170, 1024}};
  for (const Case& c : cases) {
    int sx = 0, sy = 0;
    glyphk::AxisScales(c.W, c.H, &sx, &sy);
    EXPECT_EQ(sx, c.sx) << c.W << "x" << c.H;
    EXPECT_EQ(sy, c.sy) << c.W << "x" << c.H;
  }
  // Five fraction bits below 0x200000, whole roots times 32 above.
  EXPECT_EQ(glyphk::Len(4), 64u);
  EXPECT_EQ(glyphk::Len(0x200000), glyphk::Isqrt(0x200000) * 32);
  EXPECT_EQ(glyphk::Isqrt(15), 3u);
  EXPECT_EQ(glyphk::Isqrt(16), 4u);
}

TEST(GlyphkFeatures, DominoGivesTheHandComputedVector) {
  // Two pixels side by side: one east segment and one west segment at row
  // cell 1 (y scale len(S(256)) = 861), columns 0 and 10, blurred.
  const auto work = Work({"##"});
  uint8_t raw[392];
  ASSERT_EQ(glyphk::ExtractFeatures(work.data(), 2, 1, raw), glyphk::kFeatureOk);
  std::vector<uint8_t> expected(392, 0);
  expected[0] = 250;
  expected[7] = 37;
  const int west = 4 * 49;
  expected[west + 2] = 50;
  expected[west + 3] = 250;
  expected[west + 4] = 50;
  expected[west + 9] = 4;
  expected[west + 10] = 50;
  expected[west + 11] = 4;
  EXPECT_EQ(std::vector<uint8_t>(raw, raw + 392), expected);
}

TEST(GlyphkFeatures, BlankAndSinglePixelImages) {
  uint8_t raw[392];
  std::fill(raw, raw + 392, uint8_t{9});
  const auto blank = Work({"...", "..."});
  EXPECT_EQ(glyphk::ExtractFeatures(blank.data(), 3, 2, raw), kGlyphkNoInk);
  EXPECT_EQ(std::count(raw, raw + 392, 0), 392);

  std::fill(raw, raw + 392, uint8_t{9});
  const auto dot = Work({"...", ".#.", "..."});
  EXPECT_EQ(glyphk::ExtractFeatures(dot.data(), 3, 3, raw), glyphk::kFeatureOk);
  EXPECT_EQ(std::count(raw, raw + 392, 0), 392);
}

TEST(GlyphkFeatures, EachDirectionFillsItsPlane) {
  // A diagonal stroke down-right emits south-east (1) and north-west (5)
  // segments; a vertical one south (2) and north (6).
  struct Case {
    std::vector<std::string> rows;
    std::vector<int> planes;
  } cases[] = {
      {{"#..", ".#.", "..#"}, {1, 5}},
      {{"..#", ".#.", "#.."}, {3, 7}},
      {{"#", "#", "#"}, {2, 6}},
      {{"###"}, {0, 4}},
  };
  for (const Case& c : cases) {
    const auto work = Work(c.rows);
    uint8_t raw[392];
    ASSERT_EQ(glyphk::ExtractFeatures(work.data(), static_cast<int>(c.rows[0].size()),
                                      static_cast<int>(c.rows.size()), raw),
              glyphk::kFeatureOk);
    for (int plane = 0; plane < 8; ++plane) {
      const int sum = std::accumulate(raw + plane * 49, raw + plane * 49 + 49, 0);
      const bool expected = std::find(c.planes.begin(), c.planes.end(), plane) != c.planes.end();
      EXPECT_EQ(sum > 0, expected) << c.rows[0] << " plane " << plane;
    }
  }
}

}  // namespace
