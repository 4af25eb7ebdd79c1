// The encoder layer beside the ffmpeg command line: 600 test-pattern frames
// of 1600 x 1200 scaled into a 1024 x 768 mp4 (H.264, veryfast, crf 25,
// bilinear scaling) at full speed. Counters: frames per second and CPU
// seconds (all threads; ffmpeg's as a child process).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "encoder/Recorder.h"

namespace {

// Feeds the same cycle of eight generated frames to the in-process Recorder and to an ffmpeg child
// process. Both benchmarks build the frames before timing starts; the recorder gets a timestamp
// with each frame, while the pipe gets bare pixels and takes the rate from its command line. The
// encoding settings of the two sides are written separately, so a change to one needs the same
// change in the other.
constexpr int kW = 1600, kH = 1200, kFrames = 600, kFps = 30;

std::vector<std::vector<uint8_t>> Pattern() {
  std::vector<std::vector<uint8_t>> frames(8, std::vector<uint8_t>(size_t{kW} * kH * 3));
  for (size_t f = 0; f < frames.size(); ++f)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* p = &frames[f][(size_t{static_cast<size_t>(y)} * kW + x) * 3];
        // The casts wrap at 256, so the two gradients slide by 8 and 4 levels a frame while the
        // checkerboard stays put: x = 70, y = 10 gives 1 + 0, odd, hence 220.
        p[0] = static_cast<uint8_t>(x + f * 8);
        p[1] = static_cast<uint8_t>(y + f * 4);
        p[2] = static_cast<uint8_t>((x / 64 + y / 64) % 2 ? 220 : 30);
      }
  return frames;
}

// Adds user and system time. RUSAGE_CHILDREN counts only children that have ended and been waited
// for.
double Cpu(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

void BM_EncoderLayer(benchmark::State& state) {
  const auto frames = Pattern();
  for (auto _ : state) {
    const double cpu0 = Cpu(RUSAGE_SELF);
    encoder::RecorderOptions o;
    o.path = bench::Folder() / "layer.mp4";
    o.width = 1024;
    o.height = 768;
    o.fps = kFps;
    std::string err;
    auto r = encoder::Recorder::Open(o, err);
    if (!r) {
      state.SkipWithError(err.c_str());
      return;
    }
    const auto t0 = encoder::Recorder::Clock::now();
    r->Start(t0);
    // Timestamps advance by 33,333,333 ns a frame with no sleeping, so the 600 frames span about
    // 20 s of video however fast they are pushed.
    for (int i = 0; i < kFrames; ++i)
      r->Push({frames[i % frames.size()].data(), kW, kH, kW * 3, encoder::PixelFormat::Bgr24},
              t0 + i * std::chrono::nanoseconds(1000000000 / kFps), true);
    r->Stop(err, t0 + kFrames * std::chrono::nanoseconds(1000000000 / kFps));
    state.counters["cpu_s"] = Cpu(RUSAGE_SELF) - cpu0;
  }
  state.counters["fps"] = benchmark::Counter(kFrames * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncoderLayer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegPipe(benchmark::State& state) {
  const auto frames = Pattern();
  for (auto _ : state) {
    const double cpu0 = Cpu(RUSAGE_CHILDREN);
    // Raw video has no header: size, pixel format and rate here must agree with kW, kH, kFps and
    // the three bytes per pixel of the pattern.
    FILE* pipe = popen(
        ("ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 1600x1200 -r 30 -i - "
        "-vf scale=1024:768:flags=bilinear -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 25 "
        "'" + bench::Folder() / "ffmpeg.mp4" + "'").c_str(),
        "w");
    if (!pipe) {
      state.SkipWithError("no ffmpeg");
      return;
    }
    for (int i = 0; i < kFrames; ++i) fwrite(frames[i % frames.size()].data(), 1, frames[0].size(), pipe);
    // Waits for ffmpeg to end, which keeps the last of the encoding inside the timing and makes
    // its CPU time visible to RUSAGE_CHILDREN.
    pclose(pipe);
    state.counters["cpu_s"] = Cpu(RUSAGE_CHILDREN) - cpu0;
  }
  state.counters["fps"] = benchmark::Counter(kFrames * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegPipe)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
