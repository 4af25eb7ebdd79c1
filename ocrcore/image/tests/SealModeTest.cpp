// Seal mode on rendered colour pages (a red seal over black text, red text,
// a page without red), the cleaned seal picture, and the 3 x 3 morphology.
#include "image/SealMode.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Fixtures.h"
#include "image/Morphology.h"
#include "image/PageBitonal.h"
#include "image/PageFromDib.h"

namespace ocr {
namespace {

constexpr int kW = 1200, kH = 1600;
const cv::Point kSealCentre(600, 1000);
constexpr int kSealRadius = 210;
const cv::Scalar kRed(40, 30, 215);  // BGR

// Black text lines over the page, a red seal (ring, star and red lettering)
// over some of them in the lower part, and a short line of red text.
cv::Mat SealPage(bool withSeal) {
  cv::Mat page(kH, kW, CV_8UC3, cv::Scalar(250, 250, 250));
  for (int y = 120; y < kH - 100; y += 60)
    cv::putText(page, "the scanned page of a book with words", cv::Point(80, y),
                cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(20, 20, 20), 3, cv::LINE_AA);
  if (withSeal) {
    cv::circle(page, kSealCentre, kSealRadius, kRed, 14, cv::LINE_AA);
    cv::circle(page, kSealCentre, 60, kRed, cv::FILLED, cv::LINE_AA);
    cv::putText(page, "SEAL OFFICE", cv::Point(kSealCentre.x - 150, kSealCentre.y + 130),
                cv::FONT_HERSHEY_SIMPLEX, 1.4, kRed, 5, cv::LINE_AA);
    cv::putText(page, "red note", cv::Point(100, 80), cv::FONT_HERSHEY_SIMPLEX, 1.0, kRed, 3,
                cv::LINE_AA);
  }
  return page;
}

struct Loaded {
  OcrPageImage page;
  RECT seal{0, 0, 0, 0};
};

bool Black(const OcrPageImage& page, int x, int y) {
  win::GlobalLockGuard lock(page.bitonal);
  return (lock.as<uint8_t>()[static_cast<size_t>(page.BitonalRowBytes()) * y + x / 8] >>
          (7 - x % 8)) &
         1;
}

TEST(SealModeTest, RedSealIsFoundAndKeptOutOfTheTextMask) {
  const cv::Mat m = SealPage(true);
  Loaded l;
  ASSERT_EQ(LoadPageFromDib(l.page, fixtures::DibOfMat(m)), 0);
  BinarizePageColorMode(l.page, &l.seal);
  // The seal's box (the ring is 14 pixels wide), give or take the
  // byte-wise growth of the red mask: about three rows up and two bytes
  // to the left, two rows down.
  const int reach = kSealRadius + 7;
  EXPECT_NEAR(l.seal.left, kSealCentre.x - reach - 16, 9);
  EXPECT_NEAR(l.seal.right, kSealCentre.x + reach, 9);
  EXPECT_NEAR(l.seal.top, kSealCentre.y - reach - 3, 4);
  EXPECT_NEAR(l.seal.bottom, kSealCentre.y + reach + 2, 4);

  int sealInk = 0, sealBlack = 0, textInk = 0, textBlack = 0, redNote = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW - 8; ++x) {
      const cv::Vec3b p = m.at<cv::Vec3b>(y, x);
      const bool black = Black(l.page, x, y);
      const bool red = p[2] > 150 && p[1] < 90;
      const bool dark = p[2] < 60;
      if (red && y > 700) {
        ++sealInk;
        sealBlack += black;
      } else if (red && y < 100) {
        redNote += black;
      } else if (dark) {
        ++textInk;
        textBlack += black;
      }
    }
  EXPECT_GT(sealInk, 20000);
  EXPECT_LT(sealBlack, sealInk / 50);         // the seal is not text
  EXPECT_GT(textBlack, textInk * 95 / 100);   // the black text is
  EXPECT_GT(redNote, 300);                    // small red text stays text
}

TEST(SealModeTest, PageWithoutRedHasNoSeal) {
  Loaded l;
  ASSERT_EQ(LoadPageFromDib(l.page, fixtures::DibOfMat(SealPage(false))), 0);
  l.seal = RECT{1, 2, 3, 4};
  BinarizePageColorMode(l.page, &l.seal);
  EXPECT_EQ(l.seal.left, 0);
  EXPECT_EQ(l.seal.top, 0);
  EXPECT_EQ(l.seal.right, 0);
  EXPECT_EQ(l.seal.bottom, 0);
  // An 8-bit page binarises plainly and reports no seal either.
  cv::Mat grey;
  cv::cvtColor(SealPage(true), grey, cv::COLOR_BGR2GRAY);
  Loaded g;
  ASSERT_EQ(LoadPageFromDib(g.page, fixtures::DibOfMat(grey)), 0);
  g.seal = RECT{1, 2, 3, 4};
  BinarizePageColorMode(g.page, &g.seal);
  EXPECT_EQ(g.seal.right, 0);
}

TEST(SealModeTest, SolidInkOfOneValueIsText) {
  // Text of exactly one grey value sits on Otsu's threshold itself.
  cv::Mat m(400, 600, CV_8UC3, cv::Scalar(250, 250, 250));
  for (int y = 60; y < 380; y += 50)
    cv::putText(m, "solid ink words", cv::Point(20, y), cv::FONT_HERSHEY_SIMPLEX, 1.0,
                cv::Scalar(20, 20, 20), 3, cv::LINE_8);
  Loaded l;
  ASSERT_EQ(LoadPageFromDib(l.page, fixtures::DibOfMat(m)), 0);
  BinarizePageColorMode(l.page, &l.seal);
  int ink = 0, black = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 592; ++x)
      if (m.at<cv::Vec3b>(y, x)[2] == 20) {
        ++ink;
        black += Black(l.page, x, y);
      }
  EXPECT_GT(ink, 3000);
  EXPECT_EQ(black, ink);
}

TEST(SealModeTest, PicturesAreNotSeals) {
  // A large dark photo with reddish parts is a picture: no seal comes of it.
  cv::Mat m = SealPage(false);
  cv::rectangle(m, cv::Rect(200, 300, 700, 500), cv::Scalar(30, 30, 60), cv::FILLED);
  cv::rectangle(m, cv::Rect(300, 400, 300, 300), cv::Scalar(30, 30, 200), cv::FILLED);
  Loaded l;
  ASSERT_EQ(LoadPageFromDib(l.page, fixtures::DibOfMat(m)), 0);
  BinarizePageColorMode(l.page, &l.seal);
  EXPECT_EQ(l.seal.right, 0);
}

TEST(SealModeTest, IsolatedSealLosesTheTextOverIt) {
  const cv::Mat m = SealPage(true);
  const cv::Rect box(kSealCentre.x - kSealRadius - 10, kSealCentre.y - kSealRadius - 10,
                     2 * kSealRadius + 20, 2 * kSealRadius + 20);
  HGLOBAL seal = fixtures::DibOfMat(m(box).clone());
  ASSERT_TRUE(IsolateRedSeal(seal));
  int text = 0, textLeft = 0, redKept = 0, red = 0;
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x) {
      const cv::Vec3b p = m(box).at<cv::Vec3b>(y, x);
      const int64_t v = fixtures::PixelOf(seal, x, y);
      const int r = static_cast<int>(v >> 16 & 0xFF), g = static_cast<int>(v >> 8 & 0xFF);
      if (p[2] < 60) {
        ++text;
        textLeft += r < 100;  // black text pixels still dark
      }
      if (p[2] > 150 && p[1] < 90) {
        ++red;
        redKept += r > 150 && g < 110;
      }
    }
  EXPECT_GT(text, 2000);
  EXPECT_LT(textLeft, text / 50);
  EXPECT_GT(redKept, red * 9 / 10);
  // Far from the seal everything is white.
  EXPECT_EQ(fixtures::PixelOf(seal, 2, 2), 0xFFFFFF);
  GlobalFree(seal);
  HGLOBAL grey = fixtures::DibOfMat(cv::Mat(20, 20, CV_8UC1, cv::Scalar(0)));
  EXPECT_FALSE(IsolateRedSeal(grey));
  GlobalFree(grey);
}

TEST(MorphologyTest, DilationGrowsAndErosionShrinksByOnePixel) {
  const int w = 13, h = 7;
  PackedBits dot(w, h), block(w, h), out(w, h);
  dot.Set(6, 3);
  for (int y = 2; y <= 4; ++y)
    for (int x = 5; x <= 7; ++x) block.Set(x, y);
  Dilate3x3(out.bits.data(), dot.bits.data(), w, h);
  EXPECT_EQ(out.bits, block.bits);
  Erode3x3(out.bits.data(), block.bits.data(), w, h);
  EXPECT_EQ(out.bits, dot.bits);

  // At the edges the outside neither grows nor eats: a full bitmap stays
  // full under erosion, a corner pixel grows only inwards.
  PackedBits full(w, h), corner(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) full.Set(x, y);
  Erode3x3(out.bits.data(), full.bits.data(), w, h);
  EXPECT_EQ(out.bits, full.bits);
  corner.Set(w - 1, h - 1);
  Dilate3x3(out.bits.data(), corner.bits.data(), w, h);
  int set = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) set += out.Get(x, y);
  EXPECT_EQ(set, 4);
  EXPECT_EQ(out.Row(h - 1)[1] & 0x07, 0);  // padding bits stay clear
}

}  // namespace
}  // namespace ocr
