// Which state image or colour a skinned control draws for its hover,
// pressed, checked and disabled states.
#pragma once

#include "win/types.h"

namespace controls {

enum class ButtonImage { Normal, Hover, Down, Disabled };
enum class RadioImage { Normal, Checked, Hover, HoverChecked, Disabled };

// FButton: down while pressed, else hover; disabled wins over all.
ButtonImage PushButtonImage(bool pressed, bool hover, bool disabled);
// FButton_WithCheckState: as FButton, but down while checked, also when
// disabled.
ButtonImage CheckStateButtonImage(bool pressed, bool hover, bool disabled, bool checked);
// FRadioButton and FCheckBox: by hover and checked; disabled replaces it.
RadioImage RadioButtonImage(bool hover, bool checked, bool disabled);

// Label colours of FStatic_ColorMode and FStatic_withStateColor.
struct LabelColors {
  COLORREF normal = 0x808080;
  COLORREF checked = 0x00FF00;
  COLORREF hover = 0x000000;
  COLORREF hoverChecked = 0x00FF00;
};
COLORREF ColorModeTextColor(const LabelColors& c, bool hover, bool checked);
COLORREF StateColorTextColor(const LabelColors& c, bool hover);

}  // namespace controls
