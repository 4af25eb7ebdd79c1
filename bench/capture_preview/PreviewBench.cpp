// One 1920 x 1080 preview frame through the camera panel's per-frame work:
// the runtime's bitmap of the frame, the picture shown at the panel's size,
// and the document outline (the detection runs on the panel's worker, so
// it is timed apart as well). Beside the bare OpenCV read-and-convert of
// the same frames: a copy out of the capture buffer and a BGR-to-RGB
// conversion, the least any preview does per frame; and beside a plain
// OpenCV page detection at the outline's working size. Ratios are of CPU
// time (all threads), printed at the end.
#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/PeerTable.h"
#include "DeskFixtures.h"
#include "capture/LiveFrame.h"
#include "capture/core/DocumentOutline.h"
#include "capture/core/LiveLayout.h"
#include "capture/core/Snapshot.h"
#include "vx/vx.h"

namespace {

constexpr int kFrames = 4;
const QSize kClient(1280, 800);

const std::vector<cv::Mat>& Frames() {
  static const std::vector<cv::Mat> frames = [] {
    std::vector<cv::Mat> out;
    for (int i = 0; i < kFrames; ++i) {
      cv::Mat f = deskfix::Desk({1920, 1080}, 3, 1 + i);
      deskfix::DrawSheet(f, {{900.0f + 40 * i, 540.0f}, {700, 900}, float(-6 + 4 * i)});
      out.push_back(f);
    }
    return out;
  }();
  return frames;
}

// The frames as runtime images, as the frame callback receives them.
const std::vector<int>& FrameImages() {
  static const std::vector<int> images = [] {
    std::vector<int> out;
    const std::string dir = bench::Folder() / "frames";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kFrames; ++i) {
      const std::string path = dir + "/frame" + std::to_string(i) + ".png";
      cv::imwrite(path, Frames()[i]);
      out.push_back(vxLoadImage(path.c_str(), 0));
    }
    return out;
  }();
  return images;
}

RECT Display() {
  return capture::LayoutImage(RECT{0, 0, kClient.width(), kClient.height()}, 1920, 1080, 1.0, RECT{});
}

void PreviewFrame(benchmark::State& state, bool outline) {
  const RECT display = Display();
  QImage shown;  // the panel's frame buffer, kept from frame to frame
  const std::vector<int>& images = FrameImages();  // made before the timing
  size_t i = 0;
  for (auto _ : state) {
    const int image = images[i++ % kFrames];
    const QImage frame = capture::ImageFromDib(vxCreateDIB(image));
    capture::ComposeFrame(frame, kClient, display, shown);
    benchmark::DoNotOptimize(shown.constBits());
    if (outline) {
      // As the panel's outline worker: the frame read where it lies.
      const cv::Mat pixels = capture::PixelsInPlace(frame.constBits(), frame.width(), frame.height(),
                                                    static_cast<int>(frame.bytesPerLine()), 24);
      auto outlines = capture::DetectDocumentOutlines(pixels, false, true);
      benchmark::DoNotOptimize(outlines.data());
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PreviewFrameWithOutline(benchmark::State& state) { PreviewFrame(state, true); }
void BM_PreviewFrameShownOnly(benchmark::State& state) { PreviewFrame(state, false); }

void BM_OutlineDetectionOnly(benchmark::State& state) {
  const std::vector<cv::Mat>& frames = Frames();
  size_t i = 0;
  for (auto _ : state) {
    auto outlines = capture::DetectDocumentOutlines(frames[i++ % kFrames], false, true);
    benchmark::DoNotOptimize(outlines.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OpenCvReadAndConvert(benchmark::State& state) {
  size_t i = 0;
  cv::Mat rgb;
  for (auto _ : state) {
    const cv::Mat read = Frames()[i++ % kFrames].clone();
    cv::cvtColor(read, rgb, cv::COLOR_BGR2RGB);
    benchmark::DoNotOptimize(rgb.data);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same frames reduced to the outline's working size (960 x 540), grey,
// Otsu's threshold, the largest outer contour and its rotated rectangle.
// OpenCV runs its resize and conversions on its thread pool: measured as the
// process's CPU time, and on one thread (argument 1) for the same work.
void BM_OpenCvPageDetection(benchmark::State& state) {
  const int threads = cv::getNumThreads();
  if (state.range(0) == 1) cv::setNumThreads(1);
  size_t i = 0;
  cv::Mat small, grey, bin;
  std::vector<std::vector<cv::Point>> contours;
  for (auto _ : state) {
    cv::resize(Frames()[i++ % kFrames], small, cv::Size(960, 540), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bin, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::findContours(bin, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    double best = 0;
    cv::RotatedRect page;
    for (const auto& c : contours)
      if (const double a = cv::contourArea(c); a > best) {
        best = a;
        page = cv::minAreaRect(c);
      }
    benchmark::DoNotOptimize(page);
  }
  cv::setNumThreads(threads);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_PreviewFrameWithOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFrameShownOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineDetectionOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenCvReadAndConvert)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenCvPageDetection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::PeerTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  using T = bench::PeerTable;
  table.Compare("BM_OutlineDetectionOnly", "BM_OpenCvReadAndConvert", T::kCpuTime,
                "the peer copies the 1920 x 1080 frame and swaps its red and blue; the outline reduces it to "
                "960 x 540 grey and finds the page there (contrast boost, search box, Otsu level, seeded "
                "region, corners, rectangle fit)",
                1.0);
  const char* pageWork =
      "both reduce to 960 x 540 grey; the peer takes Otsu's threshold and the largest outer contour's "
      "rotated rectangle, the outline adds the contrast boost, the search box and the seeded region "
      "and keeps the page's own corners";
  table.Compare("BM_OutlineDetectionOnly", "BM_OpenCvPageDetection/1/process_time", T::kCpuTime,
                (std::string(pageWork) + "; the peer on one thread").c_str());
  table.Compare("BM_OutlineDetectionOnly", "BM_OpenCvPageDetection/0/process_time", T::kCpuTime,
                (std::string(pageWork) + "; the peer on OpenCV's thread pool, the CPU time of all its threads")
                    .c_str());
  table.Compare("BM_PreviewFrameWithOutline", "BM_PreviewFrameShownOnly", T::kCpuTime,
                "the same frame shown, with and without its outline");
  benchmark::Shutdown();
  return 0;
}
