/*
 * Steps the live zoom by a factor of 1.2 between 1 and 16, converts it to and from slider
 * positions, and times the hiding of its label.
 */
#include "capture/core/CameraZoom.h"

#include <algorithm>
#include <cmath>

namespace capture {

double NextZoom(double zoom, bool in) {
  return in ? std::min(zoom * kZoomStep, kZoomMax) : std::max(zoom / kZoomStep, 1.0);
}

int SliderStepOf(double zoom) {
  if (zoom == 1.0) return 0;
  float z = static_cast<float>(zoom);
  int n = 0;
  // Bounded: the zoom never exceeds 16, which takes 16 divisions.
  while (z > 1.0f && n < 64) {
    z /= 1.2f;
    ++n;
  }
  return n;
}

// Step 15 gives about 15.4; step 16 would give about 18.5 and is capped at 16.
double ZoomOfSliderStep(int n) { return std::min(std::pow(kZoomStep, n), kZoomMax); }

bool ZoomLabel::Tick() {
  if (!armed) return false;
  ++ticks;
  if (ticks > 2 && shown) {
    shown = false;
    ticks = 0;
    armed = false;
    return true;
  }
  return false;
}

}  // namespace capture
