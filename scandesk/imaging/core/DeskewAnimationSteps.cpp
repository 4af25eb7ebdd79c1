/*
 * Computes the deskew animation's geometry and frames as plain values, with no state between
 * calls. MapPreviewPoints puts the page corners into display coordinates, which ImageShowRect
 * expects; its rectangle can then serve as the start of FlightSteps, while TurnAngles stands
 * apart.
 */
#include "imaging/core/DeskewAnimationSteps.h"

#include <algorithm>
#include <cmath>

namespace scandesk::imaging {

void MapPreviewPoints(const AnimRect& display, int srcW, int srcH, const AnimPoint in[4], AnimPoint out[4]) {
  // A source side of 0 gives scale 0, so the points fall on the display's edge instead of dividing
  // by zero.
  const float sx = srcW > 0 ? static_cast<float>(display.Width()) / static_cast<float>(srcW) : 0.0f;
  const float sy = srcH > 0 ? static_cast<float>(display.Height()) / static_cast<float>(srcH) : 0.0f;
  for (int i = 0; i < 4; ++i) {
    out[i].x = static_cast<int>(static_cast<float>(display.left) + static_cast<float>(in[i].x) * sx);
    out[i].y = static_cast<int>(static_cast<float>(display.top) + static_cast<float>(in[i].y) * sy);
  }
}

AnimRect FitRect(const AnimRect& target, int imageW, int imageH) {
  if (imageW <= 0 || imageH <= 0 || target.Width() <= 0 || target.Height() <= 0)
    return {target.left, target.top, target.left, target.top};
  // The smaller ratio keeps both sides inside: a 100 x 100 image in a 200 x 100 target keeps scale
  // 1 and starts 50 from the left.
  const double scale = std::min(static_cast<double>(target.Width()) / imageW,
                                static_cast<double>(target.Height()) / imageH);
  const int w = static_cast<int>(imageW * scale), h = static_cast<int>(imageH * scale);
  const int left = target.left + (target.Width() - w) / 2, top = target.top + (target.Height() - h) / 2;
  return {left, top, left + w, top + h};
}

AnimRect ImageShowRect(const AnimPoint corners[4], AnimPoint offset, int imageW, int imageH) {
  AnimRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (int i = 1; i < 4; ++i) {
    box.left = std::min(box.left, corners[i].x);
    box.top = std::min(box.top, corners[i].y);
    box.right = std::max(box.right, corners[i].x);
    box.bottom = std::max(box.bottom, corners[i].y);
  }
  box.left += offset.x;
  box.right += offset.x;
  box.top += offset.y;
  box.bottom += offset.y;
  return FitRect(box, imageW, imageH);
}

std::vector<float> TurnAngles(float start) {
  std::vector<float> angles;
  // NaN or infinity would never reach 0, and the loop below would not end.
  if (!std::isfinite(start)) return angles;
  float angle = start;
  while (angle != 0.0f) {
    // Clamping lands on exactly 0, which the loop's comparison needs: 5 gives 3, 1, 0. The start
    // angle itself is not listed.
    angle = start < 0 ? std::min(angle + 2.0f, 0.0f) : std::max(angle - 2.0f, 0.0f);
    angles.push_back(angle);
  }
  return angles;
}

std::vector<FlightStep> FlightSteps(const AnimRect& image, const AnimRect& pageList, int pageCount) {
  std::vector<FlightStep> steps;
  const float x0 = static_cast<float>(image.left), y0 = static_cast<float>(image.top);
  const float x1 = static_cast<float>(pageList.left + 200);
  const float y1 = static_cast<float>(pageList.top + 130 + 170 * std::clamp(pageCount, 0, 3));
  const int count = static_cast<int>((x1 - x0) / 50.0f);
  // Also catches a target less than 50 pixels to the right, and so keeps the slope's divisor away
  // from 0.
  if (count <= 0) return steps;
  const float slope = (y1 - y0) / (x1 - x0);
  const float intercept = y0 - slope * x0;
  float k = 1.0f;
  for (int i = 0; i < count; ++i) {
    // Starts at the image itself and may stop short: 230 pixels give steps at 0, 50, 100 and 150.
    const float x = x0 + 50.0f * static_cast<float>(i);
    const float y = slope * x + intercept;
    steps.push_back({static_cast<int>(x), static_cast<int>(y), static_cast<int>(static_cast<float>(image.Width()) * k),
                     static_cast<int>(static_cast<float>(image.Height()) * k)});
    // Shrinks after use, so the first step has full size and the third 0.81 of it.
    k *= 0.9f;
  }
  return steps;
}

}  // namespace scandesk::imaging
