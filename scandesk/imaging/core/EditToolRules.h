// Rules of the edit tool panels that need no window: the free-rotate step,
// the slider levels, the watermark font size and the pop-up window sizes
// derived from their reference skin images.
#pragma once

#include <string_view>

namespace edittools {

// The rotate step typed into the step box: the leading number of the text
// (as the C run time's wide conversion reads it; no number gives 0), made
// positive, in single precision.
float RotateStep(std::u16string_view text);

// The accumulated angle after one step to the left or right; a zero result
// is stored as +0.0.
float StepAngle(float angle, float step, bool toLeft);

// Slider position 0..6 to level -3..+3.
constexpr int SliderLevel(int position) { return position - 3; }

// The watermark font size: at most 200, never negative.
constexpr int ClampFontSize(int size) { return size > 200 ? 200 : size < 0 ? 0 : size; }

// Pop-up tool panels whose size comes from a reference image of W x H.
enum class PopupKind { kAssistBar, kAIFill, kCrop, kRotate };
struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};
PixelSize PopupSize(PopupKind kind, int w, int h);

}  // namespace edittools
