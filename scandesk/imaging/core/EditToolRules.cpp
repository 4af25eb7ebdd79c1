/*
 * Stateless arithmetic behind the edit panels: typed text becomes a step, the step moves an angle,
 * and a reference image's size gives a window size.
 */
#include "imaging/core/EditToolRules.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace edittools {

float RotateStep(std::u16string_view text) {
  // wcstof reads wchar_t (32-bit here): widen the UTF-16 digits first.
  std::wstring wide;
  wide.reserve(text.size());
  for (char16_t c : text) wide.push_back(static_cast<wchar_t>(c));
  const float value = std::wcstof(wide.c_str(), nullptr);
  // Text such as "inf" or "nan", or a number too large for a float, gives 0.
  if (!std::isfinite(value)) return 0.0f;
  return std::fabs(value);
}

float StepAngle(float angle, float step, bool toLeft) {
  const float next = toLeft ? angle - step : angle + step;
  // -0.0f equals 0.0f in the comparison, so a negative zero leaves as +0.0.
  return next == 0.0f ? 0.0f : next;
}

PixelSize PopupSize(PopupKind kind, int w, int h) {
  switch (kind) {
    case PopupKind::kAssistBar: return {9 * w + 22, h + 8};
    case PopupKind::kAIFill: return {5 * w + 14, h + 11};
    case PopupKind::kCrop: return {5 * w + 1, h + 11};
    case PopupKind::kRotate: return {8 * w + 5, h + 11};
  }
  return {};
}

}  // namespace edittools
