// Binarisation and deskew of an A4 page at 300 dpi (2480 x 3508, text lines
// turned by 2 degrees), ocrcore beside Leptonica on the same page. After the
// runs the ratio of each pair is printed; the aim is at most 1.0 for
// binarising and 1.5 for the rest.
//   build/bench/ocrcore_image/ocrcore_image_bench
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <opencv2/core.hpp>

#include "Fixtures.h"
#include "image/Binarize.h"
#include "image/Deskew.h"
#include "layout/CImageBound.h"
#include "win/dynlib.h"

namespace {

// Times matching routines of two libraries on one page that is drawn once and then shared through
// function-local statics. The page exists as 8-bit grey, as packed 1-bit rows, and as Leptonica
// images copied from those two. Each benchmark readies its input outside the timed part. Benchmark
// names are BM_, a task and a library joined by underscores, and the reporter relies on that form
// to pair the times once the runs are over.
constexpr int kWidth = 2480, kHeight = 3508;
constexpr double kDegrees = 2.0;

const cv::Mat& GreyPage() {
  static const cv::Mat page = fixtures::TextPage(kWidth, kHeight, kDegrees);
  return page;
}

const std::vector<uint8_t>& PackedPage() {
  static const std::vector<uint8_t> bits = fixtures::PackBits(GreyPage());
  return bits;
}

// The library object is static, so it is loaded once, on the first call, and outlives the call
// that hands out its symbol.
SkewProc Skew() {
  static win::Library lib(win::LoadLibraryFromFolder(VELLOX_PROGRAM_DIR, "blockcut"));
  return lib.Symbol<SkewProc>("skew");
}

struct PixFree {
  void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixFree>;

PixPtr GreyPix() {
  const cv::Mat& g = GreyPage();
  PixPtr pix(pixCreate(g.cols, g.rows, 8));
  for (int y = 0; y < g.rows; ++y) {
    l_uint32* line = pixGetData(pix.get()) + y * pixGetWpl(pix.get());
    // Leptonica keeps pixels in 32-bit words with the leftmost in the high byte, so on a
    // little-endian machine a plain row copy would reverse the bytes in groups of four. The macro
    // picks the right byte.
    for (int x = 0; x < g.cols; ++x) SET_DATA_BYTE(line, x, g.at<uint8_t>(y, x));
  }
  return pix;
}

PixPtr MonoPix() {
  const std::vector<uint8_t>& bits = PackedPage();
  PixPtr pix(pixCreate(kWidth, kHeight, 1));
  const int rb = (kWidth + 7) / 8;
  for (int y = 0; y < kHeight; ++y) {
    // A Leptonica row is whole 32-bit words: 2480 bits take 78 words, or 312 bytes, against 310 in
    // the packed row. So each row starts at its own word offset, and its last two bytes stay zero.
    l_uint32* line = pixGetData(pix.get()) + y * pixGetWpl(pix.get());
    for (int i = 0; i < rb; ++i) SET_DATA_BYTE(line, i, bits[size_t(y) * rb + i]);
  }
  return pix;
}

void BM_Binarize_Ocrcore(benchmark::State& state) {
  const cv::Mat& g = GreyPage();
  std::vector<uint8_t> out;
  int32_t w, h;
  for (auto _ : state) {
    ocr::BinarizeGrey(g.data, g.cols, g.rows, 0, 0, g.cols - 1, g.rows - 1, &out, &w, &h);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Binarize_Ocrcore)->Unit(benchmark::kMillisecond);

void BM_Binarize_Leptonica(benchmark::State& state) {
  PixPtr grey = GreyPix();
  // Tiles of the same size as ocrcore's (a 20 x 20 grid on this page).
  const int sx = (kWidth + 19) / 20, sy = (kHeight + 19) / 20;
  for (auto _ : state) {
    PIX* d = nullptr;
    // The tile sides round up: 2499 / 20 = 124 and 3527 / 20 = 176 pixels. The two zeros turn
    // smoothing of the thresholds off, and the null skips the threshold map.
    pixOtsuAdaptiveThreshold(grey.get(), sx, sy, 0, 0, 0.1f, nullptr, &d);
    pixDestroy(&d);
  }
}
BENCHMARK(BM_Binarize_Leptonica)->Unit(benchmark::kMillisecond);

void BM_Deskew_Ocrcore(benchmark::State& state) {
  const std::vector<uint8_t>& bits = PackedPage();
  for (auto _ : state) {
    // A fresh page and root for each pass, built with the clock stopped, so that every pass starts
    // from the same turned page.
    state.PauseTiming();
    ocr::OcrPageImage page;
    page.width = kWidth;
    page.height = kHeight;
    page.bitsPerPixel = 1;
    page.bitonal = GlobalAlloc(GHND, bits.size());
    {
      // GlobalAlloc with GHND gives a movable block, so the handle must be locked to get an
      // address. The braces end the lock before DeskewPage receives the page.
      win::GlobalLockGuard lock(page.bitonal);
      std::memcpy(lock.get(), bits.data(), bits.size());
    }
    auto root = std::make_unique<ocr::CImageBound>(RECT{0, 0, kWidth, kHeight});
    state.ResumeTiming();
    benchmark::DoNotOptimize(ocr::DeskewPage(page, root, false, Skew()));
  }
}
BENCHMARK(BM_Deskew_Ocrcore)->Unit(benchmark::kMillisecond);

void BM_SkewOnly_Blockcut(benchmark::State& state) {
  const std::vector<uint8_t>& bits = PackedPage();
  for (auto _ : state) {
    int32_t p, q;
    benchmark::DoNotOptimize(Skew()(bits.data(), nullptr, kWidth, kHeight, 300, &p, &q));
  }
}
BENCHMARK(BM_SkewOnly_Blockcut)->Unit(benchmark::kMillisecond);

// The turn alone, by the slope blockcut measures on this page.
void BM_Turn_Ocrcore(benchmark::State& state) {
  const std::vector<uint8_t>& bits = PackedPage();
  ocr::OcrPageImage page;
  page.width = kWidth;
  page.height = kHeight;
  page.bitsPerPixel = 1;
  page.bitonal = GlobalAlloc(GHND, bits.size());
  {
    win::GlobalLockGuard lock(page.bitonal);
    std::memcpy(lock.get(), bits.data(), bits.size());
  }
  win::GlobalHandle dest(GlobalAlloc(GHND, bits.size()));
  int32_t p = 0, q = 0;
  Skew()(bits.data(), nullptr, kWidth, kHeight, 300, &p, &q);
  // Negating one term flips the sign of the slope that p and q stand for, so the page turns
  // against its skew. The slope is measured once, before the loop.
  for (auto _ : state)
    benchmark::DoNotOptimize(ocr::RotatePageByRatio(page, dest.get(), -p, q, RECT{0, 0, kWidth, kHeight}));
}
BENCHMARK(BM_Turn_Ocrcore)->Unit(benchmark::kMillisecond);

void BM_Turn_Leptonica(benchmark::State& state) {
  PixPtr mono = MonoPix();
  const l_float32 radians = -static_cast<l_float32>(kDegrees) * 3.14159265f / 180.0f;
  for (auto _ : state) {
    PIX* turned = pixRotate(mono.get(), radians, L_ROTATE_SHEAR, L_BRING_IN_WHITE, 0, 0);
    pixDestroy(&turned);
  }
}
BENCHMARK(BM_Turn_Leptonica)->Unit(benchmark::kMillisecond);

void BM_SkewOnly_Leptonica(benchmark::State& state) {
  PixPtr mono = MonoPix();
  for (auto _ : state) {
    l_float32 angle = 0, conf = 0;
    pixFindSkew(mono.get(), &angle, &conf);
    benchmark::DoNotOptimize(angle);
  }
}
BENCHMARK(BM_SkewOnly_Leptonica)->Unit(benchmark::kMillisecond);

void BM_Deskew_Leptonica(benchmark::State& state) {
  PixPtr mono = MonoPix();
  for (auto _ : state) {
    l_float32 angle = 0, conf = 0;
    pixFindSkew(mono.get(), &angle, &conf);
    PIX* turned = pixRotate(mono.get(), -angle * 3.14159265f / 180.0f, L_ROTATE_SHEAR,
                            L_BRING_IN_WHITE, 0, 0);
    pixDestroy(&turned);
  }
}
BENCHMARK(BM_Deskew_Leptonica)->Unit(benchmark::kMillisecond);

// Console output plus the time of each run, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  // With repetitions the single runs are stored first and the median, reported after them,
  // replaces them; mean and deviation are passed over.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One time per benchmark: the median when runs are repeated.
    for (const Run& r : runs)
      if (r.aggregate_name.empty() || r.aggregate_name == "median")
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  void PrintRatios() const {
    for (const char* task : {"Binarize", "Deskew", "Turn", "SkewOnly"}) {
      auto ours = times_.find(std::string("BM_") + task + "_Ocrcore");
      // SkewOnly has no _Ocrcore row; its time is under _Blockcut.
      if (ours == times_.end()) ours = times_.find(std::string("BM_") + task + "_Blockcut");
      const auto theirs = times_.find(std::string("BM_") + task + "_Leptonica");
      // A benchmark filter on the command line can leave out one side of a pair; that task is then
      // skipped, as is a zero time, which cannot divide.
      if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) continue;
      std::printf("%-9s ours / Leptonica = %.2f (aim: at most %.1f)\n", task,
                  ours->second / theirs->second, std::string(task) == "Binarize" ? 1.0 : 1.5);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken its own flags out of argv, so whatever is left was not understood.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
