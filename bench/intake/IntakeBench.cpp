// A 16 MP capture (4608 x 3456, a page tilted on the desk) filed by the page
// list in keep-the-picture mode with deskew and automatic flattening on (no
// animation): straightened in memory and encoded once, then the halves, the
// thumbnail and Config.xml. Beside it, the road that saves first and deskews
// the saved file, and one plain libjpeg-turbo encode of the frame (the peer).
//
// The intake and the peer run once more while as many busy threads as the
// machine has cores spin at the same priority (the "under load" rows); the
// summary after the table gives the intake over the peer on both and each
// one's slowdown under the load.
//
// The cut's rows time that one step of the intake alone: turning the page
// straight, cutting it and writing it.
//
// The intake's rows count, per capture: cpu_ms, the CPU of all the intake's
// threads (the process's less the busy threads'); main_cpu_ms, main_wait_ms
// and main_sleeps, the calling thread's CPU, its time runnable but waiting
// for a core, and how often it slept.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bench/BenchFolder.h"
#include "DeskFixtures.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/BookTreeHost.h"
#include "roles/CameraHost.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/PageListHost.h"
#include "roles/PreviewHost.h"
#include "book/BookPanelActions.h"
#include "book/PagePassActions.h"
#include "book/BookPanels.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"
#include "book/PageJpegWriter.h"
#include "book/PageSelection.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_CameraSetting.h"
#include "dialogbase/CDlg_MessageBox.h"
#include "imaging/core/DeskewDetector.h"
#include "config/CAppData.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

constexpr int kQuality = 90;

class BenchWindow : public PreviewHost,
                    public BookTreeHost,
                    public PageListHost,
                    public CaptureIntakeHost,
                    public CameraHost,
                    public BookPanelActions,
                    public PagePassActions {
 public:
  explicit BenchWindow(CAppData& data) : BookPanelActions(tree, list), PagePassActions(preview), data_(data) {
    // Wired as the main dialog wires them: the flatten finds the capture's
    // file through the selection.
    list.SetSelection(&selection);
    preview.ObserveSelection(selection);
    tree.SetSelection(&selection);
    tree.SetHost(this);
    list.SetHosts(*this, *this);
    preview.SetHost(this);
    scan.SetHost(this);
  }
  QWidget* Window() override { return &window; }
  CAppData& AppData() { return data_; }
  StoreBooks& Store() override { return data_; }
  AppSettings& Settings() override { return data_.Settings(); }
  const UiTextTable& UiTexts() override { return data_.UiTexts(); }
  std::u16string BooksFolder() override { return data_.GetOutputDir(); }
  int GetUiMode() const override { return 1; }
  const ScanOptions* ScanChoices() override { return &scan; }
  BatchHost* DeskewAnimationHost() override { return this; }
  // The rest of the frame: the intake leaves it alone.
  HWND AutoScanWindow() override { return nullptr; }
  CaptureCamera* CapturingCamera() override { return nullptr; }
  CaptureChoices* CaptureSettings() override { return nullptr; }
  QImage TakeCapture(WPARAM) override { return {}; }
  void EndCapture() override {}
  void SetSecondScreenBusy(bool) override {}
  QWidget* CameraView() override { return nullptr; }
  RECT CameraPictureRect() const override { return {}; }
  void FollowCameraZoom(double) override {}
  void ShowCameraModelControls(bool, bool) override {}
  DockedTool* SidePanel(SideTool) override { return nullptr; }
  void ApplySaturationToPreview() override {}
  CaptureTools* CaptureToolbar() override { return nullptr; }
  HWND CaptureReceiver(int) override { return nullptr; }
  HWND MessageWindow() override { return nullptr; }
  LogWriter* Log() override { return nullptr; }
  RECT CalcCenterRect() const override { return {}; }
  RECT PageListRect() const override { return {}; }
  bool HasCheckedPages() override { return false; }
  bool IsPreviewMode() const override { return false; }
  bool ImageMergeFlag() const override { return false; }
  bool CommitPreviewEdit(int) override { return false; }
  bool GetCurrentPagePath() const override { return false; }
  int CameraModelNumber() const override { return 0; }
  int RunBusyJob(const BusyJob&) override { return -1; }
  int MergeStep() const override { return 0; }
  void EnterCaptureView() override {}
  void ExitCaptureView() override {}
  void OnCropTool() override {}
  void OnCurveTool() override {}
  void OnPenTool() override {}
  void OnRotateTool() override {}
  void SetSideToolsShown(bool) override {}
  void ShowToolControls(bool) override {}
  void HighlightColorMode(int) override {}
  void SetImageMergeFlag(bool) override {}
  void SetMergeBusy(bool) override {}
  void ShowCaptureControls() override {}
  void WriteLog(const std::u16string&) override {}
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
  bool ReleaseShownHalves() override { return bookpanels::ReleaseShownHalves(preview); }
  void SetCameraButtonBusy(bool) override {}
  void LayoutAutoScanPanel() override {}
  void ShowAutoScanPanel() override {}
  void LayoutCameraScale() override {}
  void SetUiMode(int) override {}
  void OnCameraSwitch(int) override {}
  void OnShowAttention() override {}
  void AddToolTip(QWidget*, const std::u16string&) override {}
  void OnShowSource(int) override {}
  void ShowBatchPanel(bool) override {}
  void UpdateToolTipText(QWidget*, const std::u16string&) override {}
  void SetToolbarState(int) override {}
  void ShowCapturePanels(bool) override {}
  void ShowEditButtons(bool) override {}
  void ShowScanButtons(bool) override {}
  void ShowSideButtons(bool) override {}
  void UpdateCorrectionButton(int) override {}
  void CloseSidePanels() override {}
  void ShowExportSettings() override {}
  void ShowImportSettings() override {}
  void ShowPagePreview() override {}
  void OnNextPage() override {}
  void OnPrevPage() override {}
  void SetAdjustAfterFlatButtonImages() override {}
  void SetHalfFocus(bool) override {}
  void SetManualFlatButtonImages() override {}

  QWidget window;
  book::PageSelection selection;
  CDlg_FileList list;
  CDlg_tree tree;
  CDlg_ImgPreview preview;
  CDlg_CameraSetting scan;

 private:
  CAppData& data_;
};

// Answers every message box the intake opens, so that a failing capture
// ends the run with its message instead of waiting for an operator.
class BoxGuard {
 public:
  BoxGuard() {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = dynamic_cast<CDlg_MessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      if (!message_) message_ = win::Utf16ToUtf8(box->m_strTitle + u": " + box->m_strMessage);
      box->OkButton().click();
    });
    timer_.start();
  }
  // The first box's title and message since the last call; none when no
  // box opened.
  std::optional<std::string> Take() { return std::exchange(message_, std::nullopt); }

 private:
  QTimer timer_;
  std::optional<std::string> message_;
};

struct Setup {
  std::string dir = bench::Folder() / "intake";
  CAppData data;
  std::unique_ptr<BenchWindow> main;
  BookNode* book = nullptr;
  QImage capture;
  cv::Mat frame;
  BoxGuard boxes;

  Setup() {
    std::filesystem::remove_all(dir);
    win::MakeDirectories(dir + "/bin");
    win::MakeDirectories(dir + "/books");
    win::OverrideProgramFolder(dir + "/bin");
    data.Open(dir + "/bin/Config.xml");
    AppSettings& s = data.Settings();
    s.OutputDir = win::Utf8ToUtf16(dir + "/books");
    s.ImageProcessType = u"2";
    s.DeskewCrop = u"1";
    s.ImageQuality = win::Utf8ToUtf16(std::to_string(kQuality));
    data.SetAutoFlat(1);
    BookNode* root = data.CreateNode(u"", kBookNodeRoot, nullptr, u"2024-01-01 10:00:00_000");
    BookNode* cat = data.CreateNode(u"Cat", kBookNodeCategory, root, u"2024-01-01 10:00:00_001");
    book = data.CreateNode(u"Book", kBookNodeBook, cat, u"2024-01-01 10:00:00_002");
    main = std::make_unique<BenchWindow>(data);
    SetUiTextSource(&main->AppData());
    main->list.Create(&main->window);
    main->tree.Create(&main->window);
    main->preview.Create(&main->window);
    for (QTreeWidgetItemIterator it(&main->tree.Tree()); *it; ++it)
      if (CDlg_tree::NodeOf(*it) == book) main->tree.SelectItem(*it);
    main->list.SetBookNode(book);
    main->list.SetDeskewAnimationEnabled(false);
    main->scan.SetPageMode(2);
    main->scan.SetDeskewCrop(true);

    frame = deskfix::Desk({4608, 3456});
    deskfix::DrawSheet(frame, {{2304, 1728}, {2300, 3100}, 4});
    capture = QImage(frame.data, frame.cols, frame.rows, static_cast<qsizetype>(frame.step), QImage::Format_BGR888);
    capture.setDotsPerMeterX(11811);
    capture.setDotsPerMeterY(11811);
  }
  ~Setup() {
    SetUiTextSource(nullptr);
    main.reset();
    std::filesystem::remove_all(dir);
  }
  // Removes what an iteration filed, so every capture meets the same book.
  void Clear() {
    while (!book->pages.IsEmpty()) main->list.RemovePageSilently(book->pages.GetAt(0));
  }
};

Setup* g_setup = nullptr;

double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Busy threads, one a core, at the bench's own priority, while it lives.
class BusyLoad {
 public:
  BusyLoad() {
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        pthread_setname_np(pthread_self(), "busy");  // told apart from the intake's threads in traces
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    s_active = this;
  }
  ~BusyLoad() {
    s_active = nullptr;
    stop_ = true;
  }
  // The CPU the busy threads of the load in force used so far.
  static double CpuMs() {
    double ms = 0;
    if (s_active)
      for (std::jthread& t : s_active->threads_) {
        clockid_t clock;
        if (pthread_getcpuclockid(t.native_handle(), &clock) == 0) ms += ClockMs(clock);
      }
    return ms;
  }

 private:
  static inline BusyLoad* s_active = nullptr;
  std::atomic<bool> stop_{false};
  std::vector<std::jthread> threads_;
};

// The calling thread's time on a core and runnable but waiting for one (ms).
struct SchedTimes {
  double runMs = 0, waitMs = 0;
};
SchedTimes ThreadSchedTimes() {
  SchedTimes t;
  if (FILE* f = std::fopen("/proc/thread-self/schedstat", "re")) {
    unsigned long long run = 0, wait = 0;
    if (std::fscanf(f, "%llu %llu", &run, &wait) == 2) t = {static_cast<double>(run) * 1e-6, static_cast<double>(wait) * 1e-6};
    std::fclose(f);
  }
  return t;
}

long ThreadSleeps() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

void Intake(benchmark::State& state) {
  Setup& s = *g_setup;
  double cpu = 0, mainCpu = 0, mainWait = 0, sleeps = 0;
  // Named while it files, so that traces tell the intake's threads (which
  // take the name when they start) from the set-up and the busy threads.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  pthread_setname_np(pthread_self(), "intake");
  for (auto _ : state) {
    const double process0 = ClockMs(CLOCK_PROCESS_CPUTIME_ID), busy0 = BusyLoad::CpuMs(),
                 thread0 = ClockMs(CLOCK_THREAD_CPUTIME_ID);
    const SchedTimes sched0 = ThreadSchedTimes();
    const long sleeps0 = ThreadSleeps();
    s.main->list.Custom_ScanAppend_ImgBack(s.capture);
    const long sleeps1 = ThreadSleeps();
    const SchedTimes sched1 = ThreadSchedTimes();
    const double thread1 = ClockMs(CLOCK_THREAD_CPUTIME_ID), busy1 = BusyLoad::CpuMs(),
                 process1 = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    cpu += (process1 - process0) - (busy1 - busy0);
    mainCpu += thread1 - thread0;
    mainWait += sched1.waitMs - sched0.waitMs;
    sleeps += static_cast<double>(sleeps1 - sleeps0);
    state.PauseTiming();
    pthread_setname_np(pthread_self(), "paused");
    const std::optional<std::string> box = s.boxes.Take();
    const bool filed = s.book->pages.GetSize() == 1;
    if (filed)
      state.counters["page_width"] =
          static_cast<double>(QImage(QString::fromStdU16String(s.book->pages.GetAt(0)->filePath)).width());
    s.Clear();
    if (box || !filed) {
      state.SkipWithError(box ? ("a box opened: " + *box).c_str() : "nothing filed");
      break;
    }
    pthread_setname_np(pthread_self(), "intake");
    state.ResumeTiming();
  }
  pthread_setname_np(pthread_self(), name);
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["main_cpu_ms"] = benchmark::Counter(mainCpu, benchmark::Counter::kAvgIterations);
  state.counters["main_wait_ms"] = benchmark::Counter(mainWait, benchmark::Counter::kAvgIterations);
  state.counters["main_sleeps"] = benchmark::Counter(sleeps, benchmark::Counter::kAvgIterations);
}

void BM_IntakeKeepPictureDeskewFlatten(benchmark::State& state) { Intake(state); }
BENCHMARK(BM_IntakeKeepPictureDeskewFlatten)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save-then-deskew road: the capture encoded, decoded and encoded again.
void BM_SaveThenDeskewFile(benchmark::State& state) {
  Setup& s = *g_setup;
  const std::u16string path = win::Utf8ToUtf16(s.dir + "/books/page.jpg");
  for (auto _ : state) {
    s.main->list.SaveImageEx(s.capture, path);
    s.main->list.DeskewAndCrop(path);
  }
}
BENCHMARK(BM_SaveThenDeskewFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The step of the intake that turns the page straight, cuts it and writes
// it as a JPEG, alone: its CPU over all threads and the calling thread's.
void StraightCut(benchmark::State& state) {
  const cv::Mat& f = g_setup->frame;
  const scandesk::imaging::DeskewDetector detector;
  float angle = 0;
  cv::Point corners[4];
  int box[4] = {0, 0, 0, 0};
  if (detector.auto_rotate(f, &angle, corners, box, 0) != 0 || box[2] <= box[0] || box[3] <= box[1]) {
    state.SkipWithError("no page found");
    return;
  }
  const std::string path = g_setup->dir + "/cut.jpg";
  double cpu = 0, mainCpu = 0;
  for (auto _ : state) {
    const double process0 = ClockMs(CLOCK_PROCESS_CPUTIME_ID), busy0 = BusyLoad::CpuMs(),
                 thread0 = ClockMs(CLOCK_THREAD_CPUTIME_ID);
    cv::Mat cut(box[3] - box[1], box[2] - box[0], f.type());
    const pagefiles::CutWrite r =
        pagefiles::WriteStraightCutJpeg(detector, f, angle, box, cut, path, kQuality, 300, 300);
    const double thread1 = ClockMs(CLOCK_THREAD_CPUTIME_ID), busy1 = BusyLoad::CpuMs(),
                 process1 = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    cpu += (process1 - process0) - (busy1 - busy0);
    mainCpu += thread1 - thread0;
    if (r != pagefiles::CutWrite::kWritten) {
      state.SkipWithError("the cut was not written");
      break;
    }
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["main_cpu_ms"] = benchmark::Counter(mainCpu, benchmark::Counter::kAvgIterations);
}

void BM_StraightCutJpeg(benchmark::State& state) { StraightCut(state); }
BENCHMARK(BM_StraightCutJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void Encode(benchmark::State& state) {
  const cv::Mat& f = g_setup->frame;
  for (auto _ : state) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(f.cols);
    c.image_height = static_cast<JDIMENSION>(f.rows);
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(f.ptr(static_cast<int>(c.next_scanline)));
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    benchmark::DoNotOptimize(size);
    std::free(out);
  }
}

void BM_OneJpegEncode(benchmark::State& state) { Encode(state); }
BENCHMARK(BM_OneJpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IntakeKeepPictureDeskewFlatten_UnderLoad(benchmark::State& state) {
  const BusyLoad load;
  Intake(state);
}
BENCHMARK(BM_IntakeKeepPictureDeskewFlatten_UnderLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StraightCutJpeg_UnderLoad(benchmark::State& state) {
  const BusyLoad load;
  StraightCut(state);
}
BENCHMARK(BM_StraightCutJpeg_UnderLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneJpegEncode_UnderLoad(benchmark::State& state) {
  const BusyLoad load;
  Encode(state);
}
BENCHMARK(BM_OneJpegEncode_UnderLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table as usual, and the real time of each row (the median when runs
// repeat) kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool kept = r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : r.repetitions <= 1;
      if (kept) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
  }
  void Summary() const {
    auto at = [this](const char* name) {
      const auto it = times_.find(name);
      return it == times_.end() ? 0.0 : it->second;
    };
    const double intake = at("BM_IntakeKeepPictureDeskewFlatten"), encode = at("BM_OneJpegEncode");
    const double intakeLoaded = at("BM_IntakeKeepPictureDeskewFlatten_UnderLoad"),
                 encodeLoaded = at("BM_OneJpegEncode_UnderLoad");
    std::printf("\nThe intake beside its peer, one libjpeg-turbo encode of the frame (ms):\n");
    if (intake > 0 && encode > 0)
      std::printf("  as the machine is:  intake %.1f, encode %.1f, intake / encode %.2f (goal <= 1.20)\n", intake,
                  encode, intake / encode);
    if (intakeLoaded > 0 && encodeLoaded > 0)
      std::printf("  under load:         intake %.1f, encode %.1f, intake / encode %.2f\n", intakeLoaded,
                  encodeLoaded, intakeLoaded / encodeLoaded);
    if (intake > 0 && encode > 0 && intakeLoaded > 0 && encodeLoaded > 0)
      std::printf("  slowdown under load: intake %.2f x, encode %.2f x (goal: the intake's no larger)\n",
                  intakeLoaded / intake, encodeLoaded / encode);
    std::printf(
        "What differs: the peer encodes the whole 4608 x 3456 frame at quality %d into memory. The intake finds\n"
        "the page, turns and cuts it (about 2306 x 3105), encodes the cut at the same quality and writes it, makes\n"
        "the keep-picture half (a copy in Processed and one in Source) and its thumbnail, and writes Config.xml\n"
        "once; every file is flushed to disk.\n",
        kQuality);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  Setup setup;
  g_setup = &setup;
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summary();
  benchmark::Shutdown();
  g_setup = nullptr;
  return 0;
}
