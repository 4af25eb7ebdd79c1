/*
 * Carries out hardware-key actions on the main dialog. The message handler wraps the dialog in an
 * adapter and passes it to the key routine, which reaches the dialog through the adapter's virtual
 * calls. The adapter holds only a reference, so each query reads the dialog's present state.
 */
#include "app/HardwareKeyTarget.h"

#include "app/ScanDeskDlg.h"
#include "win/strings.h"

bool FrameKeyTarget::IsPreviewMode() const { return d_.m_bPreviewMode != 0; }
int FrameKeyTarget::UiMode() const { return d_.m_nUiMode; }
void FrameKeyTarget::PostToMain(UINT message) { d_.PostMessage(message); }
void FrameKeyTarget::ZoomInAtCursor() { d_.m_dlgCamera.ZoomInAtCursor(); }
void FrameKeyTarget::ZoomOutAtCursor() { d_.m_dlgCamera.ZoomOutAtCursor(); }
int FrameKeyTarget::GetOutputImageFormat() const { return d_.m_appData.GetOutputImageFormat(); }
void FrameKeyTarget::SetOutputImageFormat(int format) { d_.m_appData.SetOutputImageFormat(format); }
void FrameKeyTarget::ShowMinimized() { d_.showMinimized(); }
void FrameKeyTarget::ShowMaximized() { d_.showMaximized(); }
// The panel applies the rotation and the crop reset with its next frame.
void FrameKeyTarget::RotateCamera(int degrees) {
  // Turns add up: 90 on top of 270 is passed on as 360, with no wrapping here.
  d_.m_dlgCamera.SetRotation(d_.m_dlgCamera.Rotation() + degrees);
}
hwkeys::UsbIds FrameKeyTarget::ActiveCameraIds() const {
  return {win::Utf16ToUtf8(d_.m_dlgCamera.VendorId()), win::Utf16ToUtf8(d_.m_dlgCamera.ProductId())};
}
CameraButtonMonitor& FrameKeyTarget::CameraButton() { return d_.m_cameraButton; }
const hwkeys::HardwareKeySettings& FrameKeyTarget::KeySettings() const { return d_.m_keySettings; }

LRESULT CScanDeskDlg::OnHardwareKey(WPARAM wParam, LPARAM lParam) {
  // Lives only for this call, so nothing may keep a reference to it afterwards.
  FrameKeyTarget target(*this);
  hwkeys::RunHardwareKey(target, wParam, lParam);
  return 0;
}
