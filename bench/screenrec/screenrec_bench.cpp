// Screen recording beside ffmpeg's x11grab: 10 s of an 800 x 600 rectangle
// at 20 frames per second into an mp4 (H.264, veryfast, crf 22, no sound).
// Counters: CPU seconds (all threads; ffmpeg's as a child process) and the
// frames lost (slots filled by repeating the last picture; for ffmpeg its
// duplicated plus dropped frames). Needs an X11 display.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "bench/BenchFolder.h"
#include "snapgrab/SnapgrabStats.h"
#include "snapgrab/snapgrab.h"

namespace {

constexpr int kSeconds = 10, kFps = 20, kW = 800, kH = 600, kLeft = 560, kTop = 300;

double Cpu(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

void BM_Snapgrab(benchmark::State& state) {
  const std::string path = bench::Folder() / "snapgrab.mp4";
  for (auto _ : state) {
    snapgrab_Init();
    const int h = snapgrab_CreateSnapgrab();
    SnapgrabParams p{};
    std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
    p.audioDevice = -1;
    p.frameRate = kFps;
    p.left = kLeft;
    p.top = kTop;
    p.width = kW;
    p.height = kH;
    p.quality = 3;  // crf 22
    const double cpu0 = Cpu(RUSAGE_SELF);
    if (snapgrab_PreCap(h, &p) != 0 || snapgrab_Start(h) != 0) {
      state.SkipWithError("cannot record the screen (no X11 display?)");
      snapgrab_DestroySnapgrab(h);
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    snapgrab_Stop(h);
    state.counters["cpu_s"] = Cpu(RUSAGE_SELF) - cpu0;
    snapgrab::Stats stats;
    snapgrab::SessionStats(h, stats);
    state.counters["frames"] = static_cast<double>(stats.recorder.encoded);
    state.counters["lost"] = static_cast<double>(stats.recorder.repeated + stats.recorder.dropped);
    snapgrab_DestroySnapgrab(h);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_Snapgrab)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The last value of `key` in ffmpeg's progress file.
double LastValue(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  double v = 0;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) v = std::atof(line.c_str() + key.size() + 1);
  return v;
}

void BM_FfmpegX11Grab(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  const std::string progress = bench::Folder() / "progress.txt";
  const std::string out = bench::Folder() / "ffmpeg.mp4";
  for (auto _ : state) {
    const std::string cmd = "ffmpeg -v error -y -progress " + progress + " -f x11grab -framerate " +
                            std::to_string(kFps) + " -video_size " + std::to_string(kW) + "x" +
                            std::to_string(kH) + " -i " + display + "+" + std::to_string(kLeft) + "," +
                            std::to_string(kTop) + " -t " + std::to_string(kSeconds) +
                            " -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 22 " + out;
    const double cpu0 = Cpu(RUSAGE_CHILDREN);
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    state.counters["cpu_s"] = Cpu(RUSAGE_CHILDREN) - cpu0;
    state.counters["frames"] = LastValue(progress, "frame");
    state.counters["lost"] = LastValue(progress, "dup_frames") + LastValue(progress, "drop_frames");
  }
  std::remove(out.c_str());
  std::remove(progress.c_str());
}
BENCHMARK(BM_FfmpegX11Grab)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
