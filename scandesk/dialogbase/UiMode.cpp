/*
 * Answers what an event or a click means in a given UI mode. The functions keep no state: Next
 * only returns the new mode, and the caller has to store it.
 */
#include "dialogbase/UiMode.h"

namespace uimode {

std::optional<int> Next(int mode, Event event) {
  switch (event) {
    case Event::kCaptureStarted:
      // The one event that applies whatever the current mode is; the others check it first.
      return kCapture;
    case Event::kCaptureExit:
      if (mode == kCapture) return kBrowsing;
      break;
    case Event::kCorrectionEnter:
      if (mode == kBrowsing) return kCorrection;
      break;
    case Event::kCorrectionExit:
      if (mode == kCorrection) return kBrowsing;
      break;
    case Event::kRecordStart:
      if (mode == kCapture) return kRecording;
      break;
    case Event::kRecordStop:
      if (mode == kRecording) return kCapture;
      break;
    case Event::kAutoScanStart:
      if (mode == kCapture) return kAutoScan;
      break;
    case Event::kAutoScanStop:
      if (mode == kAutoScan) return kCapture;
      break;
    case Event::kHalfFocusToggle:
      if (mode == kBrowsing) return kHalfShown;
      if (mode == kHalfShown) return kBrowsing;
      break;
  }
  // Reached when the event does not fit the mode, such as kRecordStop in mode 1. Callers must test
  // for a value, since kBrowsing is itself 0.
  return std::nullopt;
}

BackAction BackActionFor(int mode) {
  switch (mode) {
    case kBrowsing:
    case kHalfShown:
      return BackAction::kConfirmExit;
    case kCapture:
      return BackAction::kLeaveCapture;
    case kCorrection:
      return BackAction::kLeaveCorrection;
    case kRecording:
      return BackAction::kWarnRecording;
    case kAutoScan:
      return BackAction::kLeaveAutoScan;
    // kListBusy ends up here together with unknown numbers, so the close button does nothing while
    // the page list is working.
    default:
      return BackAction::kNothing;
  }
}

CorrectionLabelAction CorrectionLabelActionFor(int mode) {
  if (mode == kBrowsing) return CorrectionLabelAction::kEnterCorrection;
  if (mode == kCorrection) return CorrectionLabelAction::kAutoFlat;
  return CorrectionLabelAction::kNothing;
}

}  // namespace uimode
