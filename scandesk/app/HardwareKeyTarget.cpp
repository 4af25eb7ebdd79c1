#include "app/HardwareKeyTarget.h"

#include "app/ScanDeskDlg.h"

bool FrameKeyTarget::IsPreviewMode() const { return d_.m_bPreviewMode != 0; }
int FrameKeyTarget::UiMode() const { return d_.m_nUiMode; }
void FrameKeyTarget::PostToMain(UINT message) { d_.PostMessage(message); }
void FrameKeyTarget::ZoomInAtCursor() { d_.m_dlgCamera.ZoomInAtCursor(); }
void FrameKeyTarget::ZoomOutAtCursor() { d_.m_dlgCamera.ZoomOutAtCursor(); }
int FrameKeyTarget::GetOutputImageFormat() const { return d_.m_appData.GetOutputImageFormat(); }
void FrameKeyTarget::SetOutputImageFormat(int format) { d_.m_appData.SetOutputImageFormat(format); }
void FrameKeyTarget::ShowMinimized() { d_.showMinimized(); }
void FrameKeyTarget::ShowMaximized() { d_.showMaximized(); }
// The camera panel keeps no preview rotation or camera ids yet: rotating
// does nothing and no camera matches the scan-key model.
void FrameKeyTarget::RotateCamera(int) {}
hwkeys::UsbIds FrameKeyTarget::ActiveCameraIds() const { return {}; }
CameraButtonMonitor& FrameKeyTarget::CameraButton() { return d_.m_cameraButton; }
const hwkeys::HardwareKeySettings& FrameKeyTarget::KeySettings() const { return hwkeys::DefaultHardwareKeySettings(); }
