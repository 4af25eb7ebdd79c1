// The operator's fingers holding a book open: skin-coloured regions that
// reach into the page from its border, filled from the page's paper.
#pragma once

#include <opencv2/core.hpp>

namespace pageview::flatten {

// 255 where a BGR pixel has the colour of skin. With seal, red stamp ink
// (close to skin in hue) is never taken for it.
cv::Mat SkinMask(const cv::Mat& bgr, bool seal);

// Skin regions of a BGR image that touch its border and are large enough to
// be a finger (255). Regions inside the page (a photo, a stamp) are kept out.
cv::Mat FingerMask(const cv::Mat& bgr, bool seal);

// Fills the fingers of a BGR page with the paper around them; the number of
// regions filled.
int RemoveFingers(cv::Mat& page, bool seal);

}  // namespace pageview::flatten
