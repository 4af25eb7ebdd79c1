// Turning a page image by any angle, and the batch rotation's passes that
// rewrite a page file turned or flipped (format by the extension and
// resolution stamp kept; a file that cannot be read or written is left as
// it is).
//
//   code 1 RotateImageFile90         90 degrees counter-clockwise
//   code 2 RotateImageFile270        90 degrees clockwise
//   code 3 FlipImageFileVertical     upside down
//   code 4 FlipImageFileHorizontal   mirrored left to right
//   code 5 RotateImageFile180        half turn
#pragma once

#include <opencv2/core.hpp>
#include <string>

namespace imaging {

// Positive degrees turn counter-clockwise on screen. The canvas grows to
// hold the whole turned page (W × H becomes trunc(H|sin| + W|cos|) ×
// trunc(W|sin| + H|cos|)); corners outside the page are black. Quarter and
// half turns are exact pixel moves.
cv::Mat RotateImageByAngle(const cv::Mat& image, double degrees);

void RotateImageFile90(const std::string& path);
void RotateImageFile270(const std::string& path);
void RotateImageFile180(const std::string& path);
void FlipImageFileVertical(const std::string& path);
void FlipImageFileHorizontal(const std::string& path);

}  // namespace imaging
