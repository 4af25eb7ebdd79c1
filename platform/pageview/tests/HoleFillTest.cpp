#include "pageview/passes/HoleFill.h"

#include <gtest/gtest.h>

#include "PageFixtures.h"

namespace {

using namespace pageview_test;
using pageview::FillPunchHoles;
using pageview::HoleDetection;

// A slip with text, a solid bullet mark in the text block and two punch
// holes (dark table showing through) in its left margin.
struct PunchedSlip {
  cv::Mat page, holes, text;
  PunchedSlip(int holeRadius = 18) {
    page = Paper(900, 700, 225, 240);
    Text(page, cv::Scalar(40, 40, 40), &text);
    cv::circle(text, {450, 420}, 14, cv::Scalar(255), cv::FILLED);
    page.setTo(cv::Scalar(40, 40, 40), text);
    holes = cv::Mat::zeros(page.size(), CV_8U);
    cv::circle(holes, {45, 200}, holeRadius, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    cv::circle(holes, {45, 500}, holeRadius, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    page.setTo(cv::Scalar(30, 35, 30), holes);
    AddNoise(page, 2);
  }
};

TEST(FillPunchHoles, RemovesTheHolesAndNothingElse) {
  for (auto detection : {HoleDetection::kDefault, HoleDetection::kRadius}) {
    SCOPED_TRACE(static_cast<int>(detection));
    PunchedSlip f;
    cv::Mat before = f.page.clone();
    EXPECT_EQ(FillPunchHoles(f.page, cv::Rect(0, 0, 900, 700), detection, 18), 2);
    // The holes now look like the paper around them...
    const cv::Scalar inside = cv::mean(f.page, f.holes);
    EXPECT_GT(inside[1], 215);
    // ...and every pixel away from them is as it was, text and bullet included.
    cv::Mat near;
    cv::dilate(f.holes, near, cv::Mat::ones(15, 15, CV_8U));
    cv::Mat diff;
    cv::absdiff(before, f.page, diff);
    cv::Mat changed;
    cv::cvtColor(diff, changed, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::countNonZero(changed & ~near), 0);
  }
}

TEST(FillPunchHoles, ManualRadiusAndAreaLimitWhatIsFilled) {
  PunchedSlip f(10);
  // Holes of radius 10 are not holes of radius 40.
  EXPECT_EQ(FillPunchHoles(f.page, cv::Rect(0, 0, 900, 700), HoleDetection::kRadius, 40), 0);
  // Only the upper hole lies in this area; a radius of 0 falls back to default detection.
  EXPECT_EQ(FillPunchHoles(f.page, cv::Rect(0, 0, 900, 350), HoleDetection::kRadius, 0), 1);
  EXPECT_LT(cv::mean(f.page(cv::Rect(40, 495, 10, 10)))[1], 100) << "lower hole stays";
  cv::Mat empty;
  EXPECT_EQ(FillPunchHoles(empty, cv::Rect(0, 0, 10, 10), HoleDetection::kDefault, 0), 0);
  EXPECT_EQ(FillPunchHoles(f.page, cv::Rect(2000, 0, 10, 10), HoleDetection::kDefault, 0), 0);
}

}  // namespace
