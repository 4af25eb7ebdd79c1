/*
 * Turns one hardware key message into calls on the target window. RunHardwareKey picks a runner by
 * the message's source, and the runner reads the preview flag and UI mode when the message is
 * handled, not when the key was pressed. Zoom, rotation, format and window keys act directly,
 * while captures and camera buttons post a further message. An unknown source or code does
 * nothing.
 */
#include "capture/keys/HardwareKeyActions.h"

#include <algorithm>
#include <cctype>

#include "dialogbase/PrivateMessages.h"
#include "dialogbase/UiMode.h"
#include "capture/CameraButtonMonitor.h"

namespace hwkeys {
namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void RunHidKey(HardwareKeyTarget& t, HidKeyAction action) {
  const bool preview = t.IsPreviewMode();
  const int mode = t.UiMode();
  switch (action) {
    case HidKeyAction::kCapture:
      if (!preview && mode != uimode::kRecording && mode != uimode::kAutoScan) t.PostToMain(WM_KEY_SCAN);
      break;
    case HidKeyAction::kZoomIn:
      if (!preview && mode != uimode::kRecording) t.ZoomInAtCursor();
      break;
    case HidKeyAction::kZoomOut:
      if (!preview && mode != uimode::kRecording) t.ZoomOutAtCursor();
      break;
    case HidKeyAction::kCycleFormat:
      t.SetOutputImageFormat(NextOutputImageFormat(t.GetOutputImageFormat()));
      break;
    case HidKeyAction::kNone:
      break;
  }
}

void RunCameraButton(HardwareKeyTarget& t, int code) {
  // This gate must come before MessageForCode, which advances the record toggle; a blocked press
  // would otherwise make the next one stop a recording that never began. Recording mode passes,
  // since the same button also stops it.
  if (t.IsPreviewMode() || t.UiMode() == uimode::kAutoScan) return;
  if (const UINT message = t.CameraButton().MessageForCode(code)) t.PostToMain(message);
}

void RunBtnSense(HardwareKeyTarget& t, int code) {
  const bool preview = t.IsPreviewMode();
  const int mode = t.UiMode();
  const bool liveView = !preview && mode != uimode::kRecording;
  switch (code) {
    // The window keys 81 and 85 are not gated, so they work in preview and while recording.
    case 81:
      t.ShowMinimized();
      break;
    case 85:
      t.ShowMaximized();
      break;
    case 82:
      if (liveView) t.ZoomOutAtCursor();
      break;
    case 83:
      if (liveView) t.ZoomInAtCursor();
      break;
    case 84: {
      if (!liveView || mode == uimode::kAutoScan) break;
      const UsbIds active = t.ActiveCameraIds();
      const UsbIds& scanModel = t.KeySettings().scanKeyCamera;
      // Both ids must match. Letter case is ignored because the camera panel may hold "2E1A" where
      // the settings hold "2e1a".
      const bool scans = Lower(active.first) == Lower(scanModel.first) && Lower(active.second) == Lower(scanModel.second);
      t.PostToMain(scans ? WM_KEY_SCAN : WM_GRAB_STILL);
      break;
    }
    case 86:
      if (liveView) t.RotateCamera(270);
      break;
    case 87:
      if (liveView) t.RotateCamera(90);
      break;
    default:
      break;
  }
}

}  // namespace

int NextOutputImageFormat(int format) {
  switch (format) {
    case 2:
      return 1;
    case 1:
      return 0;
    case 0:
      return 2;
    default:
      return format;
  }
}

void RunHardwareKey(HardwareKeyTarget& target, WPARAM source, LPARAM code) {
  switch (static_cast<KeySource>(source)) {
    case KeySource::kHidKey:
      RunHidKey(target, static_cast<HidKeyAction>(code));
      break;
    case KeySource::kCameraButton:
      RunCameraButton(target, static_cast<int>(code));
      break;
    case KeySource::kBtnSense:
      RunBtnSense(target, static_cast<int>(code));
      break;
  }
}

}  // namespace hwkeys
