// The UI mode word's transitions, the close button per mode, and the gating
// of the hardware-key messages.
#include "dialogbase/UiMode.h"

#include <gtest/gtest.h>

#include "dialogbase/PrivateMessages.h"

namespace {

using uimode::BackAction;
using uimode::Event;

// Feeds single steps of the transition table to Next. The modes are written as plain numbers, so
// renumbering the enum fails here too.
TEST(UiMode, Transitions) {
  const struct {
    int mode;
    Event event;
    // An empty value means the event must be refused, which is not the same as mode 0:
    // kCaptureExit gives 0 from mode 1 but nothing from mode 0.
    std::optional<int> next;
  } rows[] = {
      {0, Event::kCaptureStarted, 1},   {6, Event::kCaptureStarted, 1},
      {1, Event::kCaptureExit, 0},      {0, Event::kCaptureExit, std::nullopt},
      {0, Event::kCorrectionEnter, 2},  {1, Event::kCorrectionEnter, std::nullopt},
      {2, Event::kCorrectionExit, 0},   {0, Event::kCorrectionExit, std::nullopt},
      {1, Event::kRecordStart, 3},      {0, Event::kRecordStart, std::nullopt},
      {3, Event::kRecordStop, 1},       {1, Event::kRecordStop, std::nullopt},
      {1, Event::kAutoScanStart, 5},    {5, Event::kAutoScanStop, 1},
      {0, Event::kHalfFocusToggle, 6},  {6, Event::kHalfFocusToggle, 0},
      {2, Event::kHalfFocusToggle, std::nullopt},
  };
  // EXPECT_EQ lets the remaining rows run after a failure, and the streamed mode and event number
  // tell which row failed.
  for (const auto& r : rows)
    EXPECT_EQ(uimode::Next(r.mode, r.event), r.next)
        << "mode " << r.mode << " event " << static_cast<int>(r.event);
}

// Covers all seven modes plus 7 and -1, just outside the enum on either side, which must get
// kNothing like the busy list's mode 4.
TEST(UiMode, CloseButtonPerMode) {
  const struct {
    int mode;
    BackAction action;
  } rows[] = {
      {0, BackAction::kConfirmExit},     {1, BackAction::kLeaveCapture},
      {2, BackAction::kLeaveCorrection}, {3, BackAction::kWarnRecording},
      {4, BackAction::kNothing},         {5, BackAction::kLeaveAutoScan},
      {6, BackAction::kConfirmExit},     {7, BackAction::kNothing},
      {-1, BackAction::kNothing},
  };
  for (const auto& r : rows) EXPECT_EQ(uimode::BackActionFor(r.mode), r.action) << "mode " << r.mode;
  // The recording runs on after the warning, so the mode must stay until its stop.
  EXPECT_EQ(uimode::Next(3, Event::kCaptureExit), std::nullopt);
}

TEST(UiMode, CorrectionLabelActsOnlyInBrowsingAndCorrection) {
  using uimode::CorrectionLabelAction;
  EXPECT_EQ(uimode::CorrectionLabelActionFor(0), CorrectionLabelAction::kEnterCorrection);
  EXPECT_EQ(uimode::CorrectionLabelActionFor(2), CorrectionLabelAction::kAutoFlat);
  // Together with the two checks above, this covers every mode of the enum.
  for (int mode : {1, 3, 4, 5, 6})
    EXPECT_EQ(uimode::CorrectionLabelActionFor(mode), CorrectionLabelAction::kNothing) << mode;
}

// Checks AcceptsKeyMessage, which takes the message, a flag that is 1 while the page preview is
// shown, and the mode.
TEST(PrivateMessages, GatingTable) {
  const UINT all[] = {WM_KEY_SCAN, WM_GRAB_STILL, WM_KEY_RECORD_START,
                      WM_KEY_RECORD_STOP, WM_KEY_ZOOM_IN, WM_KEY_ZOOM_OUT};
  // Pins the lowest and the highest message number, so a shift of the constants is noticed.
  EXPECT_EQ(WM_KEY_SCAN, 0x7F5u);
  EXPECT_EQ(WM_KEY_ZOOM_OUT, 0x7FCu);
  // Page preview shown: every message is ignored, in every mode.
  for (UINT m : all)
    for (int mode = 0; mode <= 6; ++mode) EXPECT_FALSE(uimode::AcceptsKeyMessage(m, 1, mode));

  // Expected answers with the preview flag at 0, in mode 1 (capture) and mode 3 (recording). The
  // still grab and both zoom keys count in capture only; the scan key and both record keys count
  // in recording too.
  const struct {
    UINT message;
    bool inCapture, inRecording;
  } rows[] = {
      {WM_KEY_SCAN, true, true},          {WM_GRAB_STILL, true, false},
      {WM_KEY_RECORD_START, true, true},  {WM_KEY_RECORD_STOP, true, true},
      {WM_KEY_ZOOM_IN, true, false},      {WM_KEY_ZOOM_OUT, true, false},
  };
  // The message is printed in hex so that a failure can be matched with the constants.
  for (const auto& r : rows) {
    EXPECT_EQ(uimode::AcceptsKeyMessage(r.message, 0, 1), r.inCapture) << std::hex << r.message;
    EXPECT_EQ(uimode::AcceptsKeyMessage(r.message, 0, 3), r.inRecording) << std::hex << r.message;
  }
  // Both numbers lie between 0x7F5 and 0x7FC but belong to none of the six messages. They must be
  // refused even in mode 1, which accepts all six, so a plain range check would fail here.
  EXPECT_FALSE(uimode::AcceptsKeyMessage(0x7F6, 0, 1));
  EXPECT_FALSE(uimode::AcceptsKeyMessage(0x7F7, 0, 1));
}

}  // namespace
