// The main window's side of the hardware keys: messages posted from other
// threads act on the GUI thread, and the monitors run while the window does.
#include <QApplication>
#include <thread>

#include "app/HardwareKeyTarget.h"
#include "dialogbase/PrivateMessages.h"
#include "app/ScanDeskDlg.h"
#include "capture/keys/HardwareKeyActions.h"
#include "testsupport/TempDir.h"
#include "dialogbase/tests/FrameFixture.h"
#include "ui/message.h"

namespace {

class HardwareKeysTest : public FrameTest {
 protected:
  void TearDown() override { SetUiTextSource(nullptr); }
};

void PostFromWorker(HWND hwnd, hwkeys::KeySource source, LPARAM code) {
  std::thread([=] { ui::PostMessage(hwnd, hwkeys::WM_HARDWARE_KEY, static_cast<WPARAM>(source), code); }).join();
}

TEST_F(HardwareKeysTest, KeysFromWorkerThreadsActOnTheWindow) {
  auto d = std::make_unique<CScanDeskDlg>();
  SetUiTextSource(&d->AppData());
  d->OnInitDialog();
  EXPECT_TRUE(d->m_hidKeys.IsRunning());

  d->m_appData.SetOutputImageFormat(2);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    PostFromWorker(d->GetSafeHwnd(), hwkeys::KeySource::kHidKey,
                   static_cast<LPARAM>(hwkeys::HidKeyAction::kCycleFormat));
    QApplication::processEvents();
    seen.push_back(d->m_appData.GetOutputImageFormat());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 2}));

  // The camera button's record key while the page preview is shown: the
  // toggle stays.
  d->m_bPreviewMode = 1;
  PostFromWorker(d->GetSafeHwnd(), hwkeys::KeySource::kCameraButton, 2);
  QApplication::processEvents();
  EXPECT_EQ(d->m_cameraButton.RecordToggle(), 0);
  d->m_bPreviewMode = 0;
  d->m_nUiMode = 1;
  PostFromWorker(d->GetSafeHwnd(), hwkeys::KeySource::kCameraButton, 2);
  QApplication::processEvents();
  EXPECT_EQ(d->m_cameraButton.RecordToggle(), 1);

  d->show();
  PostFromWorker(d->GetSafeHwnd(), hwkeys::KeySource::kBtnSense, 81);
  QApplication::processEvents();
  EXPECT_TRUE(d->isMinimized());

  d->StopDeviceMonitors();
  EXPECT_FALSE(d->m_hidKeys.IsRunning());
}

// The frame's target with its posts recorded instead of sent.
class RecordingTarget final : public hwkeys::HardwareKeyTarget {
 public:
  explicit RecordingTarget(CScanDeskDlg& d) : frame_(d) {}
  bool IsPreviewMode() const override { return frame_.IsPreviewMode(); }
  int UiMode() const override { return frame_.UiMode(); }
  void PostToMain(UINT message) override { posted.push_back(message); }
  void ZoomInAtCursor() override { frame_.ZoomInAtCursor(); }
  void ZoomOutAtCursor() override { frame_.ZoomOutAtCursor(); }
  int GetOutputImageFormat() const override { return frame_.GetOutputImageFormat(); }
  void SetOutputImageFormat(int format) override { frame_.SetOutputImageFormat(format); }
  void ShowMinimized() override {}
  void ShowMaximized() override {}
  void RotateCamera(int degrees) override { frame_.RotateCamera(degrees); }
  hwkeys::UsbIds ActiveCameraIds() const override { return frame_.ActiveCameraIds(); }
  CameraButtonMonitor& CameraButton() override { return frame_.CameraButton(); }
  const hwkeys::HardwareKeySettings& KeySettings() const override { return frame_.KeySettings(); }
  std::vector<UINT> posted;

 private:
  FrameKeyTarget frame_;
};

TEST_F(HardwareKeysTest, SettingsFileAndCameraPanelDecideTheKeys) {
  testsupport::WriteFile(Bin("HardwareKeys.xml"), R"(<HardwareKeys>
  <KeyDevice vid="0483" pid="5750"/>
  <ScanKeyCamera vid="1234" pid="abcd"/>
</HardwareKeys>)");
  auto d = std::make_unique<CScanDeskDlg>();
  SetUiTextSource(&d->AppData());
  d->OnInitDialog();
  EXPECT_EQ(d->m_hidKeys.VendorId(), 0x0483);
  EXPECT_EQ(d->m_hidKeys.ProductId(), 0x5750);
  d->m_bPreviewMode = 0;  // the live camera view
  d->m_nUiMode = uimode::kCapture;

  // The capture key scans for the camera model of the settings file.
  RecordingTarget target(*d);
  auto sense = [&](int code) {
    hwkeys::RunHardwareKey(target, static_cast<WPARAM>(hwkeys::KeySource::kBtnSense), code);
  };
  d->m_dlgCamera.SetDeviceIds(u"1234", u"ABCD");
  sense(84);
  d->m_dlgCamera.SetDeviceIds(u"1234", u"0501");  // the built-in pair no longer scans
  sense(84);
  d->m_nUiMode = uimode::kRecording;
  sense(84);
  EXPECT_EQ(target.posted, (std::vector<UINT>{WM_KEY_SCAN, WM_GRAB_STILL}));

  // The rotation keys, posted from another thread, turn the panel's preview.
  for (int code : {86, 87}) PostFromWorker(d->GetSafeHwnd(), hwkeys::KeySource::kBtnSense, code);
  QApplication::processEvents();
  EXPECT_EQ(d->m_dlgCamera.Rotation(), 0);  // recording: ignored
  d->m_nUiMode = uimode::kCapture;
  for (int code : {86, 87}) PostFromWorker(d->GetSafeHwnd(), hwkeys::KeySource::kBtnSense, code);
  QApplication::processEvents();
  EXPECT_EQ(d->m_dlgCamera.Rotation(), 360);
  EXPECT_TRUE(d->m_dlgCamera.CropResetRequested());
  d->StopDeviceMonitors();
}

}  // namespace
