// Ruling lines from row and column runs against OpenCV's morphology on the
// same ink: closing by 3, opening by the rule length (even and odd, longer
// than the image too), ANDed with the ink.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <random>
#include <tuple>

#include "RulingLines.h"
#include "TestPages.h"

namespace {

rules::LineMasks OpenCvRules(const cv::Mat& ink, int minLength) {
  rules::LineMasks m;
  cv::Mat bridged;
  cv::morphologyEx(ink, bridged, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {3, 1}));
  cv::morphologyEx(bridged, m.horizontal, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {minLength, 1}));
  cv::morphologyEx(ink, bridged, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {1, 3}));
  cv::morphologyEx(bridged, m.vertical, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, minLength}));
  cv::bitwise_and(m.horizontal, ink, m.horizontal);
  cv::bitwise_and(m.vertical, ink, m.vertical);
  return m;
}

void ExpectSameAsOpenCv(const cv::Mat& ink, int minLength) {
  const rules::LineMasks expected = OpenCvRules(ink, minLength);
  const rules::LineMasks found = rules::FindRulingLines(ink, minLength);
  EXPECT_EQ(cv::countNonZero(found.horizontal != expected.horizontal), 0) << "across, length " << minLength;
  EXPECT_EQ(cv::countNonZero(found.vertical != expected.vertical), 0) << "down, length " << minLength;
}

TEST(RulingLines, SameAsOpenCvMorphology) {
  std::mt19937 random(11);
  // Random strokes and specks, ink on the borders; rules of every length
  // against the image's own size.
  for (const auto& [rows, columns, strokes] : {std::tuple{37, 53, 40}, {120, 90, 200}, {9, 300, 30}, {300, 7, 30}}) {
    cv::Mat ink = cv::Mat::zeros(rows, columns, CV_8UC1);
    for (int i = 0; i < strokes; ++i) {
      const cv::Point a(static_cast<int>(random() % columns), static_cast<int>(random() % rows));
      const int length = static_cast<int>(random() % 60);
      const cv::Point b = random() % 2 ? cv::Point(a.x + length, a.y) : cv::Point(a.x, a.y + length);
      cv::line(ink, a, b, 255);
      ink.at<uint8_t>(static_cast<int>(random() % rows), static_cast<int>(random() % columns)) = 0;
    }
    for (int length : {2, 3, 10, 15, 30, 31, 64, 400}) {
      SCOPED_TRACE(testing::Message() << rows << " x " << columns);
      ExpectSameAsOpenCv(ink, length);
    }
  }
  // A rendered table page with text, as the table finders see it.
  const testpages::PackedPage page = testpages::Pack(testpages::RuledTablePage(4, 3, true).page.image);
  const cv::Mat ink = rules::Unpack(page.bits.data(), page.width, page.height);
  for (int length : {30, 60}) ExpectSameAsOpenCv(ink, length);
  ExpectSameAsOpenCv(rules::UnpackHalf(page.bits.data(), page.width, page.height), 30);
}

}  // namespace
