// One-channel 8-bit copy of a one-, three- or four-channel image; a
// one-channel source is returned as it is (shared).
#pragma once

#include <opencv2/core.hpp>

namespace pageview {

// False for an empty source or one of another depth or channel count.
bool ToGrey(const cv::Mat& src, cv::Mat* grey);
// Three-channel BGR view of the source (shared when it already is one).
bool ToBgr(const cv::Mat& src, cv::Mat* bgr);

}  // namespace pageview
