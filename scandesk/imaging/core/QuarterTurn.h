// Quarter turns of a page image by cache-sized tiles, on OpenCV's worker
// threads: cv::rotate walks a 16 MP colour page column by column and costs
// as much as decoding it. Same result as cv::rotate.
#pragma once

#include <opencv2/core.hpp>

namespace imaging {

// `clockwise` false turns counter-clockwise.
void TurnQuarter(const cv::Mat& src, cv::Mat& dst, bool clockwise);

}  // namespace imaging
