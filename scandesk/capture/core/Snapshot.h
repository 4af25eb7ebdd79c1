// An OpenCV image of a frame bitmap, for the detectors that look at the
// live picture (the document outline, the automatic page scan).
#pragma once

#include <opencv2/core.hpp>

#include "win/globalmem.h"

namespace capture {

// From a packed DIB (8, 24 or 32 bits): a new image of its size with
// bits / 8 channels, rows copied as they lie (top-down bitmaps stay
// upright). Empty when the bitmap is none or of another depth.
cv::Mat SnapshotFromBitmap(HGLOBAL dib);
// The same from pixels already in memory (row stride `stride` bytes).
cv::Mat SnapshotFromBits(const uint8_t* bits, int width, int height, int stride, int bitCount);
// A header over pixels already in memory, no copy: valid while they are.
// Empty for another depth.
cv::Mat PixelsInPlace(const uint8_t* bits, int width, int height, int stride, int bitCount);
// The same into `out`, whose buffer is reused when it has the size (a
// fresh 16 MP buffer costs more in page faults than the copy itself).
bool CopySnapshotInto(const uint8_t* bits, int width, int height, int stride, int bitCount, cv::Mat& out);

}  // namespace capture
