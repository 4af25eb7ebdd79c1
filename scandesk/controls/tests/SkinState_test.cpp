/*
 * Checks, as tables of flags and results, which image or text colour a skinned control shows. The
 * functions take only their arguments, so each case stands alone. What matters is which flag wins
 * when several are set.
 */
#include "controls/core/SkinState.h"

#include <gtest/gtest.h>

namespace controls {
namespace {

TEST(SkinState, PushButtonImagesDisabledWinsAndCheckedShowsDown) {
  // Pressed beats hover, and disabled beats both. With the check state, checked comes first of
  // all, so a disabled but checked button still shows Down, as the last row has it.
  struct Case {
    bool pressed, hover, disabled, checked;
    ButtonImage push, withCheck;
  } cases[] = {
      {false, false, false, false, ButtonImage::Normal, ButtonImage::Normal},
      {false, true, false, false, ButtonImage::Hover, ButtonImage::Hover},
      {true, true, false, false, ButtonImage::Down, ButtonImage::Down},
      {true, true, true, false, ButtonImage::Disabled, ButtonImage::Disabled},
      {false, false, false, true, ButtonImage::Normal, ButtonImage::Down},
      {false, false, true, true, ButtonImage::Disabled, ButtonImage::Down},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PushButtonImage(c.pressed, c.hover, c.disabled), c.push);
    EXPECT_EQ(CheckStateButtonImage(c.pressed, c.hover, c.disabled, c.checked), c.withCheck);
  }
}

TEST(SkinState, RadioImagesByHoverAndChecked) {
  // The arguments are hover, checked and disabled, in that order; disabled overrides the other
  // two.
  EXPECT_EQ(RadioButtonImage(false, false, false), RadioImage::Normal);
  EXPECT_EQ(RadioButtonImage(false, true, false), RadioImage::Checked);
  EXPECT_EQ(RadioButtonImage(true, false, false), RadioImage::Hover);
  EXPECT_EQ(RadioButtonImage(true, true, false), RadioImage::HoverChecked);
  EXPECT_EQ(RadioButtonImage(true, true, true), RadioImage::Disabled);
}

TEST(SkinState, LabelColours) {
  const LabelColors c;
  EXPECT_EQ(ColorModeTextColor(c, false, false), 0x808080u);
  // A true last argument gives green whatever the middle one is; only when it is false does the
  // middle one choose between black and grey.
  EXPECT_EQ(ColorModeTextColor(c, true, true), 0x00FF00u);
  EXPECT_EQ(ColorModeTextColor(c, true, false), 0x000000u);
  EXPECT_EQ(ColorModeTextColor(c, false, true), 0x00FF00u);
  EXPECT_EQ(StateColorTextColor(c, true), 0x000000u);
  EXPECT_EQ(StateColorTextColor(c, false), 0x808080u);
}

}  // namespace
}  // namespace controls
