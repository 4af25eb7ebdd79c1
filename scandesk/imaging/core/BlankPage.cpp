/*
 * Judges a page blank by the share of dark pixels in its black-and-white copy; a failed pass
 * counts as not blank.
 */
#include "imaging/core/BlankPage.h"

#include "pageview/passes/ImageFile.h"
#include "pageview/passes/PageViewPasses.h"

namespace imaging {

bool IsBlankPageImage(const cv::Mat& image) {
  if (image.empty()) return false;
  cv::Mat bw;
  if (PageView_bw(image, bw, 35) != 0) return false;
  const int dark = cv::countNonZero(bw < 128);
  const float share = static_cast<float>(dark) / static_cast<float>(bw.total());
  // 999 dark pixels in a million are blank, 1000 are not.
  return share < 0.001f;
}

bool IsBlankPageFile(const std::string& path) {
  return IsBlankPageImage(pageview::LoadImageFile(path).image);
}

}  // namespace imaging
