// The main window as the hardware keys reach it: the frame's side of
// WM_HARDWARE_KEY, over its members. Used on the GUI thread only.
#pragma once

#include "capture/keys/HardwareKeyActions.h"

class CScanDeskDlg;

class FrameKeyTarget final : public hwkeys::HardwareKeyTarget {
 public:
  explicit FrameKeyTarget(CScanDeskDlg& dlg) : d_(dlg) {}
  bool IsPreviewMode() const override;
  int UiMode() const override;
  void PostToMain(UINT message) override;
  void ZoomInAtCursor() override;
  void ZoomOutAtCursor() override;
  int GetOutputImageFormat() const override;
  void SetOutputImageFormat(int format) override;
  void ShowMinimized() override;
  void ShowMaximized() override;
  void RotateCamera(int degrees) override;
  hwkeys::UsbIds ActiveCameraIds() const override;
  CameraButtonMonitor& CameraButton() override;
  const hwkeys::HardwareKeySettings& KeySettings() const override;

 private:
  CScanDeskDlg& d_;
};
