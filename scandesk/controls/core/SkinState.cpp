/*
 * Maps a control's state flags to the image or text colour to draw, testing the flags in a fixed
 * order in which the first match wins.
 */
#include "controls/core/SkinState.h"

namespace controls {

ButtonImage PushButtonImage(bool pressed, bool hover, bool disabled) {
  if (disabled) return ButtonImage::Disabled;
  if (pressed) return ButtonImage::Down;
  if (hover) return ButtonImage::Hover;
  return ButtonImage::Normal;
}

ButtonImage CheckStateButtonImage(bool pressed, bool hover, bool disabled, bool checked) {
  // Tested before PushButtonImage, which puts `disabled` first and would otherwise hide the check
  // of a disabled button.
  if (checked) return ButtonImage::Down;
  return PushButtonImage(pressed, hover, disabled);
}

RadioImage RadioButtonImage(bool hover, bool checked, bool disabled) {
  if (disabled) return RadioImage::Disabled;
  if (hover) return checked ? RadioImage::HoverChecked : RadioImage::Hover;
  return checked ? RadioImage::Checked : RadioImage::Normal;
}

COLORREF ColorModeTextColor(const LabelColors& c, bool hover, bool checked) {
  if (hover) return checked ? c.hoverChecked : c.hover;
  return checked ? c.checked : c.normal;
}

COLORREF StateColorTextColor(const LabelColors& c, bool hover) { return hover ? c.hover : c.normal; }

}  // namespace controls
