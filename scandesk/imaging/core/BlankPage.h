// The blank-page test of the capture intake: a page is blank when fewer
// than one pixel in a thousand is dark after black and white with block 35.
#pragma once

#include <opencv2/core.hpp>
#include <string>

namespace imaging {

// False for an empty image.
bool IsBlankPageImage(const cv::Mat& image);
// False for a file that cannot be read.
bool IsBlankPageFile(const std::string& path);

}  // namespace imaging
