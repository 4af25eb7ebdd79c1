// The live document outline: where the page (or the documents) lie in a
// preview frame, in frame pixels, for the panel to draw over the picture.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace capture {

using Outline = std::array<cv::Point, 4>;

// Multi-document detection when `multi`, else the single page when
// `single`; no outline when the detection fails.
std::vector<Outline> DetectDocumentOutlines(const cv::Mat& frame, bool multi, bool single);

}  // namespace capture
