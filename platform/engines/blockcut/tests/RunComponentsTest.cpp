// Components from row runs against OpenCV's labelling of the same masks:
// the same count, the same numbering and boxes, the same label per pixel.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <random>
#include <tuple>

#include "../RunComponents.h"

namespace {

void ExpectSameAsOpenCv(const cv::Mat& mask) {
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  const blockcut::RunComponents parts(mask);
  ASSERT_EQ(parts.Count(), n - 1);
  for (int i = 1; i < n; ++i) {
    const cv::Rect expected(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    EXPECT_EQ(parts.Box(i - 1), expected) << "component " << i;
  }
  for (int y = 0; y < mask.rows; ++y)
    for (int x = 0; x < mask.cols; ++x)
      ASSERT_EQ(parts.At(x, y), labels.at<int>(y, x) - 1) << x << "," << y;
  EXPECT_EQ(parts.At(-1, 0), -1);
  EXPECT_EQ(parts.At(0, mask.rows), -1);
}

TEST(RunComponents, NumberedAndBoxedAsOpenCvLabelsThem) {
  std::mt19937 random(7);
  // Specks of every density, ink at the borders included; a large mask is
  // labelled by OpenCV in parallel stripes.
  for (const auto& [density, rows, columns] : {std::tuple{2, 61, 83}, {10, 61, 83}, {30, 61, 83}, {55, 61, 83},
                                              {4, 901, 1203}}) {
    cv::Mat mask(rows, columns, CV_8UC1);
    for (int y = 0; y < mask.rows; ++y)
      for (int x = 0; x < mask.cols; ++x)
        mask.at<uint8_t>(y, x) = static_cast<int>(random() % 100) < density ? 255 : 0;
    SCOPED_TRACE(density);
    ExpectSameAsOpenCv(mask);
  }
  // Shapes whose first pixel is not where their box starts, that meet only
  // at a corner, or that are joined only far below their tops.
  cv::Mat shapes = cv::Mat::zeros(40, 120, CV_8UC1);
  cv::line(shapes, {30, 2}, {2, 30}, 255);                      // a falling diagonal
  cv::line(shapes, {40, 2}, {40, 35}, 255);                     // a U: two arms joined below
  cv::line(shapes, {60, 2}, {60, 35}, 255);
  cv::line(shapes, {40, 35}, {60, 35}, 255);
  cv::rectangle(shapes, {70, 5}, {80, 15}, 255, cv::FILLED);    // corner to corner
  cv::rectangle(shapes, {81, 16}, {90, 25}, 255, cv::FILLED);
  cv::rectangle(shapes, {100, 0}, {119, 39}, 255, 1);           // a frame on the border
  cv::line(shapes, {0, 39}, {20, 39}, 255);
  ExpectSameAsOpenCv(shapes);
  ExpectSameAsOpenCv(cv::Mat::zeros(5, 9, CV_8UC1));
  ExpectSameAsOpenCv(cv::Mat(3, 20, CV_8UC1, cv::Scalar(1)));
}

}  // namespace
