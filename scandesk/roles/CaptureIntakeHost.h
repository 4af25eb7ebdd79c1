// What the page list's capture intake needs of the main window: the camera
// and scan settings a capture comes from, the camera button and switch, the
// two-image merge's claim on captures, the log, and the role the deskew
// animation works for.
#pragma once

#include <string>

class BatchHost;
class LiveCamera;
class ScanOptions;

class CaptureIntakeHost {
 public:
  virtual ~CaptureIntakeHost() = default;

  // The camera panel and the scan settings panel; each may be null.
  virtual LiveCamera* CameraPanel() = 0;
  virtual ScanOptions* ScanSettings() = 0;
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
