// The window-free rules of the edit tools: rotate steps and angles, slider
// levels, font sizes and the pop-up sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/core/EditToolRules.h"

namespace {

using namespace edittools;

TEST(EditToolRules, RotateStepReadsTheLeadingNumberAsAPositiveFloat) {
  struct Case {
    std::u16string text;
    float step;
  } cases[] = {{u"1", 1.0f}, {u"", 0.0f}, {u"abc", 0.0f}, {u"-5", 5.0f}, {u"2.5x", 2.5f}, {u" 7", 7.0f}, {u"1e40", 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(RotateStep(c.text), c.step) << std::string(c.text.begin(), c.text.end());
}

TEST(EditToolRules, StepsAccumulateAndZeroIsPositive) {
  float angle = 0.0f;
  for (float expected : {-1.0f, -2.0f, -3.0f}) {
    angle = StepAngle(angle, 1.0f, true);
    EXPECT_EQ(angle, expected);
  }
  angle = StepAngle(-1.0f, 1.0f, false);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_FALSE(std::signbit(angle));
  EXPECT_FALSE(std::signbit(StepAngle(0.0f, 0.0f, true)));
}

TEST(EditToolRules, LevelsSizesAndPopupWindows) {
  EXPECT_EQ(SliderLevel(0), -3);
  EXPECT_EQ(SliderLevel(3), 0);
  EXPECT_EQ(SliderLevel(6), 3);
  EXPECT_EQ(ClampFontSize(250), 200);
  EXPECT_EQ(ClampFontSize(200), 200);
  EXPECT_EQ(ClampFontSize(0), 0);
  EXPECT_EQ(PopupSize(PopupKind::kAssistBar, 24, 24), (PixelSize{9 * 24 + 22, 32}));
  EXPECT_EQ(PopupSize(PopupKind::kAIFill, 30, 20), (PixelSize{164, 31}));
  EXPECT_EQ(PopupSize(PopupKind::kCrop, 30, 20), (PixelSize{151, 31}));
  EXPECT_EQ(PopupSize(PopupKind::kRotate, 30, 20), (PixelSize{245, 31}));
  // A reference image that cannot be loaded gives the smallest window.
  EXPECT_EQ(PopupSize(PopupKind::kCrop, 0, 0), (PixelSize{1, 11}));
}

}  // namespace
