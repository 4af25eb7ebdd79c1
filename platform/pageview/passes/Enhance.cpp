// PageView_SaturaionContrastSharpen2: three independent adjustments, each
// skipped at level 0 so that 0/0/0 leaves the image byte for byte.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "pageview/passes/PageViewPasses.h"

namespace {

// Blends each pixel with its own grey. The weights sum to 1, so neutral pixels keep their value:
// at level 2 (f = 1.5) a channel of 200 over grey 100 becomes 250, at level -3 (f = 0.25) it
// becomes 125.
void Saturate(cv::Mat& bgr, int level) {
  const double f = 1.0 + 0.25 * level;
  cv::Mat grey, grey3;
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(grey, grey3, cv::COLOR_GRAY2BGR);
  cv::addWeighted(bgr, f, grey3, 1.0 - f, 0, bgr);
}

// Stretches values around the fixed point 128: at level 3 (f = 1.45) 100 becomes 87, while 228
// would reach 273 and saturates at 255.
void Contrast(cv::Mat& image, int level) {
  const double f = 1.0 + 0.15 * level;
  cv::Mat lut(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v)
    lut.at<uchar>(v) = cv::saturate_cast<uchar>(std::lround((v - 128) * f + 128));
  cv::LUT(image, lut, image);
}

// Positive levels add back the difference from a blurred copy; negative ones keep the blur itself,
// with sigma 0.6 to 1.8.
void Sharpen(cv::Mat& image, int level) {
  cv::Mat blurred;
  if (level > 0) {
    cv::GaussianBlur(image, blurred, cv::Size(0, 0), 1.5);
    const double a = 0.5 * level;
    cv::addWeighted(image, 1.0 + a, blurred, -a, 0, image);
  } else {
    cv::GaussianBlur(image, blurred, cv::Size(0, 0), 0.6 * -level);
    blurred.copyTo(image);
  }
}

}  // namespace

int PageView_SaturaionContrastSharpen2(cv::Mat& image, int saturation, int contrast, int sharpen) {
  if (image.empty() || image.depth() != CV_8U) return -1;
  const int channels = image.channels();
  if (channels != 1 && channels != 3 && channels != 4) return -1;
  saturation = std::clamp(saturation, -3, 3);
  contrast = std::clamp(contrast, -3, 3);
  sharpen = std::clamp(sharpen, -3, 3);
  if (saturation == 0 && contrast == 0 && sharpen == 0) return 0;
  // Alpha stays as it is; colour work happens on BGR.
  cv::Mat work, alpha;
  if (channels == 4) {
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    alpha = planes[3];
    planes.pop_back();
    cv::merge(planes, work);
  } else {
    // This header shares the caller's pixels, so the in-place steps below need no copy back; only
    // the four-channel case must merge.
    work = image;
  }
  if (saturation != 0 && work.channels() == 3) Saturate(work, saturation);
  if (contrast != 0) Contrast(work, contrast);
  if (sharpen != 0) Sharpen(work, sharpen);
  if (channels == 4) {
    std::vector<cv::Mat> planes;
    cv::split(work, planes);
    planes.push_back(alpha);
    cv::merge(planes, image);
  }
  return 0;
}
