// The runtime's image handles: each names one cv::Mat (8-bit, 1 or 3 BGR
// channels) with its resolution. Handles are never reused. One image is used
// from one thread at a time; the table itself is safe from any thread.
#pragma once

#include <opencv2/core.hpp>

#include <memory>

namespace vx {

struct Image {
  cv::Mat pixels;
  int dpiX = 0;  // 0: not stamped
  int dpiY = 0;
};

// Takes the pixels; returns the new handle (0 for empty pixels).
int AddImage(cv::Mat pixels);
std::shared_ptr<Image> FindImage(int handle);
void RemoveImage(int handle);
// Removes the handle and hands its pixels back when nothing else holds them
// (no other user of the image, no other matrix on the same pixels), for the
// caller to fill again; empty otherwise.
cv::Mat TakeImage(int handle);
// Images alive now (tests check that nothing leaks).
size_t ImageCount();

}  // namespace vx
