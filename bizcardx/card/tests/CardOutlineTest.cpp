// The card's outline in a photo or a loose scan, and its straight cut: a
// rolled, pitched photo is cut upright, a square scan passes unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "card/CardOutline.h"
#include "card/Straighten.h"
#include "testsupport/CardCaptures.h"

namespace cardtest {
namespace {

const CardDesign& Design() {
  static const CardDesign d = CardDesigns(1)[0];
  return d;
}

TEST(CardOutline, CapturesTable) {
  struct Case {
    const char* what;
    CaptureKind kind;
    double roll, pitch;
    bool found, straightened;
  } cases[] = {
      {"tight scan: no surround, no outline", CaptureKind::TightScan, 0, 0, false, false},
      {"loose scan lying square", CaptureKind::LooseScan, 0, 0, true, false},
      {"photo square to the camera", CaptureKind::Photo, 0, 0, true, false},
      {"photo rolled 4 degrees", CaptureKind::Photo, 4, 0, true, true},
      {"photo rolled 10 degrees, pitched 8", CaptureKind::Photo, 10, 8, true, true},
      {"photo rolled -7 degrees, pitched 4", CaptureKind::Photo, 7, 4, true, true},
      {"photo square but pitched 8", CaptureKind::Photo, 0, 8, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureOptions o;
    o.kind = c.kind;
    o.roll = c.roll;
    o.pitch = c.pitch;
    const int index = c.roll == 7 ? 1 : 0;  // odd captures roll the other way
    const RenderedCard card = CaptureCard(Design(), index, o);
    const cv::Mat& g = card.image;
    const CardOutline outline = Card_FindOutline(g.data, g.cols, g.rows, g.step);
    ASSERT_EQ(outline.found, c.found);
    if (c.found) {
      EXPECT_NEAR(outline.roll, card.scene.skewDegrees, 0.6);
      // The card's sides, seen at the pitch, within a few percent.
      EXPECT_NEAR(outline.width, 1200, 1200 * (0.04 + c.pitch / 100));
      EXPECT_NEAR(outline.height, 720, 720 * (0.04 + c.pitch / 100));
    }
    StraightCard straight;
    Card_StraightenCard(g.data, g.cols, g.rows, g.data, 1, &straight);
    EXPECT_EQ(straight.image != nullptr, c.straightened);
    if (straight.image == nullptr) continue;
    EXPECT_EQ(straight.format, 1);
    EXPECT_NEAR(straight.angle, card.scene.skewDegrees * M_PI / 180 * 65536, 0.6 * M_PI / 180 * 65536);
    // The cut is the card alone: it shows no surround of its own.
    EXPECT_FALSE(Card_FindOutline(straight.image, straight.width, straight.height, straight.width).found);
    EXPECT_NEAR(double(straight.width) / straight.height, 1200.0 / 720, 0.08);
  }
}

TEST(CardOutline, ColourCutsKeepTheirChannels) {
  CaptureOptions o;
  o.roll = 6;
  const cv::Mat grey = CaptureCard(Design(), 0, o).image;
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  StraightCard straight;
  Card_StraightenCard(grey.data, grey.cols, grey.rows, colour.data, 2, &straight);
  ASSERT_NE(straight.image, nullptr);
  EXPECT_EQ(straight.format, 2);
  // Bottom-up padded rows (format 4) give the same cut.
  cv::Mat flipped;
  cv::flip(colour, flipped, 0);
  const int stride = (3 * colour.cols + 3) / 4 * 4;
  std::vector<uint8_t> padded(size_t(stride) * colour.rows);
  for (int y = 0; y < colour.rows; ++y) std::memcpy(&padded[size_t(y) * stride], flipped.ptr(y), 3 * colour.cols);
  StraightCard fromPadded;
  Card_StraightenCard(grey.data, grey.cols, grey.rows, padded.data(), 4, &fromPadded);
  ASSERT_NE(fromPadded.image, nullptr);
  ASSERT_EQ(fromPadded.width, straight.width);
  ASSERT_EQ(fromPadded.height, straight.height);
  EXPECT_EQ(std::memcmp(fromPadded.image, straight.image, size_t(3) * straight.width * straight.height), 0);
}

}  // namespace
}  // namespace cardtest
