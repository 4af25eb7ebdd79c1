// Paper background: a smooth estimate of the paper's colour under the
// camera's uneven light, and the division by it that makes the paper white
// while ink keeps its colour.
#pragma once

#include <opencv2/core.hpp>

#include "win/types.h"

namespace pageview {

// BGR source; the result has the source's size, paper white, ink darker.
VX_EXPORT void NormalizeByBackground(const cv::Mat& bgr, cv::Mat* normalized);
// Normalised page with every value at or above `whitePoint` (1..255) turned
// white and the rest stretched below it.
VX_EXPORT void RemoveBackground(const cv::Mat& bgr, cv::Mat* out, int whitePoint);

}  // namespace pageview
