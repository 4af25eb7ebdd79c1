// The main window's side of the hardware keys: messages posted from other
// threads act on the GUI thread, and the monitors run while the window does.
#include <QApplication>
#include <thread>

#include "app/ScanDeskDlg.h"
#include "capture/keys/HardwareKeyActions.h"
#include "tests/FrameFixture.h"
#include "ui/message.h"

namespace {

class HardwareKeysTest : public FrameTest {
 protected:
  void TearDown() override { SetMainDlg(nullptr); }
};

void PostFromWorker(HWND hwnd, hwkeys::KeySource source, LPARAM code) {
  std::thread([=] { ui::PostMessage(hwnd, hwkeys::WM_HARDWARE_KEY, static_cast<WPARAM>(source), code); }).join();
}

TEST_F(HardwareKeysTest, KeysFromWorkerThreadsActOnTheWindow) {
  auto d = std::make_unique<CScanDeskDlg>();
  SetMainDlg(d.get());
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

}  // namespace
