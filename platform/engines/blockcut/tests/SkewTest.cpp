// blockcut's skew entry on pages turned by known angles, blank and noisy
// pages, and vertical columns.
#include <gtest/gtest.h>

#include <cmath>
#include <QPainter>
#include <algorithm>
#include <random>
#include <string>

#include "RealPages.h"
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

// Camera photos: the page on a dark desk, keystoned, lit unevenly, JPEG
// noise. The benchmark prints the errors; this bounds them loosely.
TEST(Skew, PhotographedPagesAreMeasuredCloseToTheirRoll) {
  const QImage upright = testpages::TextLinesPage(1200, 1600, 0.0);
  double worst = 0;
  for (double degrees : {-9.0, -2.5, -0.3, 1.0, 5.0}) {
    const testpages::Photo photo{.margin = 120, .falloff = 0.2, .keystone = 0.02, .degrees = degrees};
    const Measured m = Skew(testpages::Pack(testpages::Photographed(upright, photo)));
    ASSERT_EQ(m.result, 0) << degrees;
    EXPECT_NEAR(m.Degrees(), degrees, 0.3);
    worst = std::max(worst, std::abs(m.Degrees() - degrees));
  }
  RecordProperty("worst_error_degrees", std::to_string(worst));
}

TEST(Skew, NoAnswerOutsideTheSweepOrWithoutAClearPeak) {
  // A page of nothing but a frame turned beyond the sweep: its edges are
  // the only lines, and their slope is out of range.
  QImage framed(1200, 1600, QImage::Format_Grayscale8);
  framed.fill(255);
  {
    QPainter p(&framed);
    p.setPen(QPen(Qt::black, 6));
    p.drawRect(QRect(200, 200, 800, 1200));
  }
  EXPECT_NE(Skew(testpages::Pack(testpages::Turned(framed, 14.0))).result, 0);
  // A few scattered specks: no line direction at all.
  testpages::PackedPage specks;
  specks.width = 1200;
  specks.height = 1600;
  specks.bits.assign(size_t(specks.Stride()) * specks.height, 0);
  std::mt19937 rng(3);
  for (int i = 0; i < 400; ++i) {
    const int x = int(rng() % 1190), y = int(rng() % 1590);
    for (int d = 0; d < 3; ++d) specks.bits[size_t(y + d) * specks.Stride() + x / 8] |= uint8_t(0x80 >> (x % 8));
  }
  const Measured m = Skew(specks);
  EXPECT_NE(m.result, 0);
  EXPECT_EQ(m.q, 0);
}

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
