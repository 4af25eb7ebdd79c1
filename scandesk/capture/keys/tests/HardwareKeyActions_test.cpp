/*
 * Sends key messages through RunHardwareKey to a fake window and checks what reaches it. Hid,
 * Button and Sense wrap the three message sources, and FakeTarget supplies the window state and
 * counts the calls. The camera button monitor inside it is a real one that is never started, so
 * the record toggle behaves as it does in the program.
 */
#include "capture/keys/HardwareKeyActions.h"

#include <gtest/gtest.h>

#include "dialogbase/PrivateMessages.h"
#include "dialogbase/UiMode.h"
#include "capture/CameraButtonMonitor.h"

namespace {

using hwkeys::HidKeyAction;
using hwkeys::KeySource;

class FakeTarget : public hwkeys::HardwareKeyTarget {
 public:
  bool IsPreviewMode() const override { return preview; }
  int UiMode() const override { return mode; }
  void PostToMain(UINT message) override { posted.push_back(message); }
  void ZoomInAtCursor() override { ++zoomIns; }
  void ZoomOutAtCursor() override { ++zoomOuts; }
  int GetOutputImageFormat() const override { return format; }
  // Stored rather than just counted, so that repeated cycle keys each start from the previous
  // result.
  void SetOutputImageFormat(int f) override { format = f; }
  void ShowMinimized() override { ++minimised; }
  void ShowMaximized() override { ++maximised; }
  void RotateCamera(int degrees) override {
    rotation += degrees;
    // Counted apart from the angle, because a rotation of 270 and one of 90 add up to a full turn
    // but must reset the crop twice.
    ++cropResets;
  }
  hwkeys::UsbIds ActiveCameraIds() const override { return activeIds; }
  CameraButtonMonitor& CameraButton() override { return button; }
  const hwkeys::HardwareKeySettings& KeySettings() const override { return settings; }

  bool preview = false;
  int mode = uimode::kCapture;
  std::vector<UINT> posted;
  int zoomIns = 0, zoomOuts = 0, format = 0, minimised = 0, maximised = 0, rotation = 0, cropResets = 0;
  // Differs from the built-in scan key camera in the product id only, so the capture key grabs a
  // still unless a test changes it.
  hwkeys::UsbIds activeIds{"2e1a", "0101"};
  CameraButtonMonitor button;
  hwkeys::HardwareKeySettings settings;
};

void Hid(FakeTarget& t, HidKeyAction a) {
  hwkeys::RunHardwareKey(t, static_cast<WPARAM>(KeySource::kHidKey), static_cast<LPARAM>(a));
}

TEST(HidKeyActions, GatesOfCaptureAndZoom) {
  struct Case {
    bool preview;
    int mode;
    bool captures, zooms;
  };
  // Preview and recording block both actions, while automatic scanning blocks capture but leaves
  // zoom working.
  const Case cases[] = {{false, uimode::kCapture, true, true},    {false, uimode::kBrowsing, true, true},
                        {true, uimode::kCapture, false, false},   {false, uimode::kRecording, false, false},
                        {false, uimode::kAutoScan, false, true}};
  for (const Case& c : cases) {
    // A new target for each row starts the counters at zero.
    FakeTarget t;
    t.preview = c.preview;
    t.mode = c.mode;
    Hid(t, HidKeyAction::kCapture);
    Hid(t, HidKeyAction::kZoomIn);
    Hid(t, HidKeyAction::kZoomOut);
    EXPECT_EQ(t.posted, c.captures ? std::vector<UINT>{WM_KEY_SCAN} : std::vector<UINT>{}) << c.preview << c.mode;
    EXPECT_EQ(t.zoomIns, c.zooms ? 1 : 0);
    EXPECT_EQ(t.zoomOuts, c.zooms ? 1 : 0);
  }
}

TEST(HidKeyActions, FormatCycleRunsInEveryState) {
  FakeTarget t;
  // Preview and recording together would block the other HID keys, so a changing format shows that
  // the cycle key has no gate.
  t.preview = true;
  t.mode = uimode::kRecording;
  t.format = 2;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    Hid(t, HidKeyAction::kCycleFormat);
    seen.push_back(t.format);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 2}));
  t.format = 7;
  Hid(t, HidKeyAction::kCycleFormat);
  EXPECT_EQ(t.format, 7);
}

void Button(FakeTarget& t, int code) { hwkeys::RunHardwareKey(t, static_cast<WPARAM>(KeySource::kCameraButton), code); }

TEST(CameraButtonActions, CodesBecomeMessagesAndTheToggleAlternates) {
  FakeTarget t;
  // Six codes give five messages: the first 2 starts a recording, the second stops it, and 7 has
  // no message. The toggle is therefore back at 0 afterwards.
  for (int code : {2, 2, 6, 16, 32, 7}) Button(t, code);
  EXPECT_EQ(t.posted, (std::vector<UINT>{WM_KEY_RECORD_START, WM_KEY_RECORD_STOP, WM_GRAB_STILL, WM_KEY_ZOOM_IN,
                                         WM_KEY_ZOOM_OUT}));
  EXPECT_EQ(t.button.RecordToggle(), 0);
  // With the toggle at 1 the next press of 2 must stop, although no button started the recording.
  t.button.SetRecordToggle(1);  // the tool bar started a recording
  Button(t, 2);
  EXPECT_EQ(t.posted.back(), WM_KEY_RECORD_STOP);
}

TEST(CameraButtonActions, PreviewAndAutomaticScanPostNothingAndKeepTheToggle) {
  for (auto [preview, mode] : {std::pair{true, uimode::kCapture}, std::pair{false, uimode::kAutoScan}}) {
    FakeTarget t;
    t.preview = preview;
    t.mode = mode;
    // Code 2 is the telling one: if it were translated before the gate, the toggle would end at 1.
    for (int code : {2, 6, 16}) Button(t, code);
    EXPECT_TRUE(t.posted.empty());
    EXPECT_EQ(t.button.RecordToggle(), 0);
  }
}

void Sense(FakeTarget& t, int code) { hwkeys::RunHardwareKey(t, static_cast<WPARAM>(KeySource::kBtnSense), code); }

TEST(BtnSenseActions, CaptureKeyGrabsOrScansByCameraModel) {
  FakeTarget t;
  // The default ids end in "0101", not "0501", so this first press grabs a still.
  Sense(t, 84);
  t.activeIds = {"2E1A", "0501"};  // the setting's pair, any letter case
  Sense(t, 84);
  EXPECT_EQ(t.posted, (std::vector<UINT>{WM_GRAB_STILL, WM_KEY_SCAN}));
  // Both modes block the key before the camera model is looked at, so neither message is posted.
  for (int mode : {uimode::kRecording, uimode::kAutoScan}) {
    FakeTarget r;
    r.mode = mode;
    Sense(r, 84);
    EXPECT_TRUE(r.posted.empty()) << mode;
  }
}

TEST(BtnSenseActions, RotationZoomAndWindowKeys) {
  FakeTarget t;
  Sense(t, 86);
  Sense(t, 87);
  Sense(t, 82);
  Sense(t, 83);
  // 270 from key 86 and 90 from key 87.
  EXPECT_EQ(t.rotation, 360);
  EXPECT_EQ(t.cropResets, 2);
  EXPECT_EQ(t.zoomOuts, 1);
  EXPECT_EQ(t.zoomIns, 1);

  FakeTarget gated;
  gated.mode = uimode::kRecording;
  // 88 and 80 are codes without an action; the other four are blocked by the recording mode.
  for (int code : {82, 83, 86, 87, 88, 80}) Sense(gated, code);
  Sense(gated, 81);
  Sense(gated, 85);
  // No term can be negative, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(gated.rotation + gated.zoomIns + gated.zoomOuts, 0);
  EXPECT_EQ(gated.minimised, 1);  // the window keys work in every state
  EXPECT_EQ(gated.maximised, 1);
}

}  // namespace
