// The capture tool bar, the scan settings panel, the page scan, the zoom
// slider and recording on the virtual camera, with a stand-in main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QScreen>
#include <QGuiApplication>
#include <functional>
#include <deque>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "dialogbase/PrivateMessages.h"
#include "dialogbase/UiMode.h"
#include "capture/CDlg_AutoScanPage.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_CameraForSecScreen.h"
#include "capture/CDlg_CameraScale.h"
#include "capture/CDlg_CameraSetting.h"
#include "capture/CDlg_ScanOperator.h"
#include "capture/CameraMessages.h"
#include "capture/CaptureBoxes.h"
#include "capture/LiveFrame.h"
#include "config/AppSettings.h"
#include "roles/CameraHost.h"
#include "roles/CaptureToolbarHost.h"
#include "config/CAppData.h"
#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"
#include "ui/message.h"
#include "vx/VxTesting.h"
#include "win/messagebox.h"
#include "win/paths.h"

namespace {

namespace fs = std::filesystem;

// Calls `sample` before every event of the object it filters.
class StateSampler : public QObject {
 public:
  // The callback runs on the thread that delivers the filtered object's events; it is kept by
  // value, but whatever it captures by reference must outlive the installed filter.
  explicit StateSampler(std::function<void()> sample) : sample_(std::move(sample)) {}
  void Sample() { sample_(); }
  // The filter runs before the object handles the event, so the sample shows the state left by the
  // event before it. Returning false lets the event go on to the object; true would swallow it and
  // the panel would never change.
  bool eventFilter(QObject*, QEvent*) override {
    sample_();
    return false;
  }

 private:
  std::function<void()> sample_;
};

// Runs the event loop until pred holds, or returns false once ms have passed. pred is asked first,
// so a condition that already holds returns true without handling a single event; a test that must
// let something begin first has to call Pump before it.
template <class Pred>
bool WaitUntil(Pred pred, int ms = testsupport::kHangLimitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Gives the processor to other threads between rounds instead of spinning on pred.
    QThread::msleep(2);
  }
  return true;
}

// Runs the event loop for the full time with no condition to end it early. It serves where nothing
// can be polled, such as frames reaching a recorded file.
void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// FakeMain holds two Target members by value while Target refers back to FakeMain, so the name
// comes first here and Target::WindowProc is defined only after FakeMain is complete.
class FakeMain;

// The page list's side of the capture road, and the main window's messages.
class Target : public QObject, public ui::MessageTarget {
 public:
  // Only the reference is stored: FakeMain is still under construction when it creates its
  // targets, so nothing of it may be used here.
  explicit Target(FakeMain& m) : ui::MessageTarget(this), main(m) {}
  FakeMain& main;
  std::vector<UINT> messages;
  // One image for each scan message. images[n] belongs to messages[n] only while the target has
  // received nothing but scan messages, which is how the tests index the two lists for the page
  // list's target.
  std::vector<QImage> images;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override;
};

// Plays both host roles for real panels: it routes their messages to the two targets, passes zoom
// between camera and slider, and writes down the calls it gets so that a test can compare them
// afterwards.
class FakeMain : public CameraHost, public CaptureToolbarHost {
 public:
  // The configuration is opened and the resolution index set before any panel is given its host,
  // so a panel that asks for settings through the host finds them loaded.
  explicit FakeMain(const std::string& config) : pages(*this), frame(*this) {
    data.Open(config);
    data.Settings().ResolutionIndex = u"4";
    settings.SetHost(this);
    autoScan.SetHost(this);
    toolbar.SetHost(this);
    // This is the road from slider to camera; FollowCameraZoom is the road back. They form no loop
    // because CDlg_CameraScale::SetZoom moves the slider without calling this target, which the
    // zoom test checks.
    scale.SetZoomTarget([this](double zoom) { camera.SetZoomFromSlider(zoom); });
    camera.SetHost(this);
  }

  QWidget* Window() override { return nullptr; }
  CAppData& AppData() { return data; }
  StoreBooks& Store() override { return data; }
  AppSettings& Settings() override { return data.Settings(); }
  const UiTextTable& UiTexts() override { return data.UiTexts(); }
  std::u16string BooksFolder() override { return data.GetOutputDir(); }

  // Targets up to 3 are pages to be filed and go to the page list's side. Higher ones, such as the
  // 5 that the merge test passes to CaptureToTarget, return to the tool bar's own window.
  HWND CaptureReceiver(int target) override {
    return target <= 3 ? pages.GetSafeHwnd() : toolbar.GetSafeHwnd();
  }
  HWND MessageWindow() override { return frame.GetSafeHwnd(); }
  CaptureCamera* CapturingCamera() override { return &camera; }
  CaptureTools* CaptureToolbar() override { return &toolbar; }
  CaptureChoices* CaptureSettings() override { return &settings; }
  void ShowAutoScanPanel() override { autoScan.show(); }
  HWND AutoScanWindow() override { return autoScan.GetSafeHwnd(); }
  void FollowCameraZoom(double zoom) override { scale.SetZoom(zoom); }
  int GetUiMode() const override { return uiMode; }
  // Keeps the current mode for GetUiMode and also the history, so a test can tell one switch from
  // the same switch made twice.
  void SetUiMode(int mode) override {
    uiMode = mode;
    uiModes.push_back(mode);
  }
  // Reads back what SetMergeCaptureCount stored, so the count between the two captures of a merge
  // lives in the host and not in the tool bar.
  int MergeStep() const override { return mergeCount; }
  void SetMergeCaptureCount(int count) override { mergeCount = count; }
  void SetRecordToggle(bool on) override { recordToggles.push_back(on); }
  // Notes the path and reports success without touching the file, so the merge goes on with the
  // captures as they were saved.
  bool DeskewAndCropFile(const std::u16string& path) override {
    deskewed.push_back(path);
    return true;
  }
  void OpenImageMerge(const std::u16string& left, const std::u16string& right) override {
    merged.push_back({left, right});
    // Must be looked up during the call: the merge test finds both files gone once the merge is
    // over.
    mergeFilesExisted = fs::exists(fs::path(left.begin(), left.end())) && fs::exists(fs::path(right.begin(), right.end()));
  }
  // The rest of the frame: the capture controls leave it alone here.
  void ShowCameraModelControls(bool, bool) override {}
  bool HasCheckedPages() override { return false; }
  bool IsPreviewMode() const override { return false; }
  void SetCameraButtonBusy(bool) override {}
  void LayoutAutoScanPanel() override {}
  void LayoutCameraScale() override {}
  void WriteLog(const std::u16string&) override {}
  void AddToolTip(QWidget*, const std::u16string&) override {}
  void OnToggleEditMode() override {}
  void OpenFlatPreview(const std::u16string&, const std::u16string&, const std::u16string&) override {}
  void EmptyPageViews() override {}
  void ReturnToCurrentPage() override {}
  void UpdateToolTipText(QWidget*, const std::u16string&) override {}

  // Members are destroyed in reverse order, so the settings and the two targets, declared before
  // the panels, are still there while the panels are torn down.
  CAppData data;
  Target pages, frame;
  CDlg_Camera camera;
  CDlg_CameraSetting settings;
  CDlg_ScanOperator toolbar;
  CDlg_AutoScanPage autoScan;
  CDlg_CameraScale scale;
  int uiMode = uimode::kCapture;
  // Filled by SetUiMode alone: neither the starting mode nor a direct assignment to uiMode shows
  // up here.
  std::vector<int> uiModes;
  int mergeCount = 0;
  std::vector<bool> recordToggles;
  std::vector<std::u16string> deskewed;
  std::vector<std::pair<std::u16string, std::u16string>> merged;
  bool mergeFilesExisted = false;
};

// Does the main window's share of a capture. A key scan becomes a click on the capture button and
// a still request becomes a grab, while a scan message fetches the image that wParam names and
// then ends the capture. Each message is recorded before it is acted on.
LRESULT Target::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  messages.push_back(message);
  if (message == WM_KEY_SCAN) {
    main.toolbar.OnBnClickedCapture();
  } else if (message == WM_GRAB_STILL) {
    main.camera.GrabStillImage();
  } else if (message >= WM_SCAN_INSERT_BEFORE && message <= WM_SCAN_APPEND_BACK) {
    // The range test relies on the ids of the scan messages lying between these two. An id outside
    // it would be recorded, but its image would not be taken nor the capture ended.
    images.push_back(main.camera.TakeCapture(wParam));
    main.camera.EndCapture();
  }
  return 0;
}

// The virtual camera shows `page` at `fps` frames a second.
void ShowOnCamera(const testsupport::TempDir& frames, const cv::Mat& page, int fps) {
  // The file name is fixed, so a second call with the same folder replaces the picture; the turned
  // recording test swaps the fixture's page this way before it opens the panels.
  cv::imwrite(frames / "1.png", page);
  vx::testing::SetVirtualCamera(frames.path(), 100000, fps);
}

// Where the capture panels stand in their parent (an empty box: left out).
struct PanelPlaces {
  QSize parent;
  QRect camera, settings, toolbar, autoScan, scale;
};

// The host's panels created in parent at their places.
void CreatePanels(FakeMain& host, QWidget& parent, const PanelPlaces& at) {
  // The panels are members of host, created as windows of parent, so host has to be destroyed
  // before parent; both callers declare parent first.
  parent.resize(at.parent);
  host.camera.Create(&parent);
  host.camera.setGeometry(at.camera);
  host.settings.Create(&parent);
  host.settings.setGeometry(at.settings);
  host.toolbar.Create(&parent);
  host.toolbar.setGeometry(at.toolbar);
  // An empty box skips Create altogether, so in that case the page scan panel has no window and
  // the test must not use it.
  if (!at.autoScan.isEmpty()) {
    host.autoScan.Create(&parent);
    host.autoScan.setGeometry(at.autoScan);
  }
  host.scale.Create(&parent);
  host.scale.setGeometry(at.scale);
}

// SetUp prepares the camera, the program folder and the message boxes, but the panels are created
// only by Open. A test can therefore change settings or the camera picture first and have the
// panels start with them.
class CaptureControls : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::Mat page(480, 640, CV_8UC3, cv::Scalar(40, 45, 50));
    // The bright sheet is centred on the dark 640 x 480 desk: (640 - 320) / 2 = 160 and (480 -
    // 360) / 2 = 60.
    cv::rectangle(page, cv::Rect(160, 60, 320, 360), cv::Scalar(235, 235, 235), cv::FILLED);
    ShowOnCamera(frames, page, 60);
    win::OverrideProgramFolder(program.path());
    // Boxes are collected instead of waiting for a user, and boxAnswer is handed back as the
    // button pressed: Cancel, unless a test changes it.
    capture::SetCaptureBoxHook([this](const capture::CaptureBox& b) {
      boxes.push_back(b);
      return boxAnswer;
    });
  }
  void TearDown() override {
    // The hook captures this, so it must be gone before the fixture is destroyed.
    capture::SetCaptureBoxHook(nullptr);
    win::OverrideProgramFolder({});
  }
  void Open() {
    CreatePanels(host, parent,
                 {{900, 700}, {0, 0, 640, 480}, {640, 0, 200, 600}, {0, 620, 640, 60}, {100, 540, 400, 50},
                  {0, 490, 640, 30}});
    parent.show();
    host.camera.show();
    host.toolbar.show();
    // Waits for live pictures, so that a capture made straight after Open has a frame to take.
    ASSERT_TRUE(WaitUntil([&] { return host.camera.FramesShown() >= 2; }));
  }
  std::vector<UINT> PageMessages() const { return host.pages.messages; }

  testsupport::TempDir frames, config, program;
  QWidget parent;  // outlives nothing of the host's panels
  // Declared after parent and so destroyed before it. The other way round, parent would delete its
  // child widgets, although the panels are members of host and not objects of their own on the
  // heap.
  FakeMain host{config / "Config.xml"};
  std::vector<capture::CaptureBox> boxes;
  int boxAnswer = IDCANCEL;
};

// Follows a capture from the button to the page list for each scan type, then for a mode that
// files nothing and for a camera model that takes stills through the main window.
TEST_F(CaptureControls, ToolBarCapturesLandWhereTheScanTypeSays) {
  Open();
  struct Case {
    void (CDlg_CameraSetting::*choose)();
    int scanType;
    UINT message;
  } cases[] = {{&CDlg_CameraSetting::OnScanTypeAppend, 0, WM_SCAN_APPEND_BACK},
               {&CDlg_CameraSetting::OnScanTypeInsertBefore, 1, WM_SCAN_INSERT_BEFORE},
               {&CDlg_CameraSetting::OnScanTypeInsertAfter, 2, WM_SCAN_INSERT_AFTER},
               {&CDlg_CameraSetting::OnScanTypeReplace, 3, WM_SCAN_REPLACE}};
  // Number of captures filed so far, and so the index of the next one. After the four cases it is
  // 4, which must still hold after the refused capture.
  size_t n = 0;
  for (auto [choose, scanType, message] : cases) {
    SCOPED_TRACE(scanType);
    (host.settings.*choose)();
    EXPECT_EQ(host.data.Settings().ScanType, QString::number(scanType).toStdU16String());
    host.toolbar.OnBnClickedCapture();
    // An assertion that ends the test, because the next lines index both lists at n.
    ASSERT_TRUE(WaitUntil([&] { return host.pages.messages.size() == n + 1; }));
    EXPECT_EQ(host.pages.messages[n], message);
    EXPECT_FALSE(host.pages.images[n].isNull());
    ++n;
  }
  // Online recognition mode files nothing and says why.
  host.settings.OnProcessMode(4);
  host.toolbar.OnBnClickedCapture();
  // The result is not needed: if no box comes, the size check on boxes below fails and reports it.
  WaitUntil([&] { return !boxes.empty(); });
  EXPECT_EQ(host.pages.messages.size(), n);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, u"Do not take photos in OCR option, please select other items!");
  // A still-grab model asks the main window for a still, which is filed.
  host.settings.OnProcessMode(0);
  host.camera.SetCameraModel(2);
  host.toolbar.OnBnClickedCapture();
  ASSERT_TRUE(WaitUntil([&] { return host.pages.messages.size() == n + 1; }));
  EXPECT_EQ(host.frame.messages.back(), WM_GRAB_STILL);
  EXPECT_EQ(host.pages.messages[n], WM_SCAN_REPLACE);  // the stored scan type 3
}

TEST_F(CaptureControls, PageScanCountsDownCapturesOnceAndStopStartLeavesOneWorker) {
  // Still, turning, still: the detector's script, one answer per check.
  std::mutex m;
  // Each pair is the detector's return value and its turning flag. Once the script has run dry the
  // detector returns 0 for good, so a worker started later cannot cause a second capture.
  std::deque<std::pair<int, bool>> script{{0, false}, {0, true}, {1, false}};
  host.camera.SetPageTurnDetector([&](const cv::Mat* image, BYTE* turning, float*, int reset) {
    // The detector is called from the page scan's worker; the lock keeps two overlapping calls
    // from taking the same step of the script.
    std::lock_guard lock(m);
    // A reset call, or one without an image, must not use up a step, or the script would end
    // before the page has turned.
    if (reset || !image || script.empty()) return 0;
    auto [r, t] = script.front();
    script.pop_front();
    *turning = t;
    return r;
  });
  // Shortens the waits between the worker's steps so the countdown takes milliseconds: a step of
  // 666 becomes 30 ms and any other 5 ms.
  host.camera.SetAutoPageStepSleep([](int ms) { QThread::msleep(ms == 666 ? 30 : 5); });
  Open();
  std::vector<int> progress;
  std::vector<COLORREF> colors;
  // The panel's state is sampled at every event it receives: each status or
  // progress message finds what the one before it left, however late the
  // GUI thread gets to them on a loaded machine.
  StateSampler sampler([&] {
    // A value is added only when it differs from the last one, so samples of 10, 10, 20 leave 10,
    // 20 however many events arrive in between.
    if (progress.empty() || progress.back() != host.autoScan.Progress()) progress.push_back(host.autoScan.Progress());
    if (colors.empty() || colors.back() != host.autoScan.StatusColor()) colors.push_back(host.autoScan.StatusColor());
  });
  host.autoScan.installEventFilter(&sampler);
  // Records the values before the scan starts; the list of colours compared below begins with this
  // white.
  sampler.Sample();
  host.settings.OnAutoPageScan();
  EXPECT_EQ(host.uiMode, uimode::kAutoScan);
  EXPECT_FALSE(host.toolbar.isVisible());
  EXPECT_TRUE(host.autoScan.isVisible());
  ASSERT_TRUE(WaitUntil([&] {
    // The last change is made while an event is being handled, and no further event may come to
    // show it, so the state is sampled here as well.
    sampler.Sample();
    return host.pages.messages.size() == 1 && host.autoScan.Progress() == 0 &&
           host.autoScan.StatusColor() == RGB(255, 255, 255) && progress.size() > 3;
  }));
  // The sampler writes into local lists; from here on later scans must not add to them.
  host.autoScan.removeEventFilter(&sampler);
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(host.pages.messages[0], WM_SCAN_APPEND_BACK);
  // Only the last four values are compared, which leaves out whatever progress the panel showed
  // before the countdown.
  EXPECT_EQ(std::vector<int>(progress.end() - 4, progress.end()), (std::vector<int>{10, 20, 30, 0}));
  const std::vector<COLORREF> seen{RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 0), RGB(255, 255, 255)};
  EXPECT_EQ(colors, seen);

  // Stop and start again: one worker, which the stop button ends.
  host.camera.StopAutoPage();
  // Started right after the stop, when the first worker may still be on its way out; the count has
  // to settle at one and not stay at two.
  host.camera.StartAutoPage();
  ASSERT_TRUE(WaitUntil([&] { return host.camera.AutoPageWorkers() == 1; }));
  host.autoScan.OnBnClickedStop();
  EXPECT_EQ(host.uiMode, uimode::kCapture);
  EXPECT_TRUE(host.toolbar.isVisible());
  EXPECT_FALSE(host.autoScan.isVisible());
  ASSERT_TRUE(WaitUntil([&] { return host.camera.AutoPageWorkers() == 0; }));
  // Still the one capture from the first scan: the restarted worker found the script empty.
  EXPECT_EQ(host.pages.messages.size(), 1u);
}

// Checks both directions between slider and camera, and that a change made by the program on one
// side is not echoed to the other.
TEST_F(CaptureControls, ZoomSliderAndWheelAgree) {
  Open();
  // setValue acts like the user's drag: the slider reports the change, and the zoom target set in
  // FakeMain hands it to the camera.
  host.scale.Slider().setValue(16);
  EXPECT_EQ(host.camera.Zoom(), 16.0);
  EXPECT_TRUE(host.camera.IsZoomLabelShown());
  host.scale.SetZoom(1.44);
  EXPECT_EQ(host.scale.Slider().value(), 2);
  EXPECT_EQ(host.camera.Zoom(), 16.0);  // moving the slider by program does not feed back
  host.camera.SetZoomFromSlider(1.0);
  host.camera.ZoomInAtCursor();
  host.camera.ZoomInAtCursor();
  // Two steps from 1.0, each by a factor of 1.2, give 1.44. The product is not exact in floating
  // point, hence the tolerance.
  EXPECT_NEAR(host.camera.Zoom(), 1.44, 1e-9);
  EXPECT_EQ(host.scale.Slider().value(), 2);  // zoom keys leave the slider
  // The label goes at the third 500 ms tick.
  ASSERT_TRUE(WaitUntil([&] { return !host.camera.IsZoomLabelShown(); }));
}

TEST_F(CaptureControls, ScanSettingsRules) {
  // The stored choices are set before Open, so the first checks show how they are read. The
  // panel's codes are not the stored numbers: colour mode 3 gives code 6, and scan type 0 gives
  // capture target 3.
  host.data.Settings().ClrMode = u"3";
  host.data.Settings().ScanType = u"0";
  host.data.Settings().ImageProcessType = u"0";
  Open();
  EXPECT_EQ(host.settings.ColorCode(), 6);
  EXPECT_EQ(host.settings.CaptureTarget(), 3);
  host.settings.OnColorModeWhitePaperSeal();
  EXPECT_EQ(host.settings.ColorCode(), 5);
  EXPECT_EQ(host.data.Settings().ClrMode, u"4");
  host.data.Settings().ClrMode = u"9";  // out of range: the choice stays
  host.settings.LoadScanSettings();
  EXPECT_EQ(host.settings.ColorCode(), 5);

  // Certificate mode holds keep source: double and single are refused.
  host.settings.OnProcessMode(1);
  EXPECT_EQ(host.data.Settings().ImageProcessType, u"2");
  EXPECT_EQ(host.data.Settings().DeskewCrop, u"1");
  // The refusal has to hold in the panel and in the stored setting, so both are checked to be 2
  // still.
  host.settings.OnDoublePageButton();
  EXPECT_EQ(host.settings.GetImageProcessType(), 2);
  EXPECT_EQ(host.data.Settings().ImageProcessType, u"2");

  // Multi-document deskew unticks the single one.
  host.settings.MultiDeskewCropBox().SetChecked(TRUE);
  host.settings.OnMultiDeskewCrop();
  EXPECT_FALSE(host.settings.IsDeskewCropChecked());
  EXPECT_EQ(host.data.Settings().DeskewCrop, u"0");
  EXPECT_EQ(host.data.Settings().MultiDeskewCrop, u"1");

  // Book mode, double page: the boxes go on screen, the settings stay.
  host.settings.OnProcessMode(0);
  host.settings.OnDoublePageButton();
  EXPECT_FALSE(host.settings.IsMultiDeskewCropChecked());
  EXPECT_EQ(host.data.Settings().MultiDeskewCrop, u"1");
  EXPECT_EQ(host.settings.GetImageProcessType(), 0);

  // Keep source while recording shows the boxes but not the merge button.
  host.uiMode = uimode::kRecording;
  host.settings.OnKeepSourceButton();
  // isHidden reads the widget's own flag. Open does not show the settings panel, so isVisible
  // could not tell a hidden button from one whose parent is not on screen.
  EXPECT_FALSE(host.settings.DeskewCropBox().isHidden());
  EXPECT_TRUE(host.settings.MergeButton().isHidden());
  host.uiMode = uimode::kCapture;

  // Online mode unregistered: only the login button; a cancelled or
  // unreported login leaves it so.
  host.data.Settings().TQOnlineOcrRegister = u"0";
  host.settings.OnProcessMode(4);
  EXPECT_FALSE(host.settings.LoginButton().isHidden());
  EXPECT_TRUE(host.settings.StartRecognitionButton().isHidden());
  host.settings.OnOcrOption(25);
  EXPECT_EQ(host.settings.RecognitionJob(), 25);
}

// Records twice to the same path and checks the modes, buttons, time label, file names and picture
// size. Each start and stop is pressed twice to show that the repeat changes nothing.
TEST_F(CaptureControls, RecordingModesCropFrameTimeAndFiles) {
  const std::string video = (program / "rec.avi");
  host.data.Settings().SavePath = QString::fromStdString(video).toStdU16String();
  host.data.Settings().Size = u"480P";
  host.data.Settings().FrameRate = u"10";
  host.data.Settings().CompressionRatio = u"2";
  host.data.Settings().ShowFlag = u"1";
  Open();
  ASSERT_TRUE(host.camera.HasRecorder());
  ASSERT_TRUE(host.toolbar.IsCropChecked());
  auto now = CDlg_ScanOperator::Clock::now();
  // The label's time comes from this clock, which moves only when the test changes now. The 1200
  // ms of real recording therefore do not count, and one added second shows exactly 00:00:01.
  host.toolbar.SetClock([&] { return now; });

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Cleared for each round, unlike recordToggles, which gathers both rounds and is compared
    // after the loop.
    host.uiModes.clear();
    host.toolbar.OnBnClickedRecordStart();
    ASSERT_TRUE(host.camera.IsRecording());
    host.toolbar.OnBnClickedRecordStart();  // a second start does nothing
    EXPECT_FALSE(host.camera.CropFrameShown());
    EXPECT_FALSE(host.toolbar.RecordStopButton().isHidden());
    EXPECT_TRUE(host.toolbar.CaptureButton().isHidden());
    const QString shown = QString::fromStdU16String(host.toolbar.RecordTimeText());
    EXPECT_GE(host.toolbar.RecordTimeLabel().width(), host.toolbar.RecordTimeLabel().fontMetrics().horizontalAdvance(shown));
    Pump(1200);  // frames reach the file
    now += std::chrono::seconds(1);
    // Called by hand, so the label is brought up to date at once without waiting for the real
    // timer.
    host.toolbar.OnRecordTimer();
    EXPECT_EQ(host.toolbar.RecordTimeText(), u"[00:00:01]");
    host.toolbar.OnBnClickedRecordStop();
    host.toolbar.OnBnClickedRecordStop();  // and a second stop nothing
    EXPECT_EQ(host.uiModes, (std::vector<int>{uimode::kRecording, uimode::kCapture}));
    EXPECT_TRUE(host.camera.CropFrameShown());
    EXPECT_FALSE(host.camera.IsRecording());
  }
  EXPECT_EQ(host.recordToggles, (std::vector<bool>{true, false, true, false}));
  // The success box, twice; the second recording kept the first.
  ASSERT_EQ(boxes.size(), 2u);
  // rec.avi exists when the second round starts, so that recording takes the name rec-2.avi and
  // leaves the first file as it was.
  const std::string second = (program / "rec-2.avi");
  EXPECT_EQ(host.camera.RecordingPath(), second);
  for (const std::string& file : {video, second}) {
    ASSERT_TRUE(fs::exists(file)) << file;
    // ffprobe prints the width and height of the first video stream as one line. Error output is
    // joined to it, so a broken file shows its message in the failed comparison.
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" +
                            file + "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    // The result is kept so that the pipe is closed before a failed assertion leaves the test.
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read);
    // The 480P setting decides the size, not the camera: 640 x 480 pictures are recorded as 720 x
    // 480.
    EXPECT_EQ(std::string(line), "720,480\n") << file;
  }
}

// The scan settings' page-scan and merge buttons go while a recording or a
// page scan runs and come back after it, the merge button only for the
// keep-as-captured page mode.
TEST_F(CaptureControls, TheScanButtonsGoForARecordingOrAPageScanAndComeBackAsThePageModeAllows) {
  host.data.Settings().SavePath = QString::fromStdString(program / "rec.avi").toStdU16String();
  // Reports a page that never turns, so the scan captures nothing and runs until the stop button
  // ends it.
  host.camera.SetPageTurnDetector([](const cv::Mat*, BYTE* turning, float*, int) {
    *turning = 0;
    return 0;
  });
  Open();
  ASSERT_TRUE(host.camera.HasRecorder());
  const QPushButton& scan = host.settings.AutoScanButton();
  const QPushButton& merge = host.settings.MergeButton();
  struct Case {
    void (CDlg_CameraSetting::*choose)();
    bool mergeShown;
  } cases[] = {{&CDlg_CameraSetting::OnDoublePageButton, false}, {&CDlg_CameraSetting::OnKeepSourceButton, true}};
  for (auto [choose, mergeShown] : cases) {
    SCOPED_TRACE(mergeShown);
    (host.settings.*choose)();
    // Confirms the starting state for this page mode; otherwise a merge button hidden all along
    // would pass the checks during the recording.
    ASSERT_EQ(merge.isHidden(), !mergeShown);
    host.toolbar.OnBnClickedRecordStart();
    ASSERT_TRUE(host.camera.IsRecording());
    EXPECT_TRUE(scan.isHidden());
    EXPECT_TRUE(merge.isHidden());
    host.toolbar.OnBnClickedRecordStop();
    EXPECT_FALSE(scan.isHidden());
    EXPECT_EQ(merge.isHidden(), !mergeShown);

    host.settings.OnAutoPageScan();
    EXPECT_TRUE(scan.isHidden());
    EXPECT_TRUE(merge.isHidden());
    host.autoScan.OnBnClickedStop();
    EXPECT_FALSE(scan.isHidden());
    EXPECT_EQ(merge.isHidden(), !mergeShown);
  }
}

// The first frame of a recorded file, decoded by ffmpeg.
cv::Mat FirstFrame(const std::string& file, const std::string& png) {
  // The recording must be stopped first, so that ffmpeg reads a finished file. An existing picture
  // of the same name is overwritten without a question.
  const std::string cmd = "ffmpeg -v error -y -i '" + file + "' -frames:v 1 '" + png + "' 2>&1";
  // A failed run gives an empty image, as imread does for a file it cannot read, so the caller
  // needs only one check.
  if (std::system(cmd.c_str()) != 0) return {};
  return cv::imread(png);
}

TEST_F(CaptureControls, ARecordingFollowsThePreviewsTurn) {
  // A red block marks the camera's top-left corner.
  cv::Mat page(480, 640, CV_8UC3, cv::Scalar(40, 45, 50));
  cv::rectangle(page, cv::Rect(0, 0, 160, 120), cv::Scalar(0, 0, 255), cv::FILLED);
  // Replaces the fixture's page before Open, so every frame shown in this test already has the
  // block.
  ShowOnCamera(frames, page, 60);
  const std::string video = (program / "turned.mp4");
  host.data.Settings().SavePath = QString::fromStdString(video).toStdU16String();
  host.data.Settings().Size = u"480P";
  host.data.Settings().FrameRate = u"10";
  Open();
  host.toolbar.OnRotateVideo();  // a quarter turn clockwise on screen
  // Lets frames drawn after the turn arrive before the recording starts, since the first recorded
  // frame is the one examined.
  Pump(300);
  host.toolbar.OnBnClickedRecordStart();
  ASSERT_TRUE(host.camera.IsRecording());
  Pump(1200);
  host.toolbar.OnBnClickedRecordStop();
  ASSERT_FALSE(host.camera.IsRecording());
  const cv::Mat first = FirstFrame(video, program / "first.png");
  ASSERT_FALSE(first.empty());
  // The quarter turn swaps the sides of the 720 x 480 picture.
  EXPECT_EQ(first.cols, 480);
  EXPECT_EQ(first.rows, 720);
  // The marked corner is now top right, as on screen.
  const cv::Vec3b topRight = first.at<cv::Vec3b>(40, first.cols - 40);
  // at takes the row first, so this is the point 40 pixels in from the top-left corner; the one
  // above mirrors it at x = 480 - 40 = 440.
  const cv::Vec3b topLeft = first.at<cv::Vec3b>(40, 40);
  // Channels are in blue, green, red order, so index 2 is red. The limits are wide because video
  // coding shifts the colours; the desk's red is about 50, well below 100.
  EXPECT_GT(topRight[2], 180);
  EXPECT_LT(topRight[1], 80);
  EXPECT_LT(topLeft[2], 100);
}

TEST_F(CaptureControls, ThePropertyPageOpensOverThePanel) {
  Open();
  QWidget* owner = nullptr;
  // ShowPropertyPage returns only after its dialog is closed, so the closing is queued beforehand
  // and runs inside the dialog's own event loop. The owner is noted before close, while the dialog
  // surely exists.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    owner = dialog->parentWidget();
    dialog->close();
  });
  EXPECT_EQ(host.camera.ShowPropertyPage(), 1);
  EXPECT_EQ(owner, &parent);
}

TEST_F(CaptureControls, RemovalMidRecordingFinishesTheFileThroughTheToolBar) {
  host.data.Settings().SavePath = QString::fromStdString(program / "gone.avi").toStdU16String();
  host.data.Settings().Size = u"480P";
  Open();
  host.toolbar.OnBnClickedRecordStart();
  ASSERT_TRUE(host.camera.IsRecording());
  Pump(600);
  // No stop button is pressed: losing the camera alone has to end the recording, in the camera
  // view and in the tool bar alike.
  vx::testing::UnplugVirtualCamera();
  ASSERT_TRUE(WaitUntil([&] { return !host.camera.HasDevice(); }));
  EXPECT_FALSE(host.camera.IsRecording());
  EXPECT_FALSE(host.toolbar.IsRecording());
  EXPECT_EQ(host.uiMode, uimode::kCapture);
  ASSERT_EQ(boxes.size(), 1u);  // the success box: the file was finished
  // Plugged in again so that the removal does not carry over to later tests, and to see that the
  // view finds the device by itself.
  vx::testing::PlugVirtualCamera();
  ASSERT_TRUE(WaitUntil([&] { return host.camera.HasDevice(); }));
}

TEST_F(CaptureControls, WithoutACameraTheViewSaysSoAndTheCaptureButtonsAreOff) {
  Open();
  CDlg_ScanOperator& bar = host.toolbar;
  const std::vector<const QWidget*> needCamera = bar.CameraButtons();
  ASSERT_EQ(needCamera.size(), 6u);
  // Counts afresh at each call, so the same check serves before the removal, during it and after
  // the return.
  auto enabled = [&] {
    int n = 0;
    for (const QWidget* w : needCamera) n += w->isEnabled() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(enabled(), static_cast<int>(needCamera.size()));
  vx::testing::UnplugVirtualCamera();
  ASSERT_TRUE(WaitUntil([&] { return !host.camera.HasDevice(); }));
  EXPECT_EQ(enabled(), 0);
  EXPECT_TRUE(bar.ExitButton().isEnabled()) << "the way back to browsing stays";
  EXPECT_EQ(host.camera.PlaceholderText(), host.data.UiTexts()[UiTextId::MessageBox_CameraDetect]);
  // Two empty texts would pass the comparison above, so the text is also required to say
  // something.
  EXPECT_FALSE(host.camera.PlaceholderText().empty());
  // The last picture gives way to the placeholder.
  const QImage shown = host.camera.grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(capture::kLiveBackground));
  vx::testing::PlugVirtualCamera();
  ASSERT_TRUE(WaitUntil([&] { return host.camera.HasDevice() && host.camera.FramesShown() > 0; }));
  EXPECT_EQ(enabled(), static_cast<int>(needCamera.size()));
  EXPECT_EQ(host.camera.PlaceholderText(), u"Realtime video");
}

// Each press of the merge button takes one capture. The first leaves the count at 1 and the tool
// bar hidden; the second hands both files over, sets the count back to 0 and shows the tool bar
// again.
TEST_F(CaptureControls, MergeTakesTwoCapturesAndAFailedSaveBlocksNothing) {
  Open();
  const std::u16string dir = CDlg_ScanOperator::WorkFolder();
  // The work folder lies under the overridden program folder, so the captures land in the test's
  // temporary folder.
  EXPECT_EQ(fs::path(dir.begin(), dir.end()), fs::path(program.path()) / "~Temp/");
  host.settings.OnImageMerge();
  EXPECT_FALSE(host.toolbar.isVisible());
  // The count alone is not enough: the second press should come when no capture is running any
  // more.
  ASSERT_TRUE(WaitUntil([&] { return host.mergeCount == 1 && !host.camera.IsCaptureInProgress(); }));
  EXPECT_TRUE(host.merged.empty());
  host.settings.OnImageMerge();
  ASSERT_TRUE(WaitUntil([&] { return !host.merged.empty() && !host.camera.IsCaptureInProgress(); }));
  EXPECT_EQ(host.mergeCount, 0);
  EXPECT_TRUE(host.mergeFilesExisted);
  EXPECT_EQ(host.deskewed, (std::vector<std::u16string>{dir + u"Left_ImageMerge.jpg", dir + u"Right_ImgeMerge.jpg"}));
  EXPECT_FALSE(fs::exists(fs::path(program.path()) / "~Temp/Left_ImageMerge.jpg"));
  EXPECT_FALSE(fs::exists(fs::path(program.path()) / "~Temp/Right_ImgeMerge.jpg"));
  EXPECT_TRUE(host.toolbar.isVisible());

  // A save that fails (a folder where the file goes) leaves the count and
  // frees the capture road.
  fs::create_directories(fs::path(program.path()) / "~Temp/Left_ImageMerge.jpg/x");
  host.toolbar.CaptureToTarget(5);
  // The capture may not have begun yet, and then the wait below would succeed at once; this gives
  // it time to run and fail.
  Pump(300);
  ASSERT_TRUE(WaitUntil([&] { return !host.camera.IsCaptureInProgress(); }));
  EXPECT_EQ(host.mergeCount, 0);
  host.toolbar.OnBnClickedCapture();
  // The merge captures went to the tool bar, so this ordinary one is the first message the page
  // list gets.
  ASSERT_TRUE(WaitUntil([&] { return host.pages.messages.size() == 1; }));
}

TEST_F(CaptureControls, SecondScreenStaysUnmappedWithOneMonitor) {
  Open();
  // The window object exists even with a single monitor; it is only kept off the screen.
  ASSERT_NE(host.camera.SecondScreen(), nullptr);
  EXPECT_FALSE(host.camera.SecondScreen()->isVisible());
  EXPECT_FALSE(host.camera.SecondScreen()->IsMirrored());  // model 0 is never mirrored
}

}  // namespace

namespace {

// Pictures of the capture view and of a model-1 camera's mirror on the
// second screen, for a person to look at: written when CAPTURE_SHOTS names
// a folder (run under an X server with two Xinerama screens).
TEST(CaptureScreenshots, CaptureViewAndSecondScreenMirror) {
  const QByteArray shots = qgetenv("CAPTURE_SHOTS");
  if (shots.isEmpty()) GTEST_SKIP() << "CAPTURE_SHOTS not set";
  testsupport::TempDir frames, config, program;
  // The real program folder's skins and texts, with a model table that
  // makes the virtual camera a model-1 camera.
  for (const char* folder : {"resource", "Resource"})
    fs::copy(fs::path(VELLOX_PROGRAM_DIR) / folder, fs::path(program.path()) / folder, fs::copy_options::recursive);
  {
    // The stream lives in a block of its own, so the table is written out and closed before the
    // host is created and can read it.
    std::ofstream xml(program / "CameraModels.xml");
    xml << "<?xml version=\"1.0\"?><CameraModels><CameraModelTable>"
           "<Camera vid=\"0000\" pid=\"0000\" model=\"1\"/></CameraModelTable></CameraModels>";
  }
  cv::Mat page(960, 1280, CV_8UC3, cv::Scalar(50, 45, 40));
  cv::rectangle(page, cv::Rect(260, 80, 760, 800), cv::Scalar(236, 238, 240), cv::FILLED);
  // Lines stand 48 pixels apart from 160 to 784, fourteen in all, which keeps them on the sheet
  // that ends at 880.
  for (int y = 160; y < 820; y += 48)
    cv::putText(page, "The quick brown fox jumps over", {300, y}, cv::FONT_HERSHEY_SIMPLEX, 1.3, cv::Scalar(40, 40, 40), 2);
  ShowOnCamera(frames, page, 30);
  win::OverrideProgramFolder(program.path());
  {
    // Same order as in the fixture: the host goes before the parent, and both go before the
    // program folder override is withdrawn below.
    QWidget parent;
    FakeMain host(program / "Config.xml");
    host.data.Settings().ShowFlag = u"1";
    CreatePanels(host, parent,
                 {{1000, 700}, {0, 0, 780, 560}, {780, 0, 220, 700}, {0, 600, 780, 100}, {}, {0, 560, 780, 40}});
    parent.show();
    host.camera.show();
    host.settings.show();
    host.scale.show();
    host.toolbar.show();
    ASSERT_TRUE(WaitUntil([&] { return host.camera.FramesShown() >= 5; }));
    // Shows that the model table written above was found and matched; without model 1 the wait for
    // the mirror would run into its time limit.
    EXPECT_EQ(host.camera.GetCameraModel(), 1);
    Pump(500);
    const std::string dir = shots.toStdString();
    EXPECT_TRUE(parent.grab().save(QString::fromStdString(dir + "/capture_view.png")));
    CDlg_CameraForSecScreen* second = host.camera.SecondScreen();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return second->IsMirrored(); }));
    Pump(300);
    EXPECT_TRUE(second->isVisible());
    // It covers the second screen (Xvfb puts every Xinerama head at 0,0).
  const QList<QScreen*> screens = QGuiApplication::screens();
  // Ends the test on a single screen, where screens[1] would not exist.
  ASSERT_GE(screens.size(), 2);
  EXPECT_EQ(second->geometry(), screens[1]->geometry());
    EXPECT_TRUE(second->grab().save(QString::fromStdString(dir + "/second_screen.png")));
  }
  win::OverrideProgramFolder({});
}

}  // namespace
