// Every skin image that the main window and its panels load, in both the
// browsing and the capture mode, is in the staged program folder: a file
// the skin builder does not make leaves a button of size 0 x 0.
#include <QApplication>
#include <filesystem>
#include <memory>

#include "app/ScanDeskDlg.h"
#include "controls/MissingSkinImages.h"
#include "dialogbase/tests/FrameFixture.h"

namespace {

class SkinFilesTest : public FrameTest {
 protected:
  void TearDown() override { SetUiTextSource(nullptr); }
};

TEST_F(SkinFilesTest, EveryImageTheMainWindowLoadsIsStaged) {
  // The staged images and texts, read in place; the test's own program
  // folder takes what the window writes.
  for (const char* folder : {"resource", "Resource"})
    std::filesystem::create_directory_symlink(std::filesystem::path(VELLOX_PROGRAM_DIR) / folder, Bin(folder));
  auto d = std::make_unique<CScanDeskDlg>();
  SetUiTextSource(&d->AppData());
  d->OnInitDialog();
  for (int preview : {1, 0}) {
    d->m_bPreviewMode = preview;
    d->SetCameraSwitchImages();
    EXPECT_FALSE(d->m_btnCameraSwitch.size().isEmpty()) << "the camera/browse switch shows";
  }
  d->StopDeviceMonitors();
  EXPECT_EQ(controls::MissingSkinImages(), std::vector<std::string>{});
}

}  // namespace
