/*
 * Checks the image passes on synthetic pages whose ink and seal positions are known from masks
 * made while drawing. Each test runs a pass and then measures the result under those masks, so
 * paper, text and seal are judged separately. Masks are shrunk or widened first, which keeps mixed
 * edge pixels out of the averages. Thresholds are loose because the pages carry uneven light and,
 * in several tests, noise.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "PageFixtures.h"
#include "pageview/passes/PageViewPasses.h"

namespace {

using namespace pageview_test;

// Share of the mask's pixels that are darker than 128: 95 dark ones out of 100 give 0.95. An empty
// mask gives 0 instead of a division by zero.
double DarkShare(const cv::Mat& bw, const cv::Mat& mask) {
  cv::Mat dark = bw < 128;
  return static_cast<double>(cv::countNonZero(dark & mask)) / std::max(1, cv::countNonZero(mask));
}

TEST(PageViewBw, KeepsTextUnderUnevenLightAndNoise) {
  cv::Mat page = Paper(900, 600, 150, 245), ink;
  Text(page, cv::Scalar(70, 70, 70), &ink);
  AddNoise(page, 5);
  for (int block : {35, 51, 101}) {
    SCOPED_TRACE(block);
    cv::Mat bw;
    ASSERT_EQ(PageView_bw(page, bw, block), 0);
    ASSERT_EQ(bw.type(), CV_8UC1);
    ASSERT_EQ(bw.size(), page.size());
    // Strokes stay black and the paper, dark corner included, stays clean:
    // a global threshold fails one of the two on this page.
    EXPECT_GT(DarkShare(bw, ink), 0.9);
    cv::Mat paper;
    // Despite its name this holds the ink widened by 4 pixels on each side; its inverse is the
    // paper that is counted, free of stroke edges.
    cv::dilate(ink, paper, cv::Mat::ones(9, 9, CV_8U));
    EXPECT_LT(DarkShare(bw, ~paper), 0.002);
  }
}

TEST(PageViewBw, ValueIsMadeAnOddBlockAndBadSourcesFail) {
  cv::Mat page = Paper(200, 100);
  cv::Mat grey1, gray4;
  cv::cvtColor(page, grey1, cv::COLOR_BGR2GRAY);
  cv::cvtColor(page, gray4, cv::COLOR_BGR2BGRA);
  cv::Mat out;
  // Negative, zero, even and larger than the 200 by 100 page: each value must be turned into a
  // usable block.
  for (int value : {-5, 0, 2, 50, 500}) EXPECT_EQ(PageView_bw(page, out, value), 0) << value;
  EXPECT_EQ(PageView_bw(grey1, out, 51), 0);
  EXPECT_EQ(PageView_bw(gray4, out, 51), 0);
  // A failure also empties the output, which still held the result of the call before.
  EXPECT_EQ(PageView_bw(cv::Mat(), out, 51), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(PageView_bw(cv::Mat(10, 10, CV_16UC1), out, 51), -1);
}

// A yellowish page under uneven light with blue handwriting and a red seal.
struct SealPage {
  cv::Mat page, blue, red;
  SealPage() {
    // The order matters: the seal is painted over the text and the noise comes last, so both masks
    // stay exact.
    page = Paper(600, 400, 170, 235);
    Text(page, cv::Scalar(150, 40, 20), &blue, 60);
    red = cv::Mat::zeros(page.size(), CV_8U);
    cv::circle(red, {450, 250}, 70, cv::Scalar(255), 8);
    cv::circle(red, {450, 250}, 25, cv::Scalar(255), cv::FILLED);
    page.setTo(cv::Scalar(40, 30, 200), red);
    AddNoise(page, 3);
  }
};

cv::Scalar MeanOf(const cv::Mat& image, const cv::Mat& mask) { return cv::mean(image, mask); }

TEST(PaperWhitePasses, SealModeKeepsRedAndGreysTheRest) {
  SealPage f;
  cv::Mat seal;
  ASSERT_EQ(PageView_bzyz(f.page, seal), 0);
  ASSERT_EQ(seal.type(), CV_8UC3);
  cv::Mat paper = ~(f.blue | f.red);
  // Shrinks the paper by 3 pixels so that soft ink edges do not darken its mean.
  cv::erode(paper, paper, cv::Mat::ones(7, 7, CV_8U));
  const cv::Scalar p = MeanOf(seal, paper);
  for (int c = 0; c < 3; ++c) EXPECT_GT(p[c], 245) << "paper channel " << c;
  cv::Mat redCore;
  cv::erode(f.red, redCore, cv::Mat::ones(3, 3, CV_8U));
  const cv::Scalar r = MeanOf(seal, redCore);
  EXPECT_GT(r[2], 150);
  EXPECT_LT(r[1], 90);
  EXPECT_LT(r[0], 90);
  cv::Mat blueCore;
  cv::erode(f.blue, blueCore, cv::Mat::ones(2, 2, CV_8U));
  cv::Mat nearSeal;
  cv::dilate(f.red, nearSeal, cv::Mat::ones(9, 9, CV_8U));
  // Text within 4 pixels of the seal is left out, since red there would pull the channels apart
  // and spoil the grey check.
  blueCore &= ~nearSeal;
  const cv::Scalar b = MeanOf(seal, blueCore);
  EXPECT_LT(std::abs(b[0] - b[2]), 5) << "non-red ink turns grey";
  EXPECT_LT(b[1], 150) << "and stays dark";
}

TEST(PaperWhitePasses, BackgroundRemovalKeepsEveryColourAndDiffersFromSealMode) {
  SealPage f;
  cv::Mat clean, seal;
  ASSERT_EQ(PageView_DelBackground(f.page, clean), 0);
  ASSERT_EQ(PageView_bzyz(f.page, seal), 0);
  ASSERT_EQ(clean.type(), CV_8UC3);
  cv::Mat paper = ~(f.blue | f.red);
  cv::erode(paper, paper, cv::Mat::ones(7, 7, CV_8U));
  const cv::Scalar p = MeanOf(clean, paper);
  for (int c = 0; c < 3; ++c) EXPECT_GT(p[c], 245);
  cv::Mat blueCore;
  cv::erode(f.blue, blueCore, cv::Mat::ones(2, 2, CV_8U));
  // The ink was drawn with blue 150 and red 20, a gap of 130; more than 60 of it must survive.
  const cv::Scalar b = MeanOf(clean, blueCore);
  EXPECT_GT(b[0] - b[2], 60) << "blue ink stays blue";
  // total() counts pixels, so this is the mean difference per pixel summed over the three
  // channels.
  EXPECT_GT(cv::norm(clean, seal, cv::NORM_L1) / clean.total(), 1.0);
  cv::Mat out;
  EXPECT_EQ(PageView_DelBackground(cv::Mat(), out), -1);
  EXPECT_EQ(PageView_bzyz(cv::Mat(), out), -1);
}

TEST(SaturationContrastSharpen, LevelZeroChangesNothingAndEachLevelActs) {
  SealPage f;
  // The pass works in place, so a copy is needed to keep the original for comparison.
  cv::Mat same = f.page.clone();
  EXPECT_EQ(PageView_SaturaionContrastSharpen2(same, 0, 0, 0), 0);
  EXPECT_EQ(cv::norm(same, f.page, cv::NORM_INF), 0);

  auto saturation = [](const cv::Mat& m) {
    cv::Mat hsv;
    cv::cvtColor(m, hsv, cv::COLOR_BGR2HSV);
    return cv::mean(hsv)[1];
  };
  auto spread = [](const cv::Mat& m) {
    cv::Scalar mean, dev;
    cv::meanStdDev(m, mean, dev);
    return dev[0];
  };
  auto edges = [](const cv::Mat& m) {
    cv::Mat lap;
    // A float result keeps the negative responses, which 8 bits would cut to 0.
    cv::Laplacian(m, lap, CV_32F);
    return cv::norm(lap, cv::NORM_L1);
  };
  struct Case {
    int s, c, h;
    double (*measure)(const cv::Mat&);
    bool rises;
  };
  // Each row moves one level and leaves the others at 0. The plus sign turns a lambda without
  // captures into the plain function pointer that the struct holds.
  const Case cases[] = {{3, 0, 0, +saturation, true},  {-3, 0, 0, +saturation, false},
                        {0, 3, 0, +spread, true},      {0, -3, 0, +spread, false},
                        {0, 0, 3, +edges, true},       {0, 0, -3, +edges, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << "/" << c.c << "/" << c.h);
    cv::Mat m = f.page.clone();
    ASSERT_EQ(PageView_SaturaionContrastSharpen2(m, c.s, c.c, c.h), 0);
    EXPECT_EQ(c.measure(m) > c.measure(f.page), c.rises);
  }
  cv::Mat empty;
  EXPECT_EQ(PageView_SaturaionContrastSharpen2(empty, 1, 1, 1), -1);
}

}  // namespace
