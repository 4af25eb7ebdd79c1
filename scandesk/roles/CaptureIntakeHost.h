// What the page list's capture intake needs of the main window: the
// camera's captures and model, the scan choices a capture is filed with,
// the camera button and switch, the two-image merge's claim on captures,
// the log, and the role the deskew animation works for.
#pragma once

#include <QImage>
#include <string>

#include "win/types.h"

class BatchHost;
class ScanOptions;

class CaptureIntakeHost {
 public:
  virtual ~CaptureIntakeHost() = default;

  // The camera's capture a posted message's token names (null once taken
  // or replaced, or without a camera); the capture handled, the next one
  // may start.
  virtual QImage TakeCapture(WPARAM token) = 0;
  virtual void EndCapture() = 0;
  // The model number of the active camera; 0 without one.
  virtual int CameraModelNumber() const = 0;
  // The second screen, when there is one, plays its loading animation
  // while set.
  virtual void SetSecondScreenBusy(bool busy) = 0;
  // The scan settings panel's choices; null without the panel.
  virtual const ScanOptions* ScanChoices() = 0;
  // The camera button's busy flag, set while a still grab's capture is on
  // its way to the page list.
  virtual void SetCameraButtonBusy(bool busy) = 0;
  // Shows the live camera view, or, while it is shown, asks the camera for
  // a capture with the target (0 before, 1 replace, 2 after the page).
  virtual void OnCameraSwitch(int target) = 0;
  // Set while a two-image merge owns the captures (no deskew then).
  virtual bool ImageMergeFlag() const = 0;
  // The flatten-failed box's attention link was followed.
  virtual void OnShowAttention() = 0;
  // One line of the diagnostic log.
  virtual void WriteLog(const std::u16string& line) = 0;
  // The deskew animation's main window; null: no animation.
  virtual BatchHost* DeskewAnimationHost() = 0;
};
