// The capture tool bar as the other capture panels and the main window
// reach it.
#pragma once

#include "win/types.h"

class CaptureTools {
 public:
  virtual ~CaptureTools() = default;
  // The tool bar's window exists (the panels are made one after another).
  virtual bool ToolbarCreated() const = 0;
  virtual void ShowToolbar(bool shown) = 0;
  // The window the captures for targets 4 and 5 are sent to.
  virtual HWND CaptureWindow() const = 0;
  // Empties the preview's views, then asks the camera for the next frame
  // for `target` (0..5).
  virtual void CaptureToTarget(int target) = 0;
  // The rotate and refocus buttons, hidden for still-grab cameras.
  virtual void ShowCameraButtons(bool show) = 0;
  // The buttons that need a camera: disabled while none is connected.
  virtual void EnableCameraButtons(bool on) = 0;
  virtual void OnBnClickedRecordStart() = 0;
  virtual void OnBnClickedRecordStop() = 0;
  virtual void OnToggleCropFrame() = 0;
  virtual void OnRotateVideo() = 0;
};
