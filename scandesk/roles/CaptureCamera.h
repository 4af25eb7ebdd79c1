// The live camera as the capture tool bar, the scan settings and the
// page-scan panel work it: captures, recording, the crop frame, the
// preview's turn, focus and exposure, and the automatic page scan. The
// camera panel implements it.
#pragma once

#include <QImage>

#include "win/types.h"

class CaptureCamera {
 public:
  virtual ~CaptureCamera() = default;

  // The camera model number of the device that arrived; 0 without one.
  virtual int GetCameraModel() const = 0;
  // Asks for the next preview frame to be captured for `target` (0..5).
  virtual int RequestCapture(int target) = 0;
  // The capture a posted message's token names; null once taken or
  // replaced. The receiver ends the capture once it has handled it.
  virtual QImage TakeCapture(WPARAM token) = 0;
  virtual void EndCapture() = 0;
  // The panel is made and found no recorder: recording cannot start.
  virtual bool LacksRecorder() const = 0;
  // True when a recording of the active camera started; a refusal is told.
  virtual bool StartRecording() = 0;
  virtual void StopRecording() = 0;
  virtual void ToggleCropFrame() = 0;
  // The preview turned a quarter to the left.
  virtual void TurnPreviewLeft() = 0;
  virtual int SetFocusAuto(bool on) = 0;
  // The exposure a process mode asks for on this camera (at start-up, or
  // once the mode is chosen).
  virtual void ExposeForProcessMode(int mode, bool atStartUp) = 0;
  virtual void StartAutoPage() = 0;
  virtual int StopAutoPage() = 0;
};
