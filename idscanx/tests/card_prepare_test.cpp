// Card preparation without a model: angle tables, the colour test, the
// resize, the skew search's sort and choice, and the rectangle checks.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "angle_tables.h"
#include "card_prepare.h"
#include "card_steps.h"
#include "engine_state.h"

using namespace idscanx;

TEST(AngleTables, FourSignificantDigits) {
  EXPECT_EQ(CosDeg(1), 0.9998);
  EXPECT_EQ(SinDeg(1), 0.01745);
  EXPECT_EQ(CosDeg(45), 0.7071);
  EXPECT_EQ(SinDeg(-48), -0.7431);
  EXPECT_EQ(CosDeg(135), -0.7071);
  EXPECT_EQ(CosDeg(90), 0.0);
  EXPECT_EQ(LineSinDeg(-15), -0.2588);
  EXPECT_EQ(LineCosDeg(0), 1.0);
}

namespace {

std::vector<uint8_t> Bgr(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
  for (size_t i = 0; i < px.size(); i += 3) px[i] = b, px[i + 1] = g, px[i + 2] = r;
  return px;
}

}  // namespace

TEST(Prepare, ColourTestAndRectangles) {
  PreparedCard card;
  // A black-and-white page.
  std::vector<uint8_t> grey = Bgr(200, 150, 240, 240, 240);
  for (size_t i = 0; i < grey.size() / 2; ++i) grey[i] = 0;
  EXPECT_EQ(PrepareCardImage(grey.data(), 200, 150, 0, 0, 199, 149, card), kErrNotColour);
  // Coloured pixels scattered: no 3 x 3 block of them.
  std::vector<uint8_t> dots = Bgr(200, 150, 200, 200, 200);
  for (int y = 0; y < 150; y += 2)
    for (int x = 0; x < 200; x += 2) dots[(size_t(y) * 200 + size_t(x)) * 3] = 255, dots[(size_t(y) * 200 + size_t(x)) * 3 + 2] = 90;
  EXPECT_EQ(CountColourMarks(dots.data(), 200, 0, 0, 199, 149), 0);
  EXPECT_EQ(PrepareCardImage(dots.data(), 200, 150, 0, 0, 199, 149, card), kErrNotColour);
  // A coloured card passes the test; the border rows never count.
  std::vector<uint8_t> blue = Bgr(200, 150, 230, 200, 150);
  EXPECT_EQ(CountColourMarks(blue.data(), 200, 0, 0, 199, 149), 198 * 148);
  // A rectangle reaching outside the image is refused before it is read.
  EXPECT_EQ(PrepareCardImage(blue.data(), 200, 150, 0, 0, 200, 149, card), kErrBadArgument);
  EXPECT_EQ(PrepareCardImage(blue.data(), 200, 150, -1, 0, 199, 149, card), kErrBadArgument);
  EXPECT_EQ(PrepareCardImage(nullptr, 200, 150, 0, 0, 199, 149, card), kErrBadArgument);
  EXPECT_TRUE(card.grey.empty());
}

TEST(Resize, SizesAndFixedPointPositions) {
  GreyImage src(500, 300, 100);
  GreyImage out;
  const double s2 = std::sqrt(2500000.0 / (500.0 * 300.0));
  ASSERT_EQ(ResizeGrey(src, s2, out), 0);
  EXPECT_NEAR(s2, 4.08, 0.005);
  EXPECT_EQ(out.width, int(s2 * 500));
  EXPECT_EQ(out.height, int(s2 * 300));
  EXPECT_EQ(out.At(out.width - 1, out.height - 1), 100);  // the last positions are retained, not read past

  // A small resize: an even ramp stays a ramp.
  GreyImage ramp(8, 2);
  for (int x = 0; x < 8; ++x) ramp.At(x, 0) = ramp.At(x, 1) = uint8_t(x * 30);
  ASSERT_EQ(ResizeGrey(ramp, 0.5, out), 0);
  EXPECT_EQ(out.width, 4);
  EXPECT_EQ(out.height, 1);
  for (int x = 1; x < 4; ++x) EXPECT_GT(out.At(x, 0), out.At(x - 1, 0));

  // Positions over 32 bits: a wide source keeps its far values.
  GreyImage wide(40000, 2, 0);
  for (int x = 39000; x < 40000; ++x) wide.At(x, 0) = wide.At(x, 1) = 200;
  ASSERT_EQ(ResizeGrey(wide, 1.0, out), 0);
  EXPECT_EQ(out.width, 40000);
  EXPECT_GT(out.At(39500, 0), 150);

  EXPECT_EQ(ResizeGrey(src, 0.0000001, out), kErrBadArgument);
  GreyImage tall(2, 40000, 9);
  EXPECT_EQ(ResizeGrey(tall, 2.0, out), kErrBadArgument);  // a side over 65,535
}

TEST(SkewSearch, PartitionSortTieOrderAndChoice) {
  std::vector<AnglePeak> equal;
  for (int a = 0; a < 5; ++a) equal.push_back({a, 7, 0, 0, 0});
  SortByHeight(equal);
  const int order[5] = {1, 2, 3, 4, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(equal[size_t(i)].angle, order[i]);

  // No accepted peak anywhere: the search's first angle.
  std::vector<AnglePeak> none;
  for (int a = -45; a <= 132; a += 3) none.push_back({a, 0, 0, 0, 0});
  EXPECT_EQ(ChooseAngle(none, 3).angle, -45);

  // The highest narrow peak with a score, replaced by a steeper one close in height.
  std::vector<AnglePeak> peaks = {{-3, 900, 0, 10, 0.2}, {0, 1000, 0, 10, 0.3}, {3, 850, 0, 10, 0.5},
                                  {6, 700, 0, 10, 0.9}, {9, 1200, 0, 30, 0.9}};
  EXPECT_EQ(ChooseAngle(peaks, 6).angle, 3);
  EXPECT_EQ(ChooseAngle(peaks, 2).angle, 0);

  GreyImage tiny(7, 40, 128);
  int angle = 99;
  EXPECT_EQ(EstimateSkew(tiny, angle), kErrBadArgument);
}

TEST(SkewSearch, ProfileOfFewBinsHasNoPeak) {
  const AnglePeak p = AnalyseProfile(5, std::vector<long>(11, 1000));
  EXPECT_EQ(p.height, 0);
  EXPECT_EQ(p.score, 0);
}

TEST(Variant, SmoothRegionsAndClampedOnes) {
  GreyImage flat(400, 300, 180);
  EXPECT_GT(RegionSmoothness(flat, 10, 10, 100, 100), 0.9);
  GreyImage busy(400, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) busy.At(x, y) = uint8_t((x / 2 + y / 2) % 2 ? 60 : 200);
  EXPECT_LT(RegionSmoothness(busy, 10, 10, 100, 100), 0.1);
  EXPECT_EQ(RegionSmoothness(flat, 500, 10, 600, 100), 0.0);  // clamped to nothing
  EXPECT_EQ(VariantFlag(flat, {100, 250, 333, 280}, false, false), 2);
  EXPECT_EQ(VariantFlag(busy, {100, 250, 333, 280}, false, false), 1);
  EXPECT_EQ(VariantFlag(flat, {0, 0, -1, 0}, true, false), 1);  // no box width
}

TEST(Prepare, WithoutModelTheProbesFail) {
  TQOCR_IdScanXExit();
  std::vector<uint8_t> card = Bgr(300, 200, 230, 200, 150);
  PreparedCard out;
  EXPECT_EQ(PrepareCardImage(card.data(), 300, 200, 0, 0, 299, 199, out), kErrNotInitialised);
  EXPECT_TRUE(out.grey.empty());
}

// A dark dot on each side of the centre lands where the turn puts it: the
// source position of an output pixel is rounded, not cut towards the centre.
TEST(Deskew, DotsLandWhereTheTurnPutsThem) {
  constexpr int kW = 201, kH = 151, kAngle = 7;
  const double c = CosDeg(kAngle), s = SinDeg(kAngle);
  for (const auto& [u, v] : {std::pair{40, 30}, {-40, 30}, {40, -30}, {-40, -30}, {-6, -5}, {25, -45}}) {
    GreyImage src(kW, kH, 220);
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) src.At(kW / 2 + u + x, kH / 2 + v + y) = 0;
    const GreyImage out = Deskew(src, kAngle);
    const double ex = out.width / 2 + u * c - v * s, ey = out.height / 2 + u * s + v * c;
    double sum = 0, sx = 0, sy = 0;
    for (int y = int(ey) - 6; y <= int(ey) + 6; ++y)
      for (int x = int(ex) - 6; x <= int(ex) + 6; ++x) {
        const double ink = 220.0 - out.At(x, y);
        sum += ink, sx += ink * x, sy += ink * y;
      }
    ASSERT_GT(sum, 0) << u << "," << v;
    EXPECT_NEAR(sx / sum, ex, 0.5) << u << "," << v;
    EXPECT_NEAR(sy / sum, ey, 0.5) << u << "," << v;
  }
}
