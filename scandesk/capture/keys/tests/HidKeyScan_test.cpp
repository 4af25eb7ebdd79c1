// The key device's capture report through the whole program: the running
// main window with a book, the virtual camera in the camera view, the key
// device a FIFO the test writes reports into. One report files one page;
// in the page preview, while recording and during the page scan it files
// none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QThread>
#include <array>
#include <csignal>
#include <filesystem>

#include "app/ScanDeskDlg.h"
#include "dialogbase/UiMode.h"
#include "book/CDlg_CreateBookNode.h"
#include "dialogbase/tests/FrameFixture.h"
#include "testsupport/TempDir.h"
#include "vx/VxTesting.h"
#include "win/strings.h"

namespace {

namespace fs = std::filesystem;

bool WaitUntil(const std::function<bool()>& pred, int ms = testsupport::kHangLimitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

class HidKeyScan : public FrameTest {
 protected:
  HidKeyScan() : home_("HOME", dir_ / "home") {
    std::signal(SIGPIPE, SIG_IGN);
    win::MakeDirectories(dir_ / "frames");
    QImage page(1280, 960, QImage::Format_RGB32);
    page.fill(0xFF303030);
    for (int y = 200; y < 760; ++y)
      for (int x = 400; x < 880; ++x) page.setPixel(x, y, 0xFFE8E8E8);
    page.save(QString::fromStdString(dir_ / "frames/1.png"));
    vx::testing::SetVirtualCamera(dir_ / "frames", 100000, 30);
    fifo_ = dir_ / "hidraw0";
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  ~HidKeyScan() override {
    if (writer_ >= 0) ::close(writer_);
    SetUiTextSource(nullptr);
  }

  // Pages in the book's Source folder.
  size_t SourceFiles() const {
    const fs::path source = win::Utf16ToUtf8(d->m_dlgTree.GetSelectedNodeSourceDir());
    std::error_code ec;
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(source, ec))
      if (e.is_regular_file()) ++n;
    return n;
  }
  void PressCapture() {
    std::array<uint8_t, 42> report{};
    const uint8_t head[] = {0x00, 0x5A, 0xA5, 0x01, 0x02, 0x0B, 0xB0};
    std::copy(std::begin(head), std::end(head), report.begin());
    ASSERT_EQ(::write(writer_, report.data(), report.size()), 42);
  }

  testsupport::ScopedEnv home_;
  std::string fifo_;
  int writer_ = -1;
  std::unique_ptr<CScanDeskDlg> d;
};

TEST_F(HidKeyScan, CaptureReportFilesOnePageOnlyInTheLiveView) {
  d = std::make_unique<CScanDeskDlg>();
  const hwkeys::HardwareKeySettings& keys = hwkeys::DefaultHardwareKeySettings();
  d->m_hidKeys.SetDeviceLister([this, keys] {
    return std::vector<hid::HidInterface>{{fifo_, keys.keyVendorId, keys.keyProductId}};
  });
  SetUiTextSource(&d->AppData());
  BoxAnswerer boxes({});  // any box would hold the test; none is expected
  d->OnInitDialog();
  d->m_appData.Settings().AutoFlat = u"0";  // the page as captured
  d->show();
  ASSERT_TRUE(WaitUntil([&] { return d->m_dlgCamera.HasDevice(); }));

  // The first book, then the camera view.
  d->m_bFirstUse = 0;
  WhenModal<CDlg_CreateBookNode>([](CDlg_CreateBookNode* w) { w->OnCreate(); });
  d->OnScan();
  ASSERT_EQ(d->m_nUiMode, uimode::kCapture);
  ASSERT_EQ(d->m_bPreviewMode, 0);
  ASSERT_TRUE(WaitUntil([&] { return d->m_dlgCamera.FramesShown() >= 2; }));

  // The monitor opens the device at one of its searches.
  ASSERT_TRUE(WaitUntil([&] { return (writer_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  PressCapture();
  ASSERT_TRUE(WaitUntil([&] { return d->m_dlgFileList.GetPageCount() == 1; }));
  EXPECT_EQ(SourceFiles(), 1u);
  Spin(500);
  EXPECT_EQ(d->m_dlgFileList.GetPageCount(), 1);  // one report, one page

  // Page preview, recording and page scan: nothing is filed.
  struct Gate {
    int preview, mode;
  };
  for (Gate g : {Gate{1, uimode::kCapture}, Gate{0, uimode::kRecording}, Gate{0, uimode::kAutoScan}}) {
    SCOPED_TRACE(g.mode);
    d->m_bPreviewMode = g.preview;
    d->m_nUiMode = g.mode;
    PressCapture();
    Spin(700);
    EXPECT_EQ(d->m_dlgFileList.GetPageCount(), 1);
  }
  d->m_bPreviewMode = 0;
  d->m_nUiMode = uimode::kCapture;
  d->StopDeviceMonitors();
  for (const BoxAnswerer::Seen& b : boxes.seen()) ADD_FAILURE() << win::Utf16ToUtf8(b.message);
}

}  // namespace
