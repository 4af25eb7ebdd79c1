// What the camera panel needs of the main window, in one place: its
// settings, the receivers of captures, the page-preview flag, the merge
// step, the camera button's busy flag, the log and the controls of other
// panels a camera's arrival switches. The main dialog provides it
// (MainCameraHost); tests give a stand-in.
#pragma once

#include <string>

#include "capture/core/CameraModels.h"
#include "win/types.h"

class AppSettings;
class UiTextTable;

class CameraHost {
 public:
  virtual ~CameraHost() = default;
  virtual AppSettings& Settings() = 0;
  // Writes Config.xml (CAppData::SaveAll).
  virtual bool SaveSettings() = 0;
  virtual const UiTextTable& Texts() = 0;
  // True while the main window shows the page preview instead of the camera.
  virtual bool InPagePreviewMode() = 0;
  // 1 once the two-image merge has its first image.
  virtual int MergeCount() = 0;
  // The window a capture of `target` goes to (page list 0..3, capture tool
  // bar 4, 5); null when it does not exist.
  virtual HWND CaptureReceiver(int target) = 0;
  virtual void SetCameraButtonBusy(bool busy) = 0;
  virtual void Log(const std::u16string& line) = 0;
  virtual void ApplyArrivalControls(const capture::ArrivalControls& controls) = 0;
};

// The main dialog's host while it runs, else null.
CameraHost* MainCameraHost();
