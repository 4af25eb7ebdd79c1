#include "pageview/passes/Background.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace pageview {

void NormalizeByBackground(const cv::Mat& bgr, cv::Mat* normalized) {
  // The estimate is made on a small copy: a maximum filter there removes
  // strokes far wider than text, a blur smooths the rest.
  const double scale = std::min(1.0, 512.0 / std::max(bgr.cols, bgr.rows));
  cv::Mat small;
  cv::resize(bgr, small, cv::Size(), scale, scale, cv::INTER_AREA);
  cv::dilate(small, small, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
  cv::medianBlur(small, small, 5);
  cv::GaussianBlur(small, small, cv::Size(0, 0), 3);
  cv::max(small, cv::Scalar::all(1), small);
  cv::Mat background;
  cv::resize(small, background, bgr.size(), 0, 0, cv::INTER_LINEAR);
  cv::divide(bgr, background, *normalized, 255.0);
}

void RemoveBackground(const cv::Mat& bgr, cv::Mat* out, int whitePoint) {
  cv::Mat normalized;
  NormalizeByBackground(bgr, &normalized);
  const int white = std::clamp(whitePoint, 1, 255);
  cv::Mat lut(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v)
    lut.at<uchar>(v) = v >= white ? 255 : static_cast<uchar>(std::lround(v * 255.0 / white));
  cv::LUT(normalized, lut, *out);
}

}  // namespace pageview
