// PageView_bw: black and white by a local mean threshold, so that uneven
// lighting under the camera neither blackens the paper's darker corners nor
// loses faint strokes. The offset keeps flat paper (and its camera noise)
// white.
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "pageview/passes/Grey.h"
#include "pageview/passes/PageViewPasses.h"

namespace {
constexpr double kOffset = 12;
}

int PageView_bw(const cv::Mat& src, cv::Mat& dst, int value) {
  cv::Mat grey;
  if (!pageview::ToGrey(src, &grey)) {
    dst.release();
    return -1;
  }
  int block = std::clamp(value, 3, 101);
  if (block % 2 == 0) ++block;
  // Into the caller's buffer (reused when it fits; OpenCV allows dst == src).
  cv::adaptiveThreshold(grey, dst, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, block, kOffset);
  return 0;
}
