// The camera panel on the virtual camera, with a stand-in main window:
// frames, unplug and replug, the live outline, captures and the crop frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "capture/CDlg_Camera.h"
#include "config/CAppData.h"
#include "capture/CameraMessages.h"
#include "roles/CameraHost.h"
#include "capture/core/CropFrameTracker.h"
#include "config/AppSettings.h"
#include "config/UiTextTable.h"
#include "testsupport/TempDir.h"
#include "ui/message.h"
#include "vx/VxTesting.h"
#include "vx/vx.h"
#include "win/atomicfile.h"
#include "testsupport/Waiting.h"

namespace {

template <class Pred>
bool WaitUntil(Pred pred, int ms = testsupport::kHangLimitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Receives captures the way the page list and the capture tool bar will:
// redeems the token, keeps the image, ends the capture when asked to.
class Receiver : public QObject, public ui::MessageTarget {
 public:
  Receiver() : ui::MessageTarget(this) {}
  CDlg_Camera* panel = nullptr;
  bool endCapture = true;
  std::vector<UINT> messages;
  std::vector<QImage> images;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
    messages.push_back(message);
    images.push_back(panel->TakeCapture(wParam));
    if (endCapture) panel->EndCapture();
    return 0;
  }
};

// The main window as the camera panel sees it: settings in a private
// Config.xml, the stand-in receiver of captures, the frame calls recorded.
class FakeMainWindow : public CameraHost {
 public:
  explicit FakeMainWindow(const std::string& configPath) {
    data.Open(configPath);
    Settings().ResolutionIndex = u"4";  // 1280 x 960
    Settings().DPIX = u"300";
    Settings().DPIY = u"300";
  }
  QWidget* Window() override { return nullptr; }
  CAppData& AppData() { return data; }
  StoreBooks& Store() override { return data; }
  AppSettings& Settings() override { return data.Settings(); }
  const UiTextTable& UiTexts() override { return data.UiTexts(); }
  std::u16string BooksFolder() override { return data.GetOutputDir(); }
  HWND CaptureReceiver(int) override { return receiver.GetSafeHwnd(); }
  void SetCameraButtonBusy(bool b) override { busy = b; }
  void WriteLog(const std::u16string& line) override { log.push_back(line); }
  // The rest of the frame: the camera panel leaves it alone here.
  HWND AutoScanWindow() override { return nullptr; }
  CaptureCamera* CapturingCamera() override { return nullptr; }
  CaptureChoices* CaptureSettings() override { return nullptr; }
  CaptureTools* CaptureToolbar() override { return nullptr; }
  void FollowCameraZoom(double) override {}
  void ShowCameraModelControls(bool, bool) override {}
  HWND MessageWindow() override { return nullptr; }
  bool HasCheckedPages() override { return false; }
  bool IsPreviewMode() const override { return false; }
  int GetUiMode() const override { return 0; }
  int MergeStep() const override { return 0; }
  void LayoutAutoScanPanel() override {}
  void ShowAutoScanPanel() override {}
  void LayoutCameraScale() override {}
  void SetUiMode(int) override {}

  CAppData data;
  Receiver receiver;
  bool busy = false;
  std::vector<std::u16string> log;
};

// A dark desk with a light page whose centre is at (cx, cy); the blue
// channel of the desk encodes x / 8, so that cut pixels tell where they
// came from.
cv::Mat DeskWithPage(int cx, int cy) {
  cv::Mat m(960, 1280, CV_8UC3);
  for (int x = 0; x < m.cols; ++x) m.col(x).setTo(cv::Scalar(x / 8, 40, 45));
  cv::rectangle(m, cv::Rect(cx - 200, cy - 280, 400, 560), cv::Scalar(235, 235, 235), cv::FILLED);
  return m;
}

class CameraPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::imwrite(frames / "1.png", DeskWithPage(400, 480));
    vx::testing::SetVirtualCamera(frames.path(), 100000, 60);
  }
  void Open() {
    host.receiver.panel = &panel;
    panel.SetHost(&host);
    parent.resize(800, 600);
    panel.Create(&parent);
    panel.setGeometry(0, 0, 800, 600);
    panel.show();
    parent.show();
    ASSERT_TRUE(WaitUntil([&] { return panel.FramesShown() >= 2; }));
  }

  testsupport::TempDir frames, config;
  FakeMainWindow host{config / "Config.xml"};
  QWidget parent;
  CDlg_Camera panel;
};

TEST_F(CameraPanel, FramesArriveAndAReplugRestartsThePreview) {
  Open();
  EXPECT_TRUE(panel.HasDevice());
  EXPECT_EQ(panel.ImageSize(), QSize(1280, 960));
  EXPECT_EQ(panel.DisplayRect().right - panel.DisplayRect().left, 800);  // fitted
  EXPECT_EQ(panel.GetCameraModel(), 0);
  EXPECT_EQ(panel.VendorId(), u"0000");

  vx::testing::UnplugVirtualCamera();
  ASSERT_TRUE(WaitUntil([&] { return !panel.HasDevice(); }));
  Pump(100);
  const int before = panel.FramesShown();
  Pump(150);
  EXPECT_EQ(panel.FramesShown(), before);  // nothing comes from a removed camera

  vx::testing::PlugVirtualCamera();
  ASSERT_TRUE(WaitUntil([&] { return panel.HasDevice() && panel.FramesShown() > before + 3; }));
}

TEST_F(CameraPanel, LiveOutlineFollowsThePage) {
  cv::imwrite(frames / "2.png", DeskWithPage(880, 480));
  vx::testing::SetVirtualCamera(frames.path(), 700, 60);
  host.Settings().ImageProcessType = u"2";
  host.Settings().DeskewCrop = u"1";
  Open();
  // The outline's centre in frame pixels, once for each page position.
  bool seenLeft = false, seenRight = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto& outlines = panel.DocumentOutlines();
        if (outlines.size() != 1) return false;
        int cx = 0, cy = 0;
        for (const cv::Point& c : outlines[0]) cx += c.x, cy += c.y;
        cx /= 4, cy /= 4;
        if (std::abs(cy - 480) > 20) return false;
        seenLeft = seenLeft || std::abs(cx - 400) < 20;
        seenRight = seenRight || std::abs(cx - 880) < 20;
        return seenLeft && seenRight;
      },
      6000));

  host.Settings().DeskewCrop = u"0";  // switched off: nothing is drawn
  ASSERT_TRUE(WaitUntil([&] { return panel.DocumentOutlines().empty(); }));
}

TEST_F(CameraPanel, CaptureCutToTheCropFrame) {
  host.Settings().ShowFlag = u"1";
  Open();
  ASSERT_TRUE(WaitUntil([&] { return panel.CropFrame().GetPointCount() == 8; }));
  // First start: 50 pixels inside the fitted image (800 x 600 for 1280 x 960).
  const RECT f = panel.CropFrame().GetFrameRect();
  EXPECT_EQ(f.left, 50);
  EXPECT_EQ(f.bottom, 550);

  panel.RequestCapture(3);
  panel.RequestCapture(3);  // one request, one capture
  ASSERT_TRUE(WaitUntil([&] { return !host.receiver.messages.empty(); }));
  Pump(100);
  ASSERT_EQ(host.receiver.messages.size(), 1u);
  EXPECT_EQ(host.receiver.messages[0], WM_SCAN_APPEND_BACK);
  const QImage& cut = host.receiver.images[0];
  // x from 50/800 to 750/800 of 1280, y from 50/600 to 550/600 of 960.
  ASSERT_EQ(cut.size(), QSize(1120, 800));
  EXPECT_EQ(cut.dotsPerMeterX(), 11811);  // 300 dpi
  EXPECT_EQ(cut.dotsPerMeterY(), 11811);
  EXPECT_EQ(cut.pixel(79, 700), qRgb(0, 0, 0));  // 50 of 800 window pixels = 80 bitmap pixels
  EXPECT_EQ(cut.pixel(80, 700), qRgb(45, 40, (80 + 80) / 8));
  EXPECT_EQ(cut.pixel(1039, 700), qRgb(45, 40, (80 + 1039) / 8));
  EXPECT_EQ(cut.pixel(1040, 700), qRgb(0, 0, 0));

  // While the receiver has not ended a capture, further ones are dropped.
  host.receiver.endCapture = false;
  panel.RequestCapture(4);
  ASSERT_TRUE(WaitUntil([&] { return host.receiver.messages.size() == 2; }));
  EXPECT_EQ(host.receiver.messages[1], WM_CAPTURE_TO_OPERATOR);
  panel.RequestCapture(0);
  Pump(200);
  EXPECT_EQ(host.receiver.messages.size(), 2u);
  panel.EndCapture();

  // The crop frame hidden: the whole frame.
  panel.ToggleCropFrame();
  host.receiver.endCapture = true;
  panel.RequestCapture(1);
  ASSERT_TRUE(WaitUntil([&] { return host.receiver.messages.size() == 3; }));
  EXPECT_EQ(host.receiver.messages[2], WM_SCAN_REPLACE);
  EXPECT_EQ(host.receiver.images[2].size(), QSize(1280, 960));
  EXPECT_TRUE(panel.TakeCapture(1).isNull());  // a redeemed token gives nothing twice
}

TEST_F(CameraPanel, StillGrabPostsToTheScanTargetAndClearsBusyWhenRefused) {
  host.Settings().ScanType = u"1";  // insert before: target 0
  Open();
  panel.GrabStillImage();
  ASSERT_TRUE(WaitUntil([&] { return !host.receiver.messages.empty(); }));
  EXPECT_EQ(host.receiver.messages[0], WM_SCAN_INSERT_BEFORE);
  EXPECT_EQ(host.receiver.images[0].size(), QSize(1280, 960));
  EXPECT_TRUE(host.busy);  // cleared by the page list when it has filed it

  host.busy = false;
  host.receiver.endCapture = false;
  panel.RequestCapture(3);
  ASSERT_TRUE(WaitUntil([&] { return panel.IsCaptureInProgress(); }));
  ASSERT_TRUE(WaitUntil([&] { return host.receiver.messages.size() == 2; }));
  panel.GrabStillImage();  // refused: a capture is in progress
  Pump(50);
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(host.receiver.messages.size(), 2u);
}

TEST_F(CameraPanel, NarrowCropFrameCapturesNothing) {
  host.Settings().ShowFlag = u"1";
  host.Settings().Left = u"100";
  host.Settings().Top = u"100";
  host.Settings().Right = u"210";  // masks 50 + 50 + 10
  host.Settings().Bottom = u"400";
  Open();
  ASSERT_TRUE(WaitUntil([&] { return panel.CropFrame().GetPointCount() == 8; }));
  EXPECT_EQ(panel.CropFrame().GetFrameRect().right, 210);
  panel.RequestCapture(3);
  Pump(200);
  EXPECT_TRUE(host.receiver.messages.empty());
  EXPECT_FALSE(panel.IsCaptureInProgress());
  panel.GrabStillImage();
  Pump(50);
  EXPECT_TRUE(host.receiver.messages.empty());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(CameraPanel, DraggingTheFrameSavesTheSameFileOnceAtRelease) {
  host.Settings().ShowFlag = u"1";
  Open();
  ASSERT_TRUE(WaitUntil([&] { return panel.CropFrame().GetPointCount() == 8; }));
  Pump(300);  // past the first paints, which place the frame from the settings
  // The top-left handle at (50, 50) dragged in steps past the right edge.
  const QPoint steps[] = {{50, 50}, {300, 120}, {600, 200}, {900, 260}};
  QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, steps[0]);
  capture::CropFrameTracker replay;
  replay.SetFrame(RECT{50, 50, 750, 550}, panel.DisplayRect());
  // The same drag saved at every step, into a second Config.xml.
  testsupport::TempDir other;
  CAppData stepData;
  stepData.Open(other / "Config.xml");
  const std::string ownFile = stepData.Settings().filePath;
  stepData.Settings() = host.Settings();
  stepData.Settings().filePath = ownFile;
  const std::string before = ReadAll(config / "Config.xml");
  QPoint last = steps[0];
  for (size_t i = 1; i < std::size(steps); ++i) {
    QMouseEvent move(QEvent::MouseMove, steps[i], Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    replay.Drag(2, steps[i].x() - last.x(), steps[i].y() - last.y(), steps[i].x(), steps[i].y());
    last = steps[i];
    const RECT r = replay.GetFrameRect();
    stepData.Settings().Left = QString::number(r.left).toStdU16String();
    stepData.Settings().Top = QString::number(r.top).toStdU16String();
    stepData.Settings().Right = QString::number(r.right).toStdU16String();
    stepData.Settings().Bottom = QString::number(r.bottom).toStdU16String();
    stepData.SaveAll();
  }
  EXPECT_EQ(ReadAll(config / "Config.xml"), before);  // nothing written while dragging
  QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, last);
  EXPECT_EQ(host.Settings().Left, u"650");  // stopped at the masks' width
  EXPECT_EQ(host.Settings().Top, u"260");
  EXPECT_EQ(ReadAll(config / "Config.xml"), ReadAll(other / "Config.xml"));
}


TEST_F(CameraPanel, RestartTakesTheNewResolution) {
  Open();
  host.Settings().ResolutionIndex = u"8";
  ui::PostMessage(panel.GetSafeHwnd(), WM_CAMERA_RESTART_PREVIEW);
  EXPECT_TRUE(WaitUntil([&] { return panel.ImageSize() == QSize(640, 480); }));
  host.Settings().ResolutionIndex = u"-3";  // counts as 0: the largest size
  ui::PostMessage(panel.GetSafeHwnd(), WM_CAMERA_RESTART_PREVIEW);
  EXPECT_TRUE(WaitUntil([&] { return panel.ImageSize() == QSize(2592, 1944); }));
}

TEST_F(CameraPanel, ClosingStopsThePreviewAndReleasesTheCamera) {
  auto own = std::make_unique<CDlg_Camera>();
  own->SetHost(&host);
  host.receiver.panel = own.get();
  parent.resize(400, 300);
  own->Create(&parent);
  own->setGeometry(0, 0, 400, 300);
  own->show();
  parent.show();
  ASSERT_TRUE(WaitUntil([&] { return own->FramesShown() >= 2; }));
  const int device = own->GetActiveDevice();
  ASSERT_NE(vxGetSubtype(device), -1);
  own.reset();
  EXPECT_EQ(vxGetSubtype(device), -1);  // released
  EXPECT_EQ(vx::testing::LiveImageCount(), 0u);  // no frame left in flight
  Pump(50);  // messages posted to the closed panel are dropped
}

// Frames run only while the panel shows them: hidden (browse mode) the
// camera stays open but idle, and a capture asked for meanwhile still comes.
TEST_F(CameraPanel, AHiddenPanelTakesNoFramesUntilShownOrAskedForACapture) {
  Open();
  panel.hide();
  Pump(300);  // a frame in flight may still land
  const int hidden = panel.FramesShown();
  Pump(400);
  EXPECT_EQ(panel.FramesShown(), hidden);
  panel.RequestCapture(3);
  ASSERT_TRUE(WaitUntil([&] { return host.receiver.messages.size() == 1; }));
  panel.show();
  EXPECT_TRUE(WaitUntil([&] { return panel.FramesShown() >= hidden + 2; }));
}

TEST_F(CameraPanel, RotatedPreviewCapturesTurnedStillGrabsDoNot) {
  Open();
  panel.SetRotation(270);  // a quarter turn clockwise
  ASSERT_TRUE(WaitUntil([&] { return panel.ImageSize() == QSize(960, 1280); }));
  panel.RequestCapture(3);
  ASSERT_TRUE(WaitUntil([&] { return host.receiver.messages.size() == 1; }));
  const QImage& turned = host.receiver.images[0];
  ASSERT_EQ(turned.size(), QSize(960, 1280));
  // Clockwise: the desk's left edge (dark blue ramp start) is now at the top.
  EXPECT_LT(qBlue(turned.pixel(480, 0)), qBlue(turned.pixel(480, 1279)));

  panel.GrabStillImage();
  ASSERT_TRUE(WaitUntil([&] { return host.receiver.messages.size() == 2; }));
  EXPECT_EQ(host.receiver.images[1].size(), QSize(1280, 960));

  panel.SetRotation(1080);  // four steps of 270: three full turns
  ASSERT_TRUE(WaitUntil([&] { return panel.ImageSize() == QSize(1280, 960); }));
}

}  // namespace
