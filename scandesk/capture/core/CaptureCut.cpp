/*
 * Converts the on-screen crop frame and its side masks to source bitmap pixels, and maps the scan
 * type setting to a capture target.
 */
#include "capture/core/CaptureCut.h"

namespace capture {
namespace {

// Each ratio in double precision, stored as a float, truncated toward zero.
float Scaled(LONG offset, LONG extent, int size) {
  return static_cast<float>(static_cast<double>(offset) / extent * size);
}

}  // namespace

bool FrameTooNarrow(const RECT& frame, int leftMask, int rightMask) {
  return leftMask + rightMask + 10 >= frame.right - frame.left;
}

CaptureCut ComputeCaptureCut(int bw, int bh, const RECT& f, const RECT& d, int leftMask, int rightMask) {
  CaptureCut c;
  const LONG dw = d.right - d.left, dh = d.bottom - d.top;
  // Avoids dividing by zero; the returned cut is all zeros, so its width and height are 0.
  if (dw <= 0 || dh <= 0) return c;
  // With a display from 100 to 900, a frame left of 300 and a 4000 pixel bitmap, x0 is 200 / 800 *
  // 4000 = 1000.
  c.x0 = static_cast<int>(Scaled(f.left - d.left, dw, bw));
  c.y0 = static_cast<int>(Scaled(f.top - d.top, dh, bh));
  c.x1 = static_cast<int>(Scaled(f.right - d.left, dw, bw));
  c.y1 = static_cast<int>(Scaled(f.bottom - d.top, dh, bh));
  const float left = Scaled(leftMask, dw, bw);
  const float right = Scaled(rightMask, dw, bw);
  c.leftStripEnd = static_cast<int>(left);
  // Counted from the crop's left edge, not the bitmap's.
  c.rightStripStart = static_cast<int>(static_cast<float>(c.x1 - c.x0) - right);
  return c;
}

int CaptureTargetFromScanType(int scanType) {
  switch (scanType) {
    case 1: return 0;  // insert before
    case 2: return 2;  // insert after
    case 3: return 1;  // replace
    default: return 3;  // append
  }
}

}  // namespace capture
