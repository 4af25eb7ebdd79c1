// The two paper-whitening passes. PageView_DelBackground keeps every colour;
// PageView_bzyz (white paper with seals) turns all ink but red to dark grey
// and keeps red seals and stamps in colour.
#include <opencv2/imgproc.hpp>

#include "pageview/passes/Background.h"
#include "pageview/passes/Grey.h"
#include "pageview/passes/PageViewPasses.h"

namespace {

constexpr int kWhitePoint = 230;

// Red in OpenCV's 0..180 hue circle, saturated and not too dark to be ink.
bool IsSealRed(const cv::Vec3b& hsv) {
  return (hsv[0] <= 12 || hsv[0] >= 160) && hsv[1] >= 80 && hsv[2] >= 70;
}

}  // namespace

int PageView_DelBackground(const cv::Mat& src, cv::Mat& dst) {
  cv::Mat bgr;
  if (!pageview::ToBgr(src, &bgr)) {
    dst.release();
    return -1;
  }
  cv::Mat out;
  pageview::RemoveBackground(bgr, &out, kWhitePoint);
  dst = out;
  return 0;
}

int PageView_bzyz(const cv::Mat& src, cv::Mat& dst) {
  cv::Mat bgr;
  if (!pageview::ToBgr(src, &bgr)) {
    dst.release();
    return -1;
  }
  cv::Mat clean;
  pageview::RemoveBackground(bgr, &clean, kWhitePoint);
  cv::Mat hsv;
  cv::cvtColor(clean, hsv, cv::COLOR_BGR2HSV);
  cv::Mat seal(clean.size(), CV_8U);
  for (int y = 0; y < hsv.rows; ++y) {
    const auto* h = hsv.ptr<cv::Vec3b>(y);
    auto* m = seal.ptr<uchar>(y);
    for (int x = 0; x < hsv.cols; ++x) m[x] = IsSealRed(h[x]) ? 255 : 0;
  }
  // Seal strokes keep their soft edges.
  cv::dilate(seal, seal, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
  // Ink other than the seal: darkened grey, so that faint text reads.
  cv::Mat grey;
  cv::cvtColor(clean, grey, cv::COLOR_BGR2GRAY);
  cv::Mat lut(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v) lut.at<uchar>(v) = v >= 250 ? 255 : static_cast<uchar>(v * v / 255);
  cv::LUT(grey, lut, grey);
  cv::Mat out;
  cv::cvtColor(grey, out, cv::COLOR_GRAY2BGR);
  clean.copyTo(out, seal);
  dst = out;
  return 0;
}
