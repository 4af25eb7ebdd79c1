// Camera-like frames for the detector tests and benchmark: light pages or
// cards with lines of "text" on a textured dark desk, at known angles.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace deskfix {

struct Sheet {
  cv::Point2f centre;
  cv::Size2f size;     // width along the sheet's own x axis
  float degrees = 0;   // clockwise on screen
  int brightness = 228;
  bool text = true;
};

// A dark desk with a soft gradient and sensor-like noise (deterministic).
cv::Mat Desk(cv::Size size, int channels = 3, uint64_t seed = 1);
// Draws a sheet (light paper, dark text lines) onto the frame.
void DrawSheet(cv::Mat& frame, const Sheet& sheet);
// The sheet's corners sorted counter-clockwise on screen from the right
// (a level sheet: top-right, top-left, bottom-left, bottom-right).
std::array<cv::Point2f, 4> SortedCorners(const Sheet& sheet);

}  // namespace deskfix
