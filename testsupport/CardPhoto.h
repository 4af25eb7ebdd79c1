// How a rendered card is seen by a hand-held camera: rolled on the desk,
// the camera pitched, the light falling off across the picture. Shared by
// the business-card and ID-card renderers.
#pragma once

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace testsupport {

// The 3 x 3 map of a cw x ch card onto an iw x ih picture: rolled by `roll`
// degrees (positive: its text descends to the right) about its centre, put
// on the picture's centre, then seen by a camera pitched by `pitch` degrees
// about the picture's horizontal axis (positive: the top edge further away).
inline cv::Mat CardPlacement(int cw, int ch, int iw, int ih, double roll, double pitch) {
  cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(cw) / 2, float(ch) / 2), -roll, 1.0);
  m.at<double>(0, 2) += (iw - cw) / 2.0;
  m.at<double>(1, 2) += (ih - ch) / 2.0;
  const cv::Point2f card[4] = {{0, 0}, {float(cw), 0}, {float(cw), float(ch)}, {0, float(ch)}};
  cv::Point2f seen[4];
  const double f = 1.5 * std::max(iw, ih), t = pitch * CV_PI / 180.0;
  for (int k = 0; k < 4; ++k) {
    const double x = m.at<double>(0, 0) * card[k].x + m.at<double>(0, 1) * card[k].y + m.at<double>(0, 2) - iw / 2.0;
    const double y = m.at<double>(1, 0) * card[k].x + m.at<double>(1, 1) * card[k].y + m.at<double>(1, 2) - ih / 2.0;
    const double depth = f - y * std::sin(t);
    seen[k] = {float(iw / 2.0 + f * x / depth), float(ih / 2.0 + f * y * std::cos(t) / depth)};
  }
  return cv::getPerspectiveTransform(card, seen);
}

// Light falling off from the right to the left and from the bottom to the
// top of an 8-bit picture of any number of channels.
inline void FallingLight(cv::Mat& img) {
  const int n = img.channels();
  for (int y = 0; y < img.rows; ++y) {
    uint8_t* row = img.ptr<uint8_t>(y);
    for (int x = 0; x < img.cols; ++x) {
      const double f = 0.68 + 0.38 * double(x) / img.cols * (0.6 + 0.4 * double(y) / img.rows);
      for (int k = 0; k < n; ++k) row[x * n + k] = uint8_t(std::clamp(row[x * n + k] * f, 0.0, 255.0));
    }
  }
}

}  // namespace testsupport
