// What the hardware keys ask of the main window, and the one place where it
// is done: on the GUI thread, with the gates of the window's state checked
// there. The monitors' threads only post WM_HARDWARE_KEY (wParam the
// source, lParam its key or code), so nothing of the window runs on them.
#pragma once

#include <string>

#include "capture/keys/HardwareKeyMessage.h"
#include "capture/keys/HardwareKeySettings.h"
#include "win/types.h"

class CameraButtonMonitor;

namespace hwkeys {

// The main window and camera panel as the hardware keys reach them; the
// frame implements it over its members.
class HardwareKeyTarget {
 public:
  virtual ~HardwareKeyTarget() = default;
  virtual bool IsPreviewMode() const = 0;
  virtual int UiMode() const = 0;
  virtual void PostToMain(UINT message) = 0;
  virtual void ZoomInAtCursor() = 0;
  virtual void ZoomOutAtCursor() = 0;
  virtual int GetOutputImageFormat() const = 0;
  virtual void SetOutputImageFormat(int format) = 0;
  virtual void ShowMinimized() = 0;
  virtual void ShowMaximized() = 0;
  // Adds to the camera panel's rotation and asks for a crop reset.
  virtual void RotateCamera(int degrees) = 0;
  // The active camera's vendor and product id as the camera panel holds them.
  virtual UsbIds ActiveCameraIds() const = 0;
  virtual CameraButtonMonitor& CameraButton() = 0;
  virtual const HardwareKeySettings& KeySettings() const = 0;
};

// The output image format after the cycle key: 2 -> 1 -> 0 -> 2; other
// values stay.
int NextOutputImageFormat(int format);

// Runs one WM_HARDWARE_KEY on the GUI thread.
void RunHardwareKey(HardwareKeyTarget& target, WPARAM source, LPARAM code);

}  // namespace hwkeys
