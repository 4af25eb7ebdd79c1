// The UI mode word of the main window and its transitions.
//
// The mode is a plain int that the hardware-key threads read without locks;
// these tables say which events change it and what the close button does in
// each mode.
#pragma once

#include <optional>

namespace uimode {

enum Mode : int {
  kBrowsing = 0,    // page preview shown
  kCapture = 1,     // live camera view with the capture tool bar
  kCorrection = 2,  // one page large across the centre
  kRecording = 3,   // video recording in progress
  kListBusy = 4,    // the page list runs an operation
  kAutoScan = 5,    // automatic page scan
  kHalfShown = 6,   // one half of a two-page spread shown
};

enum class Event {
  kCaptureStarted,   // the capture command reached the camera view
  kCaptureExit,      // the capture tool bar's exit
  kCorrectionEnter,  // the correction-mode command
  kCorrectionExit,   // leaving the correction mode
  kRecordStart,
  kRecordStop,
  kAutoScanStart,
  kAutoScanStop,
  kHalfFocusToggle,
};

// The mode after the event, or nullopt when the event does not apply in
// that mode (the mode then stays). The page list's busy mode is set and
// restored by the page list itself.
std::optional<int> Next(int mode, Event event);

// What the close button (1004) does.
enum class BackAction {
  kConfirmExit,      // ask, then close the program
  kLeaveCapture,     // back to browsing
  kLeaveCorrection,  // back to browsing
  kWarnRecording,    // tell the operator to stop the recording first; the mode stays
  kLeaveAutoScan,    // stop the automatic scan, back to browsing
  kNothing,
};
BackAction BackActionFor(int mode);

// What the correction label (1040) does.
enum class CorrectionLabelAction { kEnterCorrection, kAutoFlat, kNothing };
CorrectionLabelAction CorrectionLabelActionFor(int mode);

}  // namespace uimode
