// Ten seconds of the camera panel's recording of the virtual camera
// (2592 x 1944, 25 frames per second) into a 1080P MP4 (quality position 2:
// H.264, veryfast, crf 25, bilinear scaling), beside ffmpeg encoding the
// same page as 250 raw frames from a pipe with the same settings.
// Counters: frames per second, frames lost (250 less the frames in the
// file), CPU seconds: for the panel the whole process while recording
// (cpu_s), the same process over ten seconds of preview alone
// (preview_cpu_s) and their difference, what the recording adds
// (added_cpu_s); for ffmpeg its child process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/BenchFolder.h"
#include "MediaProbe.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/BookTreeHost.h"
#include "roles/CameraHost.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/PageListHost.h"
#include "book/BookPanelActions.h"
#include "book/PagePassActions.h"
#include "book/BookPanels.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"
#include "book/PageSelection.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_CameraSetting.h"
#include "capture/CaptureBoxes.h"
#include "config/AppSettings.h"
#include "config/CAppData.h"
#include "vx/VxTesting.h"
#include "win/messagebox.h"

namespace {

namespace fs = std::filesystem;

// Ten seconds at 25 frames per second make 250 frames, the number that both the frame rates and
// the lost frames are reckoned from.
constexpr int kSeconds = 10, kFps = 25, kFrames = kSeconds * kFps;
const fs::path kDir = bench::Folder().path();

// Adds user and system time, each given as whole seconds plus microseconds: 3 s and 250000 us of
// user time with 1 s and 500000 us of system time give 4.75. With RUSAGE_CHILDREN the kernel
// counts just the children that have ended and been waited for.
double Cpu(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Stands in for the application's event loop, which this program does not start. The sleep of one
// millisecond keeps the waiting itself from burning CPU time that would be charged to the panel.
void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

// A page on a desk, 2592 x 1944, with detail for the encoder.
cv::Mat Page() {
  // OpenCV takes rows before columns, and colours as blue, green, red.
  cv::Mat m(1944, 2592, CV_8UC3, cv::Scalar(40, 45, 50));
  cv::rectangle(m, cv::Rect(600, 200, 1400, 1550), cv::Scalar(235, 235, 232), cv::FILLED);
  // Gives 38 lines (y from 300 to 1632) of 14 words each (x from 700 to 1870), all inside the
  // light sheet.
  for (int y = 300; y < 1650; y += 36)
    for (int x = 700; x < 1900; x += 90) cv::putText(m, "text", {x, y}, cv::FONT_HERSHEY_SIMPLEX, 0.9, {30, 30, 30}, 2);
  return m;
}

// Holds the panels and answers the host interfaces they call: requests for settings, texts, books
// and captures go to data and camera, view requests go to preview, and the rest get an empty
// answer.
class BenchMain : public BookTreeHost,
                  public PageListHost,
                  public CaptureIntakeHost,
                  public CameraHost,
                  public BookPanelActions,
                  public PagePassActions {
 public:
  // The bases are constructed before the members, so tree, list and preview do not exist yet when
  // they are handed over here. A base constructor may keep a reference to them but must not use
  // it.
  explicit BenchMain(const std::string& config) : BookPanelActions(tree, list), PagePassActions(preview) {
    data.Open(config);
    data.Settings().ResolutionIndex = u"0";  // 2592 x 1944
    list.SetSelection(&selection);
    tree.SetSelection(&selection);
    tree.SetHost(this);
    list.SetHosts(*this, *this);
    camera.SetHost(this);
    SetUiTextSource(&AppData());
  }
  // Takes back the pointer to data set in the constructor, which would otherwise outlive the
  // object it points to.
  ~BenchMain() override { SetUiTextSource(nullptr); }
  QWidget* Window() override { return nullptr; }
  CAppData& AppData() { return data; }
  StoreBooks& Store() override { return data; }
  AppSettings& Settings() override { return data.Settings(); }
  const UiTextTable& UiTexts() override { return data.UiTexts(); }
  std::u16string BooksFolder() override { return data.GetOutputDir(); }
  CaptureCamera* CapturingCamera() override { return &camera; }
  QImage TakeCapture(WPARAM token) override { return camera.TakeCapture(token); }
  void EndCapture() override { camera.EndCapture(); }
  int CameraModelNumber() const override { return camera.GetCameraModel(); }
  void SetSecondScreenBusy(bool busy) override { camera.SetSecondScreenBusy(busy); }
  // The rest of the frame: the recording leaves it alone.
  BatchHost* DeskewAnimationHost() override { return nullptr; }
  HWND AutoScanWindow() override { return nullptr; }
  CaptureChoices* CaptureSettings() override { return nullptr; }
  const ScanOptions* ScanChoices() override { return nullptr; }
  CaptureTools* CaptureToolbar() override { return nullptr; }
  void FollowCameraZoom(double) override {}
  void ShowCameraModelControls(bool, bool) override {}
  HWND CaptureReceiver(int) override { return nullptr; }
  HWND MessageWindow() override { return nullptr; }
  bool HasCheckedPages() override { return false; }
  bool IsPreviewMode() const override { return false; }
  bool ImageMergeFlag() const override { return false; }
  // Answers -1 without running the job.
  int RunBusyJob(const BusyJob&) override { return -1; }
  int GetUiMode() const override { return 0; }
  int MergeStep() const override { return 0; }
  void LayoutPageListPanel() override {}
  void LayoutPreviewPanel() override {}
  void SetSwitchButtonImages(bool) override {}
  void SetTreeWidth(int) override {}
  void FrameFirstPage() override { bookpanels::FrameFirstPage(preview); }
  void ConfirmSaveViews() override { bookpanels::ConfirmSaveViews(preview); }
  void EmptyViews(bool single, bool left, bool right) override {
    bookpanels::EmptyViews(preview, single, left, right);
  }
  void ClearViewFrames() override { bookpanels::ClearViewFrames(preview); }
  void SetCameraButtonBusy(bool) override {}
  void LayoutAutoScanPanel() override {}
  void ShowAutoScanPanel() override {}
  void LayoutCameraScale() override {}
  void SetUiMode(int) override {}
  void WriteLog(const std::u16string&) override {}
  void OnCameraSwitch(int) override {}
  void OnShowAttention() override {}
  void HighlightColorMode(int) override {}
  void SetToolbarState(int) override {}
  void ShowCapturePanels(bool) override {}
  void ShowEditButtons(bool) override {}
  void ShowScanButtons(bool) override {}
  void ShowSideButtons(bool) override {}
  void UpdateCorrectionButton(int) override {}
  void AddToolTip(QWidget*, const std::u16string&) override {}
  void CloseSidePanels() override {}
  void ShowExportSettings() override {}
  void ShowImportSettings() override {}
  void ShowPagePreview() override {}
  void UpdateToolTipText(QWidget*, const std::u16string&) override {}

  // Members are destroyed in reverse order, so the data and the selection outlive the panels that
  // were given them. Keep them declared first.
  CAppData data;
  book::PageSelection selection;
  CDlg_tree tree;
  CDlg_FileList list;
  CDlg_ImgPreview preview;
  CDlg_Camera camera;
};

// Measures the preview alone once, then records in each iteration. Both spans use the same Pump
// time, so their CPU seconds can be subtracted.
void BM_CameraPanelRecording(benchmark::State& state) {
  fs::create_directories(kDir / "frames");
  cv::imwrite((kDir / "frames/1.png").string(), Page());
  vx::testing::SetVirtualCamera((kDir / "frames").string(), 1000000, kFps);
  QWidget parent;  // destroyed after the panel it holds
  BenchMain main((kDir / "Config.xml").string());
  AppSettings& s = main.data.Settings();
  s.Size = u"1080P";
  s.FrameRate = u"25";
  s.CompressionRatio = u"2";
  parent.resize(1280, 960);
  main.camera.Create(&parent);
  main.camera.setGeometry(0, 0, 1280, 960);
  parent.show();
  main.camera.show();
  QElapsedTimer wait;
  // Ends at five frames shown or after ten seconds. Running out of time is no error in itself; the
  // size test below decides whether the run goes on.
  wait.start();
  while (main.camera.FramesShown() < 5 && wait.elapsed() < 10000) Pump(10);
  if (main.camera.ImageSize() != QSize(2592, 1944)) {
    state.SkipWithError("the virtual camera did not deliver 2592 x 1944");
    return;
  }
  // The preview alone for as long, so that what the recording adds shows.
  const double idle0 = Cpu(RUSAGE_SELF);
  Pump(kSeconds * 1000);
  const double previewCpu = Cpu(RUSAGE_SELF) - idle0;
  // Lives outside the loop because the counter is set after it; with several iterations the last
  // one's loss is reported.
  int lost = 0;
  for (auto _ : state) {
    const fs::path file = kDir / "panel.mp4";
    // Without this a file left by an earlier run could be taken for the new recording. A missing
    // file is no error here.
    fs::remove(file);
    s.SavePath = file.u16string();
    const double cpu0 = Cpu(RUSAGE_SELF);
    if (!main.camera.StartRecording()) {
      state.SkipWithError("the recording did not start");
      return;
    }
    Pump(kSeconds * 1000);
    main.camera.StopRecording();
    // Read after StopRecording, so the work done inside that call is charged to the recording too.
    state.counters["cpu_s"] = Cpu(RUSAGE_SELF) - cpu0;
    state.counters["preview_cpu_s"] = previewCpu;
    state.counters["added_cpu_s"] = Cpu(RUSAGE_SELF) - cpu0 - previewCpu;
    // The file is probed once recording has stopped. Without a video stream the frame count is 0,
    // and all 250 frames count as lost.
    const mediaprobe::Media m = mediaprobe::Probe(main.camera.RecordingPath());
    const int frames = m.video() ? m.video()->frames : 0;
    // A file with 247 frames gives 3 lost; one with 252 gives 0 and not -2.
    lost = std::max(0, kFrames - frames);
    state.counters["frames"] = frames;
    state.counters["width"] = m.video() ? m.video()->width : 0;
  }
  // Divides the nominal 250 frames by the elapsed time, not the frames found in the file. As each
  // recording is pumped for ten seconds, the figure cannot pass 25: it drops with slow starting,
  // stopping and probing, while lost frames show in their own counter.
  state.counters["fps"] = benchmark::Counter(kFrames * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["lost"] = lost;
}
// One iteration already takes ten seconds of recording, so the library is not left to choose a
// number of repeats.
BENCHMARK(BM_CameraPanelRecording)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegPipe(benchmark::State& state) {
  const cv::Mat page = Page();
  for (auto _ : state) {
    const double cpu0 = Cpu(RUSAGE_CHILDREN);
    const std::string cmd =
        "ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 2592x1944 -r 25 -i - "
        "-vf scale=1920:1080:flags=bilinear -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 25 -g 50 '" +
        (kDir / "ffmpeg.mp4").string() + "'";
    FILE* pipe = popen(cmd.c_str(), "w");
    if (!pipe) {
      state.SkipWithError("no ffmpeg");
      return;
    }
    // Each frame is 2592 x 1944 x 3 = 15116544 bytes without row padding, which must agree with
    // the size and bgr24 in the command. fwrite blocks while the pipe is full, so ffmpeg sets the
    // pace.
    for (int i = 0; i < kFrames; ++i) fwrite(page.data, 1, page.total() * page.elemSize(), pipe);
    // Closes ffmpeg's input, which ends the stream, and waits for the process to exit. Its CPU
    // time enters RUSAGE_CHILDREN through that wait, so the counter must be read afterwards.
    pclose(pipe);
    state.counters["cpu_s"] = Cpu(RUSAGE_CHILDREN) - cpu0;
  }
  state.counters["fps"] = benchmark::Counter(kFrames * state.iterations(), benchmark::Counter::kIsRate);
}
// Real time matters here because the encoding runs in another process, whose work this process's
// CPU time does not show.
BENCHMARK(BM_FfmpegPipe)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The environment is set before QApplication is constructed, as Qt picks its platform plugin
// there. A platform chosen by the user is kept; otherwise no display is needed.
int main(int argc, char** argv) {
  setenv("VX_CAMERA", "test", 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The recording's closing box ("open the file?") is answered No.
  capture::SetCaptureBoxHook([](const capture::CaptureBox&) { return IDCANCEL; });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
