// The cut of a capture to the crop frame: the crop frame F and display
// rectangle D are in window pixels, the source bitmap bw x bh. The result
// covers exactly what lies inside the frame on screen, at the source's full
// resolution, with the two side masks' areas to be painted black.
#pragma once

#include "win/types.h"

namespace capture {

struct CaptureCut {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // crop rectangle in source pixels
  int leftStripEnd = 0;                 // black from x 0 to here
  int rightStripStart = 0;              // and from here to the right edge
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

// Too narrow to capture: the masks and 10 pixels take the whole frame.
bool FrameTooNarrow(const RECT& frame, int leftMask, int rightMask);

CaptureCut ComputeCaptureCut(int bw, int bh, const RECT& frame, const RECT& display, int leftMask,
                             int rightMask);

// Capture targets 0..3 from the CameraSetting ScanType (0 append, 1 insert
// before, 2 insert after, 3 replace); other values append.
int CaptureTargetFromScanType(int scanType);

}  // namespace capture
