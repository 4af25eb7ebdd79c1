// blockcut's skew entry on pages turned by known angles, blank and noisy
// pages, and vertical columns.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TestPages.h"
#include "engines/blockcut/blockcut.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Measured {
  int32_t result, p, q;
  double Degrees() const { return std::atan2(double(q), double(p)) * 180.0 / kPi; }
};

Measured Skew(const testpages::PackedPage& page) {
  Measured m{};
  m.result = skew(page.bits.data(), nullptr, page.width, page.height, 300, &m.p, &m.q);
  return m;
}

class SkewAngles : public testing::TestWithParam<double> {};

TEST_P(SkewAngles, RecoversTheSlopeOfTurnedTextLines) {
  const double degrees = GetParam();
  const auto page = testpages::Pack(testpages::TextLinesPage(1700, 2200, degrees));
  const Measured m = Skew(page);
  ASSERT_EQ(m.result, 0);
  EXPECT_GT(m.p, 0);
  // q / p is dy / dx with y down: lines falling to the right give q > 0.
  EXPECT_NEAR(m.Degrees(), degrees, 0.1) << "p " << m.p << " q " << m.q;
}

INSTANTIATE_TEST_SUITE_P(BothDirections, SkewAngles,
                         testing::Values(-11.0, -6.5, -2.0, -0.4, 0.3, 1.0, 4.0, 9.0));

TEST(Skew, LevelPageGivesZeroSlope) {
  const auto page = testpages::Pack(testpages::TextLinesPage(1700, 2200, 0.0));
  const Measured m = Skew(page);
  ASSERT_EQ(m.result, 0);
  EXPECT_EQ(m.q, 0);
}

TEST(Skew, ReadsTheLockedHandleWhenNoBitsAreGiven) {
  const auto page = testpages::Pack(testpages::TextLinesPage(1200, 1600, -3.0));
  win::GlobalHandle h(GlobalAlloc(GHND, page.bits.size()));
  {
    win::GlobalLockGuard lock(h.get());
    std::copy(page.bits.begin(), page.bits.end(), lock.as<uint8_t>());
  }
  int32_t p = 0, q = 0;
  ASSERT_EQ(skew(nullptr, h.get(), page.width, page.height, 300, &p, &q), 0);
  EXPECT_NEAR(std::atan2(double(q), double(p)) * 180.0 / kPi, -3.0, 0.1);
  // A handle smaller than the page is refused.
  win::GlobalHandle small(GlobalAlloc(GHND, 16));
  EXPECT_NE(skew(nullptr, small.get(), page.width, page.height, 300, &p, &q), 0);
  EXPECT_EQ(q, 0);
}

TEST(Skew, NothingToMeasureIsReportedNotGuessed) {
  testpages::PackedPage blank;
  blank.width = 800;
  blank.height = 600;
  blank.bits.assign(size_t(blank.Stride()) * blank.height, 0);
  int32_t p = 7, q = 7;
  EXPECT_NE(skew(blank.bits.data(), nullptr, blank.width, blank.height, 300, &p, &q), 0);
  EXPECT_EQ(q, 0);

  // Uniform noise has no line direction.
  testpages::PackedPage noise = blank;
  std::mt19937 rng(5);
  for (auto& b : noise.bits) b = static_cast<uint8_t>(rng() & rng() & rng());
  EXPECT_NE(Skew(noise).result, 0);

  EXPECT_NE(skew(nullptr, nullptr, 100, 100, 300, &p, &q), 0);
  EXPECT_NE(skew(blank.bits.data(), nullptr, 0, 0, 300, &p, &q), 0);
  EXPECT_NE(skew(blank.bits.data(), nullptr, 800, 600, 300, nullptr, &q), 0);
}

TEST(Skew, VerticalColumnsGiveTheSlopeOfThePage) {
  const QImage upright = testpages::VerticalTextPage().image;
  for (double degrees : {-3.0, 2.5}) {
    const Measured m = Skew(testpages::Pack(testpages::Turned(upright, degrees)));
    ASSERT_EQ(m.result, 0);
    EXPECT_NEAR(m.Degrees(), degrees, 0.15);
  }
}

}  // namespace
