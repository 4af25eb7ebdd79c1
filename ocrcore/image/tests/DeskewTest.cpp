// Deskew before recognition: pages turned by known angles both ways come
// out straight (bilevel, grey and colour), the correction thresholds, the
// shear rectangle, the growth of turned bitmaps, and the seal mode's root.
#include "image/Deskew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <opencv2/imgproc.hpp>

#include "Fixtures.h"
#include "image/PageBitonal.h"
#include "image/PageFromDib.h"
#include "layout/CImageBound.h"
#include "win/dynlib.h"

namespace ocr {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 1400, kH = 1800;

SkewProc BlockcutSkew() {
  static win::Library lib(win::LoadLibraryFromFolder(VELLOX_PROGRAM_DIR, "blockcut"));
  return lib.Symbol<SkewProc>("skew");
}

// Slope of the page's text lines in degrees (positive: falling to the right).
double MeasuredDegrees(const OcrPageImage& page) {
  win::GlobalLockGuard bits(page.bitonal);
  int32_t p = 0, q = 0;
  EXPECT_EQ(BlockcutSkew()(bits.as<const uint8_t>(), page.bitonal, page.width, page.height, 300,
                           &p, &q),
            0);
  return std::atan2(double(q), double(p)) * 180.0 / kPi;
}

// Sum of squared differences of neighbouring rows' ink counts: sharp when
// the lines lie level.
double RowSharpness(const OcrPageImage& page) {
  win::GlobalLockGuard bits(page.bitonal);
  const int rb = page.BitonalRowBytes();
  double sum = 0, previous = 0;
  for (int y = 0; y < page.height; ++y) {
    int n = 0;
    for (int i = 0; i < rb; ++i) n += __builtin_popcount(bits.as<uint8_t>()[size_t(rb) * y + i]);
    if (y > 0) sum += (n - previous) * (n - previous);
    previous = n;
  }
  return sum;
}

HGLOBAL MonoDibOf(const cv::Mat& grey) {
  fixtures::DibSpec spec{.width = grey.cols, .height = grey.rows, .bits = 1,
                         .table = fixtures::Table({0xFFFFFF, 0}), .ppm = 11811};
  return fixtures::MakeDib(spec, [&](int x, int y) { return grey.at<uint8_t>(y, x) < 128 ? 1u : 0u; });
}

void Load(OcrPageImage& page, HGLOBAL dib) { ASSERT_EQ(LoadPageFromDib(page, dib), 0); }

class DeskewAngles : public ::testing::TestWithParam<double> {};

TEST_P(DeskewAngles, BilevelPagesComeOutStraight) {
  const double degrees = GetParam();
  OcrPageImage page;
  Load(page, MonoDibOf(fixtures::TextPage(kW, kH, degrees)));
  ASSERT_NEAR(MeasuredDegrees(page), degrees, 0.2);
  const double before = RowSharpness(page);
  auto root = std::make_unique<CImageBound>(RECT{0, 0, kW, kH});
  const CImageBound* old = root.get();
  EXPECT_TRUE(DeskewPage(page, root, false, BlockcutSkew()));
  EXPECT_NE(root.get(), old);
  EXPECT_EQ(page.width, kW);
  EXPECT_EQ(page.height, kH);
  EXPECT_NEAR(MeasuredDegrees(page), 0.0, 0.25);
  EXPECT_GT(RowSharpness(page), before * 1.5);
}

TEST_P(DeskewAngles, GreyAndColourPagesComeOutStraight) {
  const double degrees = GetParam();
  const cv::Mat grey = fixtures::TextPage(kW, kH, degrees, 3);
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  for (const cv::Mat& m : {grey, colour}) {
    OcrPageImage page;
    Load(page, fixtures::DibOfMat(m));
    const double before = RowSharpness(page);
    auto root = std::make_unique<CImageBound>(RECT{0, 0, kW, kH});
    ASSERT_TRUE(DeskewPage(page, root, false, BlockcutSkew()));
    EXPECT_EQ(page.bitsPerPixel, m.channels() == 1 ? 8 : 24);
    // The turned page grows to hold every corner; new corners are white.
    const double a = std::abs(degrees) * kPi / 180;
    EXPECT_NEAR(page.width, std::cos(a) * kW + std::sin(a) * kH, 2.0);
    EXPECT_NEAR(page.height, std::sin(a) * kW + std::cos(a) * kH, 2.0);
    EXPECT_EQ(root->right, page.width);
    EXPECT_EQ(root->bottom, page.height);
    const int64_t white = m.channels() == 1 ? 255 : 0xFFFFFF;
    EXPECT_EQ(fixtures::PixelOf(page.dib, 0, 0), white);
    EXPECT_EQ(fixtures::PixelOf(page.dib, page.width - 1, page.height - 1), white);
    EXPECT_NEAR(MeasuredDegrees(page), 0.0, 0.25);
    EXPECT_GT(RowSharpness(page), before * 1.5);
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, DeskewAngles, ::testing::Values(-4.0, -1.5, 2.0, 6.0));

// A skew entry that reports a fixed ratio.
struct FixedSkew {
  static inline int32_t p, q, result;
  static int32_t Call(const uint8_t*, HGLOBAL, int32_t, int32_t, int32_t, int32_t* pp, int32_t* qq) {
    *pp = p;
    *qq = q;
    return result;
  }
};

TEST(DeskewTest, OnlySlopesOfAtMostOneInFiveAreCorrected) {
  struct Case {
    int32_t p, q, result;
    bool rotated;
  } cases[] = {
      {4, 1, 0, false},     // 1 in 4: too steep
      {5, 1, 0, true},      // 1 in 5
      {-5, 1, 0, true},
      {5, -1, 0, true},
      {100, 0, 0, false},   // level
      {50, 1, 1, false},    // not measured
  };
  for (const Case& c : cases) {
    OcrPageImage page;
    Load(page, MonoDibOf(fixtures::TextPage(400, 300, 0.0)));
    FixedSkew::p = c.p;
    FixedSkew::q = c.q;
    FixedSkew::result = c.result;
    auto root = std::make_unique<CImageBound>(RECT{0, 0, 400, 300});
    const CImageBound* old = root.get();
    EXPECT_EQ(DeskewPage(page, root, false, &FixedSkew::Call), c.rotated) << c.p << "/" << c.q;
    EXPECT_NE(root.get(), old);  // a fresh root after every measurement
  }
  // Without blockcut nothing happens, not even a new root.
  OcrPageImage page;
  Load(page, MonoDibOf(fixtures::TextPage(400, 300, 0.0)));
  auto root = std::make_unique<CImageBound>(RECT{0, 0, 400, 300});
  const CImageBound* old = root.get();
  EXPECT_FALSE(DeskewPage(page, root, false, nullptr));
  EXPECT_EQ(root.get(), old);
  // Nor on an empty page.
  OcrPageImage empty;
  EXPECT_FALSE(DeskewPage(empty, root, false, &FixedSkew::Call));
}

TEST(DeskewTest, BilevelShearKeepsTheSizeAndClearsTheEdge) {
  // An all-black page turned by 1 in 10: the 9 rightmost and bottom pixels
  // lie outside the shear and come out white.
  const int w = 101, h = 60;
  OcrPageImage page;
  Load(page, fixtures::MakeDib({.width = w, .height = h, .bits = 1,
                                .table = fixtures::Table({0, 0xFFFFFF})},
                               [](int, int) { return 0u; }));
  win::GlobalHandle dest(GlobalAlloc(GHND, size_t(page.BitonalRowBytes()) * h));
  ASSERT_EQ(RotatePageByRatio(page, dest.get(), 10, 1, RECT{0, 0, w, h}), 0);
  win::GlobalLockGuard out(dest.get());
  auto black = [&](int x, int y) {
    return (out.as<uint8_t>()[size_t(page.BitonalRowBytes()) * y + x / 8] >> (7 - x % 8)) & 1;
  };
  for (int y = 0; y < h; ++y)
    for (int x = w - 9; x < w; ++x) ASSERT_FALSE(black(x, y));
  for (int x = 0; x < w; ++x)
    for (int y = h - 9; y < h; ++y) ASSERT_FALSE(black(x, y));
  EXPECT_TRUE(black(40, 30));
  // Clockwise: columns move down, so the top right lies white ...
  EXPECT_FALSE(black(w - 12, 2));
  // ... and rows move left, so the bottom right of the rectangle is white.
  EXPECT_FALSE(black(w - 12, h - 12));
  EXPECT_TRUE(black(2, 40));
  // A steeper ratio is refused.
  EXPECT_NE(RotatePageByRatio(page, dest.get(), 4, 1, RECT{0, 0, w, h}), 0);
}

// The two shears pixel by pixel, as plainly as they can be written.
std::vector<uint8_t> ReferenceShear(const std::vector<uint8_t>& src, int w, int h, int32_t p,
                                    int32_t q) {
  const bool clockwise = p >= 0;
  p = std::abs(p);
  const std::vector<int32_t> S = ShearOffsets(p, q, std::max(w, h));
  const int rb = (w + 7) / 8, right = w - 9, bottom = h - 9;
  auto get = [&](const std::vector<uint8_t>& b, int x, int y) { return (b[y * rb + x / 8] >> (7 - x % 8)) & 1; };
  auto set = [&](std::vector<uint8_t>& b, int x, int y, int v) {
    if (v) b[y * rb + x / 8] |= 0x80 >> (x % 8);
    else b[y * rb + x / 8] &= ~(0x80 >> (x % 8));
  };
  std::vector<uint8_t> cols(src.size(), 0), out(src.size(), 0);
  for (int x = 0; x < right; ++x)
    for (int y = 0; y < bottom; ++y) {
      const int sy = clockwise ? y - S[x] : y + S[x];
      if (sy >= 0 && sy < bottom) set(cols, x, y, get(src, x, sy));
    }
  for (int y = 0; y < bottom; ++y)
    for (int x = 0; x < right; ++x) {
      const int sx = clockwise ? x + S[y] + 1 : x - S[y] - 1;
      if (sx >= 0 && sx < right) set(out, x, y, get(cols, sx, y));
    }
  return out;
}

TEST(DeskewTest, BilevelShearMatchesThePixelByPixelShear) {
  const int w = 203, h = 150, rb = (w + 7) / 8;
  std::mt19937 rng(11);
  std::vector<uint8_t> bits(size_t(rb) * h);
  for (auto& b : bits) b = static_cast<uint8_t>(rng());
  for (int y = 0; y < h; ++y) bits[y * rb + rb - 1] &= 0xE0;  // no ink in the padding
  OcrPageImage page;
  page.width = w;
  page.height = h;
  page.bitsPerPixel = 1;
  page.bitonal = GlobalAlloc(GHND, bits.size());
  {
    win::GlobalLockGuard lock(page.bitonal);
    std::memcpy(lock.get(), bits.data(), bits.size());
  }
  for (auto [p, q] : {std::pair{10, 1}, {-10, 1}, {37, 3}, {-523, 100}, {5, 1}, {10000, 349}}) {
    win::GlobalHandle dest(GlobalAlloc(GHND, bits.size()));
    ASSERT_EQ(RotatePageByRatio(page, dest.get(), p, q, RECT{0, 0, w, h}), 0);
    win::GlobalLockGuard lock(dest.get());
    const std::vector<uint8_t> expected = ReferenceShear(bits, w, h, p, q);
    EXPECT_EQ(std::memcmp(lock.get(), expected.data(), expected.size()), 0) << p << "/" << q;
  }
}

TEST(DeskewTest, ShearOffsetsGrowOneStepAboutEveryRatio) {
  const std::vector<int32_t> s = ShearOffsets(1000, 100, 200);
  ASSERT_EQ(s.size(), 201u);
  EXPECT_EQ(s[0], 0);
  for (int t = 1; t <= 200; ++t) {
    ASSERT_GE(s[t] - s[t - 1], 0);
    ASSERT_LE(s[t] - s[t - 1], 1);
    ASSERT_NEAR(s[t], t / 10.0, 1.0) << t;
  }
}

TEST(DeskewTest, RotateDibByAngleRefusesOtherDepths) {
  EXPECT_EQ(RotateDibByAngle(nullptr, 0.1), 1);
  HGLOBAL mono = fixtures::MakeDib({.width = 8, .height = 8, .bits = 1,
                                    .table = fixtures::Table({0, 0xFFFFFF})},
                                   [](int, int) { return 0u; });
  EXPECT_EQ(RotateDibByAngle(mono, 0.1), 1);
  GlobalFree(mono);
  // A quarter turn of a small grey bitmap lands every pixel where expected.
  HGLOBAL grey = fixtures::MakeDib({.width = 4, .height = 2, .bits = 8,
                                    .table = fixtures::GreyTable(256)},
                                   [](int x, int y) { return static_cast<uint32_t>(10 * y + x); });
  ASSERT_EQ(RotateDibByAngle(grey, kPi / 2), 0);
  EXPECT_EQ(fixtures::HeaderOf(grey).biWidth, 2);
  EXPECT_EQ(fixtures::HeaderOf(grey).biHeight, 4);
  EXPECT_EQ(fixtures::PixelOf(grey, 1, 0), 0);   // the top-left pixel went to the top right
  EXPECT_EQ(fixtures::PixelOf(grey, 0, 0), 10);
  EXPECT_EQ(fixtures::PixelOf(grey, 0, 3), 13);
  GlobalFree(grey);
}

TEST(DeskewTest, SealModeGivesTheNewRootItsSeal) {
  cv::Mat m(1600, 1200, CV_8UC3, cv::Scalar(250, 250, 250));
  cv::Mat text = fixtures::TextPage(1200, 1600, 2.0, 5);
  m.setTo(cv::Scalar(20, 20, 20), text < 128);
  cv::circle(m, cv::Point(600, 1000), 210, cv::Scalar(40, 30, 215), 14);
  OcrPageImage page;
  Load(page, fixtures::DibOfMat(m));
  auto root = std::make_unique<CImageBound>(RECT{0, 0, 1200, 1600});
  ASSERT_TRUE(DeskewPage(page, root, true, BlockcutSkew()));
  ASSERT_TRUE(root->sealRect);
  // The seal's centre stays near the page centre's offset after the turn.
  const int cx = (root->sealRect->left + root->sealRect->right) / 2;
  const int cy = (root->sealRect->top + root->sealRect->bottom) / 2;
  EXPECT_NEAR(cx, 600 + (page.width - 1200) / 2, 40);
  EXPECT_NEAR(cy, 1000 + (page.height - 1600) / 2, 40);
  EXPECT_NEAR(root->sealRect->right - root->sealRect->left, 440, 40);
}

}  // namespace
}  // namespace ocr
