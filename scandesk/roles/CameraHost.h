// What the camera panel needs of the main window beyond a capture panel's
// part: where its captures go, the camera button's busy flag, and the
// panels whose optional controls a camera model shows or hides.
#pragma once

#include "roles/CaptureHost.h"

class CDlg_Assist;
class CDlg_WaterMark;

class CameraHost : public virtual CaptureHost {
 public:
  // The window a capture of `target` is posted to: the page list for 0..3,
  // the capture tool bar for 4 and 5 (null when there is none).
  virtual HWND CaptureReceiver(int target) = 0;
  // Set while a still grab's capture is on its way to the page list.
  virtual void SetCameraButtonBusy(bool busy) = 0;
  // The watermark panel and the preview's assist bar; each may be missing.
  virtual CDlg_WaterMark* WaterMarkPanel() = 0;
  virtual CDlg_Assist* AssistBar() = 0;
};
