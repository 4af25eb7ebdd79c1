// Run: xvfb-run -s "-screen 0 1920x1200x24" build/bench/lumicast_preview/lumicast_preview_bench
// Counters: painted frames per second and CPU cores used over 10 s (CPU
// time of the whole process over wall time), with frames fed by a scripted
// camera and by the vx runtime's virtual camera, beside ffmpeg grabbing the
// same area of the screen. The comparisons are printed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/PeerProcess.h"
#include "bench/PeerTable.h"
#include "settings/settingsStore.h"
#include "tests/ScriptedCamera.h"
#include "testsupport/TempDir.h"
#include "view/QVideoView.h"
#include "vx/VxTesting.h"

namespace {

constexpr int kSeconds = 10;
const QSize kFrame(1600, 1200);

double SelfCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return bench::CpuSeconds(u);
}

// Counts the view's paints.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A moving pattern with its top left corner marked, 30 frames a second.
std::vector<QImage> Frames() {
  std::vector<QImage> frames;
  for (int i = 0; i < 30; ++i) {
    QImage f = ScriptedCamera::Pattern(kFrame);
    QPainter(&f).fillRect(i * kFrame.width() / 30, kFrame.height() / 3, 80, kFrame.height() / 3, Qt::blue);
    // As the camera delivers them: blue, green, red.
    frames.push_back(f.convertToFormat(QImage::Format_BGR888));
  }
  return frames;
}

// Paints the view for kSeconds; the camera is already previewing.
void MeasurePaints(benchmark::State& state, QVideoView& view) {
  PaintCounter counter;
  view.installEventFilter(&counter);
  std::atomic<int> frames{0};
  const QMetaObject::Connection delivered =
      QObject::connect(&view, &QVideoView::sgn_frame, [&] { ++frames; });
  const double cpu0 = SelfCpu();
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  const double wall = clock.elapsed() / 1000.0;
  state.counters["painted_fps"] = counter.paints / wall;
  state.counters["cpu_cores"] = (SelfCpu() - cpu0) / wall;
  state.counters["frames_fps"] = frames / wall;
  QObject::disconnect(delivered);
  view.removeEventFilter(&counter);
}

std::unique_ptr<QVideoView> ShownView() {
  // One to one at the top left, the frame as big as it paints.
  settingsStore()->setValue("matrix", QMatrix(1, 0, 0, 1, 0, 0));
  auto view = std::make_unique<QVideoView>();
  view->resize(kFrame);
  view->show();
  QApplication::processEvents();
  return view;
}

void BM_PreviewPaint1600x1200(benchmark::State& state) {
  ScriptedCamera camera;
  const std::vector<QImage> frames = Frames();
  for (auto _ : state) {
    auto view = ShownView();
    camera.Plug(0, {{kFrame}, 6, 1});
    QApplication::processEvents();
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
      auto next = std::chrono::steady_clock::now();
      for (size_t i = 0; !stop; ++i) {
        camera.Deliver(0, frames[i % frames.size()]);
        next += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(next);
      }
    });
    MeasurePaints(state, *view);
    stop = true;
    feeder.join();
    view.reset();
  }
}
BENCHMARK(BM_PreviewPaint1600x1200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Measures a view previewing the vx runtime's virtual camera, after
// `warmMs` in which the camera's first passes through its folder decode
// each image once (those frames come late, so a pass skips some images).
void MeasureVirtualCamera(benchmark::State& state, std::unique_ptr<QVideoView> (*makeView)(), int warmMs) {
  for (auto _ : state) {
    auto view = makeView();
    QElapsedTimer wait;
    wait.start();
    while ((view->currentDevice() == 0 || view->currentFrame().isNull()) && wait.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (view->frameSize() != kFrame || view->currentFrame().isNull()) {
      state.SkipWithError("the virtual camera did not preview at 1600 x 1200");
      return;
    }
    QEventLoop warm;
    QTimer::singleShot(warmMs, &warm, &QEventLoop::quit);
    warm.exec();
    MeasurePaints(state, *view);
    view.reset();
  }
}

// The virtual camera plays the same moving pattern, one image a frame, at
// 30 frames per second; it previews at 1600 x 1200.
void BM_VirtualCameraPreviewPaint1600x1200(benchmark::State& state) {
  testsupport::TempDir folder;
  const std::vector<QImage> frames = Frames();
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%02zu.png", i);
    frames[i].save(QString::fromStdString(folder / name));
  }
  vx::testing::SetVirtualCamera(folder.path(), 33, 30);
  MeasureVirtualCamera(state, &ShownView, 4000);
}
BENCHMARK(BM_VirtualCameraPreviewPaint1600x1200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// As the program runs with no camera: the view at the main window's
// smallest size with the stored default transform (the frame drawn at 0.8,
// smoothly), the virtual camera playing the program folder's demo pages,
// four seconds each.
std::unique_ptr<QVideoView> ProgramView() {
  settingsStore()->remove("matrix");
  auto view = std::make_unique<QVideoView>();
  view->resize(1000, 570);
  view->show();
  QApplication::processEvents();
  return view;
}

void BM_VirtualCameraAsTheProgramRuns(benchmark::State& state) {
  vx::testing::SetVirtualCamera(VELLOX_DEMO_PAGES, 4000, 30);
  MeasureVirtualCamera(state, &ProgramView, 1000);
}
BENCHMARK(BM_VirtualCameraAsTheProgramRuns)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Runs ffmpeg for kSeconds and reports its CPU use.
void RunFfmpeg(benchmark::State& state, const std::vector<std::string>& input) {
  for (auto _ : state) {
    std::vector<std::string> args = {"ffmpeg", "-loglevel", "error", "-y"};
    args.insert(args.end(), input.begin(), input.end());
    for (const char* a : {"-t", "10", "-f", "null", "-"}) args.push_back(a);
    const auto start = std::chrono::steady_clock::now();
    double cpu = 0;
    const bool ran = bench::RunPeer(args, cpu);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ran) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    state.counters["cpu_cores"] = cpu / wall;
  }
}

void BM_FfmpegX11Grab1600x1200(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  RunFfmpeg(state, {"-f", "x11grab", "-framerate", "30", "-video_size", "1600x1200", "-i", display});
}
BENCHMARK(BM_FfmpegX11Grab1600x1200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FfmpegV4l2(benchmark::State& state) {
  if (!std::filesystem::exists("/dev/video0")) {
    state.SkipWithError("no camera at /dev/video0");
    return;
  }
  // 1080p is beyond the preview's limit; the camera's 1600 x 1200 where it has one.
  RunFfmpeg(state, {"-f", "v4l2", "-framerate", "30", "-video_size", "1600x1200", "-i", "/dev/video0"});
}
BENCHMARK(BM_FfmpegV4l2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  testsupport::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("VX_CAMERA", "test", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  bench::PeerTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  double fps = 0, cores = 0;
  if (table.Get("BM_VirtualCameraPreviewPaint1600x1200", "painted_fps", fps) &&
      table.Get("BM_VirtualCameraPreviewPaint1600x1200", "cpu_cores", cores))
    std::printf("virtual camera: %.1f painted frames a second at %.3f of a core (goal: 30 at most 0.25)\n", fps,
                cores);
  if (table.Get("BM_VirtualCameraAsTheProgramRuns", "painted_fps", fps) &&
      table.Get("BM_VirtualCameraAsTheProgramRuns", "cpu_cores", cores))
    std::printf("as the program runs: %.1f painted frames a second at %.3f of a core (goal: 30 at most 0.25)\n",
                fps, cores);
  table.Compare("BM_VirtualCameraPreviewPaint1600x1200", "BM_PreviewPaint1600x1200", "cpu_cores",
                "the same frames and paints; the virtual camera also plays them (one copy of its decoded image a "
                "frame) and hands them over as runtime images");
  table.Compare("BM_VirtualCameraPreviewPaint1600x1200", "BM_FfmpegX11Grab1600x1200", "cpu_cores",
                "ffmpeg grabs a 1600 x 1200 area of the screen 30 times a second and throws the frames away; the "
                "view turns each camera frame into a 32-bit picture and paints it");
  benchmark::Shutdown();
  return 0;
}
