// Thresholds, the tile-adaptive binarisation and its polarity step, page and
// region binarisation, automatic inversion and region copies.
#include "image/Binarize.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <random>

#include "Fixtures.h"
#include "image/PageBitonal.h"
#include "image/PageFromDib.h"

namespace ocr {
namespace {

bool Bit(const std::vector<uint8_t>& bits, int rowBytes, int x, int y) {
  return (bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

TEST(ThresholdTest, OtsuPicksTheFirstBestSplit) {
  Histogram h = {};
  h[50] = 100;
  h[200] = 100;
  EXPECT_EQ(OtsuThreshold(h), 50);
  h[120] = 300;  // a heavy middle mode goes with the darker class
  EXPECT_EQ(OtsuThreshold(h), 120);
  Histogram one = {};
  one[77] = 10;
  EXPECT_EQ(OtsuThreshold(one), 0);  // every split has an empty class
}

TEST(ThresholdTest, ClippedOtsuIgnoresTheExtremeHalfPercent) {
  Histogram h = {};
  h[0] = 2;     // outliers below 0.5 %
  h[255] = 2;
  h[100] = 500;
  h[180] = 500;
  EXPECT_EQ(ClippedOtsuThreshold(h), 100);
  Histogram spread = {};
  spread[10] = 500;
  spread[20] = 500;
  EXPECT_EQ(ClippedOtsuThreshold(spread), 10);
}

TEST(ThresholdTest, TilesFlatLightFlatDarkAndMixed) {
  auto tile = [](std::initializer_list<int> values) {
    std::vector<uint8_t> t;
    for (int i = 0; i < 64; ++i) t.push_back(static_cast<uint8_t>(*(values.begin() + i % values.size())));
    return t;
  };
  const std::vector<uint8_t> light = tile({200, 205, 210}), dark = tile({30, 35, 40}),
                             mixed = tile({20, 20, 20, 230, 230, 230, 230, 230});
  int distinct = 0;
  EXPECT_EQ(TileThreshold(light.data(), 8, 8, 8, 128, &distinct), 0);  // all white
  EXPECT_EQ(distinct, 3);
  EXPECT_EQ(TileThreshold(dark.data(), 8, 8, 8, 128), 255);  // all black
  const int t = TileThreshold(mixed.data(), 8, 8, 8, 128);
  EXPECT_GE(t, 20);
  EXPECT_LT(t, 230);
  // Shaded paper of many greys with a few bright spots: the darker class
  // is most of the tile, and the tile is as light as paper: all white.
  std::vector<uint8_t> paper(400);
  for (int i = 0; i < 400; ++i) paper[i] = static_cast<uint8_t>(i % 20 == 0 ? 250 : 200 + i % 16);
  EXPECT_EQ(TileThreshold(paper.data(), 20, 20, 20, 150), 0);
  EXPECT_NE(TileThreshold(paper.data(), 20, 20, 20, 240), 0);  // darker than this page's paper
}

TEST(BinarizeGreyTest, RefusesSmallInput) {
  std::vector<uint8_t> g(100 * 100, 128), out;
  int32_t w, h;
  EXPECT_EQ(BinarizeGrey(g.data(), 7, 100, 0, 0, 6, 50, &out, &w, &h), kBinarizeTooSmall);
  EXPECT_EQ(BinarizeGrey(g.data(), 100, 7, 0, 0, 50, 6, &out, &w, &h), kBinarizeTooSmall);
  EXPECT_EQ(BinarizeGrey(nullptr, 100, 100, 0, 0, 50, 50, &out, &w, &h), kBinarizeBadRegion);
  EXPECT_EQ(BinarizeGrey(g.data(), 100, 100, 10, 10, 14, 50, &out, &w, &h), kBinarizeBadRegion);
  EXPECT_EQ(BinarizeGrey(g.data(), 100, 100, 10, 10, 16, 16, &out, &w, &h), kBinarizeOk);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 7);
}

TEST(BinarizeGreyTest, BlackAndWhiteRegionsKeepEveryPixel) {
  const int W = 300, H = 200;
  std::vector<uint8_t> g(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) g[y * W + x] = (x / 40 + y / 30) % 3 == 0 ? 0 : 255;
  std::vector<uint8_t> out;
  int32_t w, h;
  ASSERT_EQ(BinarizeGrey(g.data(), W, H, 0, 0, W - 1, H - 1, &out, &w, &h), kBinarizeOk);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(Bit(out, (W + 7) / 8, x, y), g[y * W + x] == 0);
}

TEST(BinarizeGreyTest, TilesFollowTheLightAndFewGreysUseOneThreshold) {
  // Text on white paper on the left, on shadowed paper on the right.
  const int W = 400, H = 200;
  auto page = [&](bool noise) {
    std::mt19937 rng(7);
    std::vector<uint8_t> g(W * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool text = (x % 20 < 4) && (y % 30 < 20);
        int v = x < W / 2 ? (text ? 40 : 230) : (text ? 100 : 150);
        if (noise) v += static_cast<int>(rng() % 31) - 15;
        g[y * W + x] = static_cast<uint8_t>(v);
      }
    return g;
  };
  for (bool noise : {false, true}) {
    const std::vector<uint8_t> g = page(noise);
    std::vector<uint8_t> out;
    int32_t w, h;
    ASSERT_EQ(BinarizeGrey(g.data(), W, H, 0, 0, W - 1, H - 1, &out, &w, &h), kBinarizeOk);
    const int rb = (W + 7) / 8;
    EXPECT_TRUE(Bit(out, rb, 41, 5));    // text on white paper
    EXPECT_FALSE(Bit(out, rb, 50, 5));   // white paper
    EXPECT_TRUE(Bit(out, rb, 361, 5));   // text in the shadow
    // Four grey values take one threshold, under which the shadow is ink;
    // with noise (many greys) the tiles find the shadowed paper.
    EXPECT_EQ(Bit(out, rb, 350, 5), !noise);
  }
}

TEST(BinarizeGreyTest, WhiteTextOnBlackComesOutBlackOnWhite) {
  const int W = 160, H = 120;
  std::vector<uint8_t> g(W * H, 10);
  for (int y = 40; y < 80; ++y)
    for (int x = 20; x < 140; ++x)
      if (x % 10 < 3) g[y * W + x] = 240;
  for (int i = 0; i < 100; ++i) g[i] = static_cast<uint8_t>(i % 90);  // grey values enough for tiles
  std::vector<uint8_t> out;
  int32_t w, h;
  ASSERT_EQ(BinarizeGrey(g.data(), W, H, 0, 0, W - 3, H - 1, &out, &w, &h), kBinarizeOk);
  const int rb = (w + 7) / 8;
  EXPECT_TRUE(Bit(out, rb, 21, 50));   // the light strokes are ink now
  EXPECT_FALSE(Bit(out, rb, 25, 50));  // the dark ground is paper
  EXPECT_FALSE(Bit(out, rb, 5, 110));
  // The bits beyond the region's width stay clear.
  for (int y = 0; y < h; ++y) EXPECT_EQ(out[y * rb + rb - 1] & 0x03, 0);
}

TEST(BinarizeGreyTest, ALightPageOnADarkSurroundIsNoNegative) {
  // Paper with text lines in the middle third, solid dark desk around it:
  // two thirds of the output is solid black, yet only the paper votes.
  const int W = 600, H = 600;
  std::mt19937 rng(3);
  std::vector<uint8_t> g(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool paper = x >= 150 && x < 450 && y >= 100 && y < 500;
      const bool text = paper && y % 24 < 8 && x % 12 < 7 && x > 170 && x < 430;
      g[y * W + x] = static_cast<uint8_t>((paper ? (text ? 30 : 235) : 35) + rng() % 9);
    }
  std::vector<uint8_t> out;
  int32_t w, h;
  ASSERT_EQ(BinarizeGrey(g.data(), W, H, 0, 0, W - 1, H - 1, &out, &w, &h), kBinarizeOk);
  const int rb = (W + 7) / 8;
  EXPECT_FALSE(Bit(out, rb, 300, 115));  // paper between the lines
  EXPECT_TRUE(Bit(out, rb, 300, 98 + 24 * 2 + 4));  // a text stroke
  EXPECT_TRUE(Bit(out, rb, 20, 20));     // the desk stays dark
}

TEST(BinarizeGreyTest, NothingBelowTheContrastFloorIsInk) {
  // Faint marks on white paper: the darkest level decides.
  struct Case {
    int darkest;
    bool ink;
  } cases[] = {{243, false}, {240, false}, {220, false}, {200, true}, {120, true}};
  for (const Case& c : cases) {
    const int W = 300, H = 200;
    std::vector<uint8_t> g(W * H, 255);
    for (int y = 40; y < 160; ++y)
      for (int x = 30; x < 270; ++x)
        if (x % 9 < 3 && y % 20 < 12) g[y * W + x] = static_cast<uint8_t>(c.darkest + (x + y) % 4);
    std::vector<uint8_t> out;
    int32_t w, h;
    ASSERT_EQ(BinarizeGrey(g.data(), W, H, 0, 0, W - 1, H - 1, &out, &w, &h), kBinarizeOk);
    long ink = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ink += Bit(out, (w + 7) / 8, x, y);
    EXPECT_EQ(ink > 0, c.ink) << c.darkest;
    if (c.ink) {
      EXPECT_TRUE(Bit(out, (w + 7) / 8, 37, 45)) << c.darkest;
    }
  }
  // A tile of paper with show-through beside real text: white, though its
  // classes differ by more than a flat tile's.
  std::vector<uint8_t> page(130 * 65, 250);
  for (int y = 5; y < 60; ++y)
    for (int x = 0; x < 65; ++x) {
      if (x % 6 < 3) page[y * 130 + x] = 20;            // text on the left tile
      if (x % 7 < 2) page[y * 130 + 65 + x] = 226;      // show-through on the right
    }
  Histogram hist = {};
  for (uint8_t v : page) ++hist[v];
  const int global = OtsuThreshold(hist);
  EXPECT_EQ(TileThreshold(page.data() + 65, 130, 65, 65, global), 0);
  EXPECT_GE(TileThreshold(page.data(), 130, 65, 65, global), 20);
}

class PageBitonalTest : public ::testing::Test {
 protected:
  // A page from a bitmap handle, as LoadPageFromDib fills it.
  static void Load(OcrPageImage& page, HGLOBAL dib) { ASSERT_EQ(LoadPageFromDib(page, dib), 0); }
  static bool Black(const OcrPageImage& page, int x, int y) {
    win::GlobalLockGuard lock(page.bitonal);
    return (lock.as<uint8_t>()[static_cast<size_t>(page.BitonalRowBytes()) * y + x / 8] >>
            (7 - x % 8)) &
           1;
  }
};

TEST_F(PageBitonalTest, GreyAndColourPagesMatchTheirInk) {
  const cv::Mat grey = fixtures::TextPage(620, 880, 0.0);
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  colour.setTo(cv::Scalar(200, 230, 245), grey > 250);  // cream paper
  for (const cv::Mat& m : {grey, colour}) {
    OcrPageImage page;
    Load(page, fixtures::DibOfMat(m));
    EXPECT_EQ(page.bitsPerPixel, m.channels() == 1 ? 8 : 24);
    int wrong = 0, ink = 0;
    for (int y = 0; y < m.rows; ++y)
      for (int x = 0; x < m.cols; ++x) {
        const bool dark = grey.at<uint8_t>(y, x) < 100, light = grey.at<uint8_t>(y, x) > 200;
        ink += dark;
        if ((dark && !Black(page, x, y)) || (light && Black(page, x, y))) ++wrong;
      }
    EXPECT_GT(ink, 10000);
    EXPECT_LT(wrong, ink / 100) << m.channels();
  }
}

TEST_F(PageBitonalTest, RegionsBinariseOnlyTheirBytes) {
  cv::Mat grey(64, 64, CV_8UC1, cv::Scalar(255));
  cv::rectangle(grey, cv::Rect(0, 0, 64, 64), cv::Scalar(0), 3);
  OcrPageImage page;
  Load(page, fixtures::DibOfMat(grey));
  // Clear and re-binarise the middle: left 21 snaps down to 16, right 40 up to 47.
  {
    win::GlobalLockGuard lock(page.bitonal);
    std::memset(lock.get(), 0, 8 * 64);
  }
  cv::line(grey, cv::Point(0, 32), cv::Point(63, 32), cv::Scalar(0), 1);
  GlobalFree(page.dib);
  page.dib = fixtures::DibOfMat(grey);
  BinarizeRegion(page, 21, 20, 40, 40);
  EXPECT_TRUE(Black(page, 16, 32));
  EXPECT_TRUE(Black(page, 47, 32));
  EXPECT_FALSE(Black(page, 15, 32));
  EXPECT_FALSE(Black(page, 48, 32));
  EXPECT_FALSE(Black(page, 1, 1));  // outside the region nothing was written
}

TEST_F(PageBitonalTest, AutoInversionFollowsTheSetting) {
  auto mostlyBlack = [](OcrPageImage& page) {
    fixtures::DibSpec spec{.width = 20, .height = 16, .bits = 1,
                           .table = fixtures::Table({0, 0xFFFFFF})};
    // Colour 0 (black) everywhere but a white band.
    Load(page, fixtures::MakeDib(spec, [](int, int y) { return static_cast<uint32_t>(y < 2); }));
  };
  struct Case {
    int setting;
    bool inverted;
  } cases[] = {{kInvertAuto, true}, {kInvertNever, false}, {kInvertAlways, true}, {7, false}};
  for (const Case& c : cases) {
    OcrPageImage page;
    mostlyBlack(page);
    ASSERT_TRUE(Black(page, 5, 10));
    AutoInvertPage(page, c.setting);
    EXPECT_EQ(Black(page, 5, 10), !c.inverted) << c.setting;
    // Inversion leaves the bits beyond the width clear.
    win::GlobalLockGuard lock(page.bitonal);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(lock.as<uint8_t>()[3 * y + 2] & 0x0F, 0);
  }
  // A mostly white page is left alone by the automatic setting.
  OcrPageImage white;
  Load(white, fixtures::MakeDib({.width = 20, .height = 16, .bits = 1,
                                 .table = fixtures::Table({0, 0xFFFFFF})},
                                [](int x, int) { return static_cast<uint32_t>(x > 2); }));
  AutoInvertPage(white, kInvertAuto);
  EXPECT_TRUE(Black(white, 1, 5));
  // A bilevel scan of a light page inside a solid black surround (three
  // quarters of it): the surround does not vote, the page stays.
  const auto framed = [] {
    return fixtures::MakeDib({.width = 400, .height = 400, .bits = 1,
                              .table = fixtures::Table({0, 0xFFFFFF})},
                             [](int x, int y) {
                               const bool paper = x >= 100 && x < 300 && y >= 100 && y < 300;
                               const bool text = paper && y % 20 < 6 && x % 10 < 5;
                               return static_cast<uint32_t>(paper && !text);
                             });
  };
  OcrPageImage scan;
  Load(scan, framed());
  AutoInvertPage(scan, kInvertAuto);
  EXPECT_FALSE(Black(scan, 150, 110));
  EXPECT_TRUE(Black(scan, 20, 20));
  OcrPageImage forced;
  Load(forced, framed());
  AutoInvertPage(forced, kInvertAlways);
  EXPECT_TRUE(Black(forced, 150, 110));
}

TEST_F(PageBitonalTest, RegionCopiesRoundTripAtAnyBitOffset) {
  OcrPageImage page;
  Load(page, fixtures::MakeDib({.width = 70, .height = 20, .bits = 1,
                                .table = fixtures::Table({0xFFFFFF, 0})},
                               [](int x, int y) { return static_cast<uint32_t>((x * 3 + y) % 5 == 0); }));
  const RECT r{13, 4, 45, 11};
  PackedBits copy = CopyRegionBits(r, page);
  ASSERT_EQ(copy.width, 33);
  ASSERT_EQ(copy.height, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 33; ++x) ASSERT_EQ(copy.Get(x, y), Black(page, x + 13, y + 4));
  // Paste an all-black copy back: the rectangle turns black, nothing else.
  std::fill(copy.bits.begin(), copy.bits.end(), 0xFF);
  PasteRegionBits(r, page, copy);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 70; ++x) {
      const bool inside = x >= 13 && x <= 45 && y >= 4 && y <= 11;
      ASSERT_EQ(Black(page, x, y), inside || (x * 3 + y) % 5 == 0) << x << "," << y;
    }
  EXPECT_TRUE(CopyRegionBits(RECT{80, 0, 90, 5}, page).Empty());
}

TEST_F(PageBitonalTest, ColourCropsCopyHeaderAndPixels) {
  cv::Mat m(30, 40, CV_8UC3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(x, y, 99);
  OcrPageImage page;
  Load(page, fixtures::DibOfMat(m, 200));
  MallocBuffer crop = CropDibRegion(page, 5, 7, 14, 9);
  ASSERT_TRUE(crop);
  HGLOBAL h = GlobalAlloc(GHND, crop.size);
  {
    win::GlobalLockGuard lock(h);
    std::memcpy(lock.get(), crop.data.get(), crop.size);
  }
  const BITMAPINFOHEADER hd = fixtures::HeaderOf(h);
  EXPECT_EQ(hd.biWidth, 10);
  EXPECT_EQ(hd.biHeight, 3);
  EXPECT_EQ(hd.biBitCount, 24);
  EXPECT_EQ(hd.biXPelsPerMeter, 7874);
  EXPECT_EQ(fixtures::PixelOf(h, 0, 0), 5 | 7 << 8 | 99 << 16);
  EXPECT_EQ(fixtures::PixelOf(h, 9, 2), 14 | 9 << 8 | 99 << 16);
  GlobalFree(h);
}

}  // namespace
}  // namespace ocr
