// What a preview tap is (vx/PreviewTap.h): called with every frame of the
// running preview and the time it was read.
#pragma once

#include <opencv2/core.hpp>

#include <chrono>
#include <functional>

namespace vx {

using PreviewTap = std::function<void(const cv::Mat& frame, std::chrono::steady_clock::time_point read)>;

}  // namespace vx
