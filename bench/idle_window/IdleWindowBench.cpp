// The main window in browse mode with nothing to do, the virtual camera
// present (hidden camera panel): CPU time of the whole process over 10 s of
// its event loop. Counter cpu_share: CPU seconds per second (1 = one core);
// it should stay under 0.02.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <ctime>
#include <memory>

#include "app/MainWindow.h"
#include "app/ScanDeskDlg.h"
#include "testsupport/TempDir.h"
#include "win/paths.h"

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_IdleMainWindow(benchmark::State& state) {
  // A private program folder and user folders: no real settings are read
  // or written.
  testsupport::TempDir dir;
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", dir / "config"), data("XDG_DATA_HOME", dir / "data"),
      runtime("XDG_RUNTIME_DIR", dir / "runtime");
  win::MakeDirectories(dir / "runtime");
  win::MakeDirectories(dir / "bin");
  win::OverrideProgramFolder(dir / "bin");
  {
    auto window = std::make_unique<CScanDeskDlg>();
    SetUiTextSource(&window->AppData());
    window->OnInitDialog();
    window->show();
    RunEventLoop(2000);  // start-up, the camera's arrival
    double share = 0;
    for (auto _ : state) {
      const double before = ProcessCpuSeconds();
      RunEventLoop(10000);
      share = (ProcessCpuSeconds() - before) / 10.0;
    }
    state.counters["cpu_share"] = share;
    SetUiTextSource(nullptr);
  }
  win::OverrideProgramFolder({});
}
BENCHMARK(BM_IdleMainWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
