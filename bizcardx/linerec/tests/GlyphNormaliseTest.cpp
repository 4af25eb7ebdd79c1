// Glyph normalisation: fixed-point helpers, linear and nonlinear drawing,
// ink boxes and the segment glyph of the band.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bizcardx/Card50.h"
#include "linerec/chinese/BandState.h"
#include "linerec/chinese/GlyphNormalise.h"

namespace {

// A full turn is 2048 steps and the amplitude is 1024, so an eighth of a turn gives 1024 x 0.707 =
// 724. Angles outside 0..2048 give 0. The square root rounds down: 14 x 14 = 196 is the last
// square not above 204.
TEST(GlyphNormalise, FixedSineAndSquareRoot) {
  struct Case {
    int angle, value;
  };
  for (const Case c : {Case{0, 0}, {512, 1024}, {1024, 0}, {1536, -1024}, {2048, 0}, {1, 3},
                       {256, 724}, {1280, -724}, {-1, 0}, {2049, 0}})
    EXPECT_EQ(Card_FixedSine(c.angle), c.value) << c.angle;
  EXPECT_EQ(Card_IntSqrt(204), 14);
  EXPECT_EQ(Card_IntSqrt(0), 0);
  EXPECT_EQ(Card_IntSqrt(1 << 30), 32768);
  EXPECT_EQ(Card_IntSqrt(0x7FFFFFFF), 46340);
}

TEST(GlyphNormalise, FiveToOneBoxIsScaledLinearly) {
  std::vector<uint8_t> image(100 * 20, 1);
  const GlyphBox box{0, 99, 0, 19, 100, 20};
  uint8_t glyph[64 * 64];
  // Filling with 7 first shows that the margins are written too and not only the scaled ink.
  std::memset(glyph, 7, sizeof glyph);
  // The long side fills columns 1..62. The short side gets 27 rows, centred at 18..44, where true
  // proportions would leave about 12, so flat glyphs come out thicker than they are.
  ASSERT_EQ(Card_NormaliseGlyph(glyph, box, image.data(), 100, 20), 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      EXPECT_EQ(glyph[y * 64 + x], (y >= 18 && y < 45 && x >= 1 && x < 63) ? 1 : 0) << x << "," << y;
}

TEST(GlyphNormalise, TooLittleInkIsScaledLinearly) {
  // Two ink pixels: the moments fail and the glyph is a plain enlargement.
  std::vector<uint8_t> image(10 * 10, 0);
  image[0] = image[99] = 1;
  const GlyphBox box{0, 9, 0, 9, 10, 10};
  uint8_t glyph[64 * 64];
  GlyphMoments m{};
  // The moments report the box as unusable, yet normalising still succeeds: this failure leads to
  // linear scaling instead of being passed on. The corner pixels land at 1 and 62 because a margin
  // of one pixel is kept.
  EXPECT_EQ(Card_GlyphMoments(box, image.data(), 10, &m), kGlyphUnusable);
  ASSERT_EQ(Card_NormaliseGlyph(glyph, box, image.data(), 10, 10), 0);
  EXPECT_EQ(glyph[1 * 64 + 1], 1);
  EXPECT_EQ(glyph[62 * 64 + 62], 1);
  EXPECT_EQ(glyph[32 * 64 + 32], 0);
}

TEST(GlyphNormalise, CentroidAtTheEdgeIsRefused) {
  // Ink down the first column and one pixel at x = 2 of a 64 x 64 box.
  std::vector<uint8_t> image(64 * 64, 0);
  // The 65 ink pixels have a mean column of 2 / 65, which rounds down to a centroid of 0.
  for (int y = 0; y < 64; ++y) image[y * 64] = 1;
  image[2] = 1;
  const GlyphBox box{0, 63, 0, 63, 64, 64};
  GlyphMoments m{};
  ASSERT_EQ(Card_GlyphMoments(box, image.data(), 64, &m), 0);
  EXPECT_EQ(m.cx, 0);
  AxisParams p{};
  EXPECT_EQ(Card_QuadraticParams(0, &p), kCardBadArgument);
  uint8_t glyph[64 * 64];
  std::memset(glyph, 9, sizeof glyph);
  // Unlike too little ink, a centroid that the axis mapping refuses has no linear fallback. The
  // error is returned and the glyph keeps its old content, so a caller has to check the result
  // before using it.
  EXPECT_EQ(Card_NormaliseGlyph(glyph, box, image.data(), 64, 64), kCardBadArgument);
  EXPECT_EQ(glyph[0], 9);  // untouched
}

TEST(GlyphNormalise, QuadraticParamsMapTheCentroidToTheMiddle) {
  AxisParams p{};
  ASSERT_EQ(Card_QuadraticParams(400, &p), 0);
  // The coefficients add up to 1024, which keeps the far end of the axis in place while the
  // centroid moves to 512. Centroids far from the middle reach the limits instead: a = 1024 for
  // 800, b = 2048 for 200.
  EXPECT_EQ(p.a + p.b, 1024);
  EXPECT_NEAR(Card_MapCoordinate(400, p, 0, 1024), 512, 2);
  EXPECT_EQ(Card_QuadraticParams(800, &p), 0);
  EXPECT_EQ(p.a, 1024);
  EXPECT_EQ(Card_QuadraticParams(200, &p), 0);
  EXPECT_EQ(p.b, 2048);
  EXPECT_EQ(Card_QuadraticParams(1024, &p), kCardBadArgument);
}

TEST(GlyphNormalise, SineAmplitudeIsZeroWhereItsDivisionIsUndefined) {
  const AxisParams identity{0, 1024};
  // Both start at 5, so a 0 below is a value that was written and not one left over.
  int ex = 5, ey = 5;
  // 2v = 1024: the sine is 0.
  Card_SineAmplitudes(identity, GlyphMoments{0, 0, 1024, 0, 100, 900}, identity, &ex, &ey);
  EXPECT_EQ(ex, 0);
  // Half-centroids crossed: v below 0.
  Card_SineAmplitudes(identity, GlyphMoments{0, 600, 200, 0, 100, 900}, identity, &ex, &ey);
  EXPECT_EQ(ex, 0);
  // Half a side apart: no correction; further apart: clamped.
  Card_SineAmplitudes(identity, GlyphMoments{0, 256, 768, 0, 0, 1020}, identity, &ex, &ey);
  EXPECT_EQ(ex, 0);
  // The vertical half-centroids, 0 and 1020, are almost a whole side apart, and the amplitude
  // stops at its limit of 162.
  EXPECT_EQ(ey, 162);
}

TEST(GlyphNormalise, MomentsOfALargeBoxDoNotOverflow) {
  std::vector<uint8_t> image(256 * 256, 1);
  const GlyphBox box{0, 255, 0, 255, 256, 256};
  GlyphMoments m{};
  // All 65536 pixels are ink. Their columns add up to 8355840, and that sum times 1024 no longer
  // fits 32 bits. The centre of the box, 127.5 of 256, lies near 510 on the 1024 scale and is
  // rounded down to 509.
  ASSERT_EQ(Card_GlyphMoments(box, image.data(), 256, &m), 0);
  EXPECT_EQ(m.cx, 509);
  EXPECT_EQ(m.cy, 509);
  EXPECT_LT(m.xl, m.xr);
}

TEST(GlyphNormalise, InkBoundsAndBitExtraction) {
  std::vector<uint8_t> one(5 * 5, 0);
  one[12] = 1;
  int l, t, r, b;
  // A single pixel, here at column 2, row 2, counts as no usable ink. Adding index 18, column 3,
  // row 3, makes the box valid.
  EXPECT_EQ(Card_InkBounds(5, 5, one.data(), &l, &t, &r, &b), kGlyphUnusable);
  one[18] = 1;
  ASSERT_EQ(Card_InkBounds(5, 5, one.data(), &l, &t, &r, &b), 0);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(b, 3);
  const uint8_t bits[2] = {0x81, 0x40};  // one 16-pixel row
  uint8_t out[16];
  // Columns 0..9 are ten pixels, so a room of 9 is refused, as is a row of one byte, which holds
  // only eight. Pixels 0 and 7 come from 0x81 and pixel 9 from 0x40.
  EXPECT_EQ(Card_ExtractBitsToBytes(0, 0, bits, 2, 0, 9, 9, out), 0);
  EXPECT_EQ(Card_ExtractBitsToBytes(0, 0, bits, 1, 0, 9, 10, out), 0);  // row too short
  ASSERT_EQ(Card_ExtractBitsToBytes(0, 0, bits, 2, 0, 9, 10, out), 1);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[7], 1);
  EXPECT_EQ(out[9], 1);
  EXPECT_EQ(out[1], 0);
}

TEST(GlyphNormalise, VerticalSegmentsAreTurnedClockwise) {
  const std::unique_ptr<ChineseBandState> owned = Card_MakeBand();
  ASSERT_NE(owned, nullptr);
  ChineseBandState& band = *owned;
  // An L-shaped mark in a 32 x 32 band.
  std::vector<uint8_t> bits(4 * 32, 0);
  for (int y = 4; y < 28; ++y) bits[y * 4 + 0] |= 0x30;
  for (int x = 2; x < 20; ++x) bits[27 * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  // The band only points at these rows, so the vector has to outlive its use.
  band.bitmap = bits.data();
  band.stride = 4;
  band.height = 32;
  int w = 0, h = 0;
  band.direction = 'H';
  ASSERT_EQ(Card_PrepareSegmentGlyph(band, 0, 25, 0, 31, &w, &h), 1);
  // The width is the requested column range, 0..25, although the ink ends at column 19. The height
  // is cut to the inked rows, 4..27.
  EXPECT_EQ(w, 26);
  EXPECT_EQ(h, 24);
  std::vector<uint8_t> upright(band.glyph, band.glyph + 4096);
  band.direction = 'V';
  ASSERT_EQ(Card_PrepareSegmentGlyph(band, 0, 25, 0, 31, &w, &h), 1);
  // The pixel at column x, row y of the upright glyph moves to row x, column 63 - y.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(band.glyph[x * 64 + 63 - y], upright[y * 64 + x]);
  // Rows limited away from all ink, and the -1 marks, refuse.
  EXPECT_EQ(Card_PrepareSegmentGlyph(band, 0, 25, 29, 31, &w, &h), 0);
  EXPECT_EQ(Card_PrepareSegmentGlyph(band, 0, 25, -1, 31, &w, &h), 0);
  // A band without its copy of the rows has no glyph.
  band.bitmap = nullptr;
  EXPECT_EQ(Card_PrepareSegmentGlyph(band, 0, 25, 0, 31, &w, &h), 0);
}

TEST(GlyphNormalise, BitmapGlyphNeedsInkInItsColumns) {
  std::vector<uint8_t> bits(2 * 10, 0);
  uint8_t glyph[64 * 64];
  EXPECT_EQ(Card_PrepareGlyphFromBitmap(glyph, bits.data(), 2, 0, 15, -1, 9), kCardBadArgument);
  EXPECT_EQ(Card_PrepareGlyphFromBitmap(glyph, bits.data(), 2, 0, 15, 0, 9), kCardBadArgument);
  // Each row byte 0x3C inks columns 2..5, so 24 source pixels have to grow to more than 1000 of
  // the glyph's 4096.
  for (int y = 2; y < 8; ++y) bits[y * 2] = 0x3C;
  EXPECT_EQ(Card_PrepareGlyphFromBitmap(glyph, bits.data(), 2, 0, 15, 0, 9), 0);
  int ink = 0;
  for (uint8_t v : glyph) ink += v;
  EXPECT_GT(ink, 1000);
}

}  // namespace
