// The camera panel's host over the main dialog.
#include "app/MainWindow.h"
#include "app/ScanDeskDlg.h"
#include "capture/CameraHost.h"

namespace {

// Answers the camera panel straight from the main dialog's members. It holds only a reference and
// caches nothing, so each call sees the current state, and it must not be used once the dialog has
// gone.
class MainDialogHost final : public CameraHost {
 public:
  explicit MainDialogHost(CScanDeskDlg& main) : main_(main) {}
  AppSettings& Settings() override { return main_.m_appData.Settings(); }
  bool SaveSettings() override { return main_.m_appData.SaveAll(); }
  const UiTextTable& Texts() override { return main_.m_appData.UiTexts(); }
  bool InPagePreviewMode() override { return main_.m_bPreviewMode != 0; }
  int MergeCount() override { return main_.m_nMergeStep; }
  HWND CaptureReceiver(int target) override {
    if (target >= 0 && target <= 3) return main_.m_dlgFileList.GetSafeHwnd();
    if (target == 4 || target == 5) return main_.m_dlgScanOperator.GetSafeHwnd();
    return nullptr;
  }
  void SetCameraButtonBusy(bool busy) override { main_.m_cameraButton.SetBusy(busy); }
  void Log(const std::u16string& line) override { main_.m_log.Printf(L"%s", line); }
  void ApplyArrivalControls(const capture::ArrivalControls& c) override {
    // Each panel is checked on its own, so one that has not been created yet is skipped and the
    // others are still switched.
    if (main_.m_dlgScanOperator.IsCreated()) main_.m_dlgScanOperator.ShowCameraButtons(!c.hideRotateAndRefocus);
    if (main_.m_dlgWaterMark.IsCreated()) main_.m_dlgWaterMark.ShowOptionalControls(c.showWatermarkOptional);
    if (main_.m_dlgPreview.m_dlgAssist.IsCreated()) main_.m_dlgPreview.m_dlgAssist.ShowFillHoleButton(c.showFillHole);
  }

 private:
  CScanDeskDlg& main_;
};

}  // namespace

CameraHost* MainCameraHost() {
  CScanDeskDlg* main = GetMainDlg();
  if (main == nullptr) return nullptr;
  static MainDialogHost* host = nullptr;
  static CScanDeskDlg* hostOf = nullptr;
  // A host is tied to one dialog. When GetMainDlg returns a different one, the old host is
  // deleted, so a pointer kept from an earlier call is then dangling; fetch it again instead.
  if (hostOf != main) {
    delete host;
    host = new MainDialogHost(*main);
    hostOf = main;
  }
  return host;
}
