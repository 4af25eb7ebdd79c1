// What the camera panel needs of the main window beyond a capture panel's
// part: where its captures and the page scan's news go, the camera
// button's busy flag, the zoom slider, and the optional controls a camera
// model shows or hides.
#pragma once

#include "roles/CaptureHost.h"

class CameraHost : public virtual CaptureHost {
 public:
  // The window a capture of `target` is posted to: the page list for 0..3,
  // the capture tool bar for 4 and 5 (null when there is none).
  virtual HWND CaptureReceiver(int target) = 0;
  // Set while a still grab's capture is on its way to the page list.
  virtual void SetCameraButtonBusy(bool busy) = 0;
  // The window the automatic page scan's status and progress are posted
  // to; null when there is none.
  virtual HWND AutoScanWindow() = 0;
  // The zoom slider follows a zoom the wheel made.
  virtual void FollowCameraZoom(double zoom) = 0;
  // The watermark panel's optional controls and the assist bar's fill-hole
  // button, shown or hidden for the camera model that arrived.
  virtual void ShowCameraModelControls(bool watermarkOptional, bool fillHole) = 0;
};
