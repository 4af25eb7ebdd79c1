/*
 * Converts a page image by colour code, and for files loads the page, converts it and saves it
 * under the same path. Only code 3 uses the block size, so MakeOddFilterSize has to run before
 * Apply to have an effect.
 */
#include "imaging/core/ColorModeFilter.h"

#include <opencv2/imgproc.hpp>

#include "pageview/passes/ImageFile.h"
#include "pageview/passes/PageViewPasses.h"

namespace imaging {

int ColorModeFilter::Apply(const cv::Mat& src, cv::Mat& dst, int code) const {
  switch (code) {
    case 2:
      if (src.empty() || src.depth() != CV_8U) return -1;
      if (src.channels() == 3)
        cv::cvtColor(src, dst, cv::COLOR_BGR2GRAY);
      else if (src.channels() == 4)
        cv::cvtColor(src, dst, cv::COLOR_BGRA2GRAY);
      else if (src.channels() == 1)
        src.copyTo(dst);
      else
        return -1;
      return 0;
    case 3:
      return PageView_bw(src, dst, blockSize_);
    case 4:
      return 0;
    case 5:
      return PageView_bzyz(src, dst);
    case 6:
      // The pass's own result counts: an empty result must never reach a file.
      return PageView_DelBackground(src, dst);
    default:
      return -1;
  }
}

void ColorModeFilter::MakeOddFilterSize(int value) {
  // 50 becomes 51, and 100 becomes 101.
  if (value == 1)
    blockSize_ = 3;
  else if (value < 1 || value > 100)
    blockSize_ = 21;
  else
    blockSize_ = value % 2 == 0 ? value + 1 : value;
}

int ColorModeFilter::ApplyColorModeToFile(const std::string& path, int code) const {
  if (code < 2 || code > 6) return -1;
  pageview::LoadedImage page = pageview::LoadImageFile(path);
  if (page.image.empty()) return -1;
  // This has to come before Apply: code 4 leaves the result empty, which the test below would
  // report as a failure.
  if (code == 4) return 0;
  cv::Mat result;
  if (Apply(page.image, result, code) != 0 || result.empty()) return -1;
  // Frees the source pixels before saving; only the resolution is still needed.
  page.image.release();
  return pageview::SaveImageFile(path, result, page.resolution) ? 0 : -1;
}

}  // namespace imaging
