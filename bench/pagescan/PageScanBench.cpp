// Run: build/bench/pagescan/pagescan_bench
// One 16 MP frame through the automatic page scan: the snapshot copy the
// frame pipeline makes of the frame bitmap, and the page-turn check on it.
// Beside it, the least a page-turn watcher can do per frame: an absolute
// difference to the previous frame and its mean. Both must stay well inside
// the worker's 50 ms polling step.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "capture/core/Snapshot.h"
#include "pageview/passes/PageViewPasses.h"

namespace {

constexpr int kWidth = 4608, kHeight = 3456;  // 16 MP

// Two camera frames of a page: text lines, shifted between them as by a
// slight movement, with a little noise.
const std::vector<cv::Mat>& Frames() {
  static const std::vector<cv::Mat> frames = [] {
    std::vector<cv::Mat> out;
    for (int shift = 0; shift < 2; ++shift) {
      cv::Mat page(kHeight, kWidth, CV_8UC3, cv::Scalar(40, 45, 50));
      cv::rectangle(page, cv::Rect(400 + shift * 30, 200, 3800, 3000), cv::Scalar(230, 232, 235), cv::FILLED);
      for (int y = 400; y < 3100; y += 110)
        cv::putText(page, "The quick brown fox jumps over the lazy dog", {600 + shift * 30, y},
                    cv::FONT_HERSHEY_SIMPLEX, 2.4, cv::Scalar(50, 50, 50), 5);
      cv::Mat noise(page.size(), CV_8UC3);
      cv::randu(noise, 0, 6);
      page += noise;
      out.push_back(page);
    }
    return out;
  }();
  return frames;
}

// The snapshot copy of a frame bitmap (24-bit rows as they lie), then the
// page-turn check, alternating between the two frames.
void BM_SnapshotAndPageTurnCheck(benchmark::State& state) {
  const auto& frames = Frames();
  BYTE turning = 0;
  float value = 0;
  PageView_AutoPage(nullptr, &turning, &value, 1);
  size_t i = 0;
  for (auto _ : state) {
    const cv::Mat& f = frames[i++ % frames.size()];
    cv::Mat snapshot = capture::SnapshotFromBits(f.data, f.cols, f.rows, static_cast<int>(f.step), 24);
    turning = 0;
    value = 0;
    benchmark::DoNotOptimize(PageView_AutoPage(&snapshot, &turning, &value, 0));
  }
  PageView_AutoPage(nullptr, &turning, &value, 1);
}
BENCHMARK(BM_SnapshotAndPageTurnCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotCopyOnly(benchmark::State& state) {
  const cv::Mat& f = Frames()[0];
  for (auto _ : state) {
    cv::Mat snapshot = capture::SnapshotFromBits(f.data, f.cols, f.rows, static_cast<int>(f.step), 24);
    benchmark::DoNotOptimize(snapshot.data);
  }
}
BENCHMARK(BM_SnapshotCopyOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: absdiff of consecutive frames and its mean.
void BM_OpenCvFrameDifference(benchmark::State& state) {
  const auto& frames = Frames();
  cv::Mat diff;
  size_t i = 0;
  for (auto _ : state) {
    const cv::Mat& a = frames[i % frames.size()];
    const cv::Mat& b = frames[(i + 1) % frames.size()];
    ++i;
    cv::absdiff(a, b, diff);
    benchmark::DoNotOptimize(cv::mean(diff));
  }
}
BENCHMARK(BM_OpenCvFrameDifference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
