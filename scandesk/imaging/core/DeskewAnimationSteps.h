// The geometry and frame plan of the deskew animation, without Qt: where
// the straightened page is drawn over the live picture, the angles of the
// turn that levels it, and the steps of its flight toward the page list.
#pragma once

#include <vector>

namespace scandesk::imaging {

struct AnimPoint {
  int x = 0, y = 0;
};

struct AnimRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The corners of a source picture of srcW x srcH mapped into the display
// rectangle, each axis scaled on its own (truncated toward zero).
void MapPreviewPoints(const AnimRect& display, int srcW, int srcH, const AnimPoint in[4], AnimPoint out[4]);

// The largest rectangle of the image's aspect inside the target, centred
// (enlarging as well as reducing); empty when either is empty.
AnimRect FitRect(const AnimRect& target, int imageW, int imageH);

// The rectangle the page image is drawn in: the bounding box of the four
// mapped corners, moved by `offset`, with the image fitted into it.
AnimRect ImageShowRect(const AnimPoint corners[4], AnimPoint offset, int imageW, int imageH);

// The angles of the turn from `start` degrees to level, one per frame, in
// steps of 2 degrees; empty for 0.
std::vector<float> TurnAngles(float start);

struct FlightStep {
  int x = 0, y = 0;           // top-left of the page image
  int width = 0, height = 0;  // its size, shrinking by 0.9 a step
};

// The flight from the image rectangle's top-left toward the row where the
// new thumbnail appears in the page list (200 pixels in from its left,
// 130 + 170 per listed page, at most three rows down), in steps of 50
// pixels; none when that target lies left of the image.
std::vector<FlightStep> FlightSteps(const AnimRect& image, const AnimRect& pageList, int pageCount);

}  // namespace scandesk::imaging
