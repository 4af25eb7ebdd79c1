// Segmentation of an A4 page at 300 dpi: blockcut's segPath (ruled tables,
// Tesseract layout analysis at 150 dpi, joining, reading order) beside
// Tesseract's layout analysis alone on the page as it is (and, for scale, at
// 150 dpi); a summary of medians and their ratio is printed first.
// blockcut's skew beside Leptonica's pixFindSkew, and blockcut's skew on
// vertical text.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <vector>

#include "RealPages.h"
#include "TestPages.h"
#include "engines/blockcut/blockcut.h"

namespace {

const testpages::PackedPage& Page() {
  static const testpages::PackedPage page = testpages::Pack(testpages::MixedA4Page().image);
  return page;
}

const testpages::PackedPage& TurnedPage() {
  static const testpages::PackedPage page =
      testpages::Pack(testpages::Turned(testpages::MixedA4Page().image, 2.5));
  return page;
}

// Vertical columns (1700 x 2200): the sweep refines on columns instead.
const testpages::PackedPage& TurnedVerticalPage() {
  static const testpages::PackedPage page =
      testpages::Pack(testpages::Turned(testpages::VerticalTextPage().image, 2.5));
  return page;
}

Pix* ToPix(const testpages::PackedPage& page) {
  Pix* pix = pixCreate(page.width, page.height, 1);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = 0; y < page.height; ++y)
    std::memcpy(data + size_t(y) * wpl, page.bits.data() + size_t(y) * page.Stride(), page.Stride());
  pixEndianByteSwap(pix);
  pixSetResolution(pix, 300, 300);
  return pix;
}

size_t SegPathBlocks() {
  const auto& page = Page();
  char folder[260] = "";
  BlockLink* list = segPath(page.bits.data(), page.width, page.height, 300, 1, folder);
  size_t blocks = 0;
  for (BlockLink* b = list; b; b = b->next) ++blocks;
  DelLink(list);
  return blocks;
}

void BM_BlockcutSegPath(benchmark::State& state) {
  size_t blocks = 0;
  for (auto _ : state) blocks = SegPathBlocks();
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_BlockcutSegPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tesseract alone: page conversion, set-up and AnalyseLayout on the page as
// it is (300 dpi), or OR-reduced to 150 dpi as segPath gives it to Tesseract.
size_t TesseractBlocks(bool half) {
  Pix* pix = ToPix(Page());
  int dpi = 300;
  if (half) {
    Pix* reduced = pixReduceRankBinary2(pix, 1, nullptr);
    pixDestroy(&pix);
    pix = reduced;
    dpi = 150;
    pixSetResolution(pix, dpi, dpi);
  }
  tesseract::TessBaseAPI api;
  api.InitForAnalysePage();
  api.SetPageSegMode(tesseract::PSM_AUTO_ONLY);
  api.SetImage(pix);
  api.SetSourceResolution(dpi);
  tesseract::PageIterator* it = api.AnalyseLayout();
  size_t blocks = 0;
  if (it) {
    do ++blocks;
    while (it->Next(tesseract::RIL_BLOCK));
  }
  delete it;
  pixDestroy(&pix);
  return blocks;
}

void BM_TesseractAnalyseLayout(benchmark::State& state) {
  size_t blocks = 0;
  for (auto _ : state) blocks = TesseractBlocks(false);
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_TesseractAnalyseLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TesseractAnalyseLayoutAt150(benchmark::State& state) {
  size_t blocks = 0;
  for (auto _ : state) blocks = TesseractBlocks(true);
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_TesseractAnalyseLayoutAt150)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class F>
double Millis(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of five runs of each, taken in turn.
void PrintSegmentationSummary() {
  SegPathBlocks();
  TesseractBlocks(false);
  std::vector<double> ours, peer, peerHalf;
  for (int i = 0; i < 5; ++i) {
    ours.push_back(Millis(SegPathBlocks));
    peer.push_back(Millis([] { TesseractBlocks(false); }));
    peerHalf.push_back(Millis([] { TesseractBlocks(true); }));
  }
  const double o = Median(ours), p = Median(peer), h = Median(peerHalf);
  std::printf(
      "A4 page at 300 dpi (%d x %d), medians of 5: segPath %.1f ms, Tesseract's layout analysis %.1f ms, "
      "ratio %.2f\n"
      "  segPath: dark surround, ruled tables (found at 150 dpi, refined at 300), Tesseract's analysis of the\n"
      "  page OR-reduced to 150 dpi, joining, two-page gutter, reading order; %zu blocks. Tesseract: its\n"
      "  analysis of the page as it is, at 300 dpi; %zu blocks. The same analysis at 150 dpi alone: %.1f ms\n"
      "  (segPath is %.2f of it).\n\n",
      Page().width, Page().height, o, p, o / p, SegPathBlocks(), TesseractBlocks(false), h, o / h);
}

void Skew(benchmark::State& state, const testpages::PackedPage& page) {
  int32_t p = 0, q = 0;
  for (auto _ : state) benchmark::DoNotOptimize(skew(page.bits.data(), nullptr, page.width, page.height, 300, &p, &q));
  state.counters["degrees"] = std::atan2(double(q), double(p)) * 180.0 / 3.14159265358979323846;
}

void BM_BlockcutSkew(benchmark::State& state) { Skew(state, TurnedPage()); }
BENCHMARK(BM_BlockcutSkew)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlockcutSkewVertical(benchmark::State& state) { Skew(state, TurnedVerticalPage()); }
BENCHMARK(BM_BlockcutSkewVertical)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LeptonicaFindSkew(benchmark::State& state) {
  Pix* pix = ToPix(TurnedPage());
  l_float32 angle = 0, conf = 0;
  for (auto _ : state) benchmark::DoNotOptimize(pixFindSkew(pix, &angle, &conf));
  // Leptonica's angle turns the page straight: the opposite sign.
  state.counters["degrees"] = -angle;
  pixDestroy(&pix);
}
BENCHMARK(BM_LeptonicaFindSkew)->Unit(benchmark::kMillisecond)->UseRealTime();

// Skew accuracy over rendered pages turned by known angles: flat scans, and
// the same pages photographed (keystoned, light falling off, JPEG noise, on
// a dark desk). Each run measures every page once (the time is for all ten;
// items_per_second counts pages); the counters give the mean and the largest
// error in degrees.
struct KnownSkew {
  testpages::PackedPage bits;
  double degrees;
};

const std::vector<KnownSkew>& SkewSet(bool photographed) {
  static const auto make = [](bool photo) {
    std::vector<KnownSkew> pages;
    const QImage upright = testpages::TwoColumnPage().image;
    for (double degrees : {-9.0, -5.0, -2.5, -1.0, -0.3, 0.3, 1.0, 2.5, 5.0, 9.0}) {
      const QImage grey =
          photo ? testpages::Photographed(upright, {.margin = 150, .falloff = 0.2, .keystone = 0.02,
                                                    .degrees = degrees})
                : testpages::Turned(upright, degrees);
      pages.push_back({testpages::Pack(grey), degrees});
    }
    return pages;
  };
  static const std::vector<KnownSkew> flat = make(false), photo = make(true);
  return photographed ? photo : flat;
}

template <class Measure>
void SkewAccuracy(benchmark::State& state, const std::vector<KnownSkew>& pages, Measure measure) {
  double sum = 0, largest = 0;
  for (auto _ : state) {
    sum = largest = 0;
    for (const KnownSkew& p : pages) {
      const double error = std::abs(measure(p.bits) - p.degrees);
      sum += error;
      largest = std::max(largest, error);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pages.size()));
  state.counters["mean_error"] = sum / pages.size();
  state.counters["max_error"] = largest;
}

double BlockcutDegrees(const testpages::PackedPage& page) {
  int32_t p = 0, q = 0;
  if (skew(page.bits.data(), nullptr, page.width, page.height, 300, &p, &q) != 0) return 0;
  return std::atan2(double(q), double(p)) * 180.0 / 3.14159265358979323846;
}

double LeptonicaDegrees(const testpages::PackedPage& page) {
  Pix* pix = ToPix(page);
  l_float32 angle = 0, conf = 0;
  // Sweep at 4x reduction over +-15 degrees in 1-degree steps, then the
  // binary search at 2x down to 0.01 degrees.
  const bool found = pixFindSkewSweepAndSearch(pix, &angle, &conf, 4, 2, 15.0f, 1.0f, 0.01f) == 0;
  pixDestroy(&pix);
  // Leptonica's angle turns the page straight: the opposite sign.
  return found && conf > 0 ? -angle : 0;
}

void BM_SkewScans_Blockcut(benchmark::State& state) { SkewAccuracy(state, SkewSet(false), BlockcutDegrees); }
BENCHMARK(BM_SkewScans_Blockcut)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_SkewScans_Leptonica(benchmark::State& state) { SkewAccuracy(state, SkewSet(false), LeptonicaDegrees); }
BENCHMARK(BM_SkewScans_Leptonica)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_SkewPhotos_Blockcut(benchmark::State& state) { SkewAccuracy(state, SkewSet(true), BlockcutDegrees); }
BENCHMARK(BM_SkewPhotos_Blockcut)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_SkewPhotos_Leptonica(benchmark::State& state) { SkewAccuracy(state, SkewSet(true), LeptonicaDegrees); }
BENCHMARK(BM_SkewPhotos_Leptonica)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  setMsgSeverity(L_SEVERITY_NONE);
  benchmark::Initialize(&argc, argv);
  PrintSegmentationSummary();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
