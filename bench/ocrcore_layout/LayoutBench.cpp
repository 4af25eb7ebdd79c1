// Segmentation of an A4 page at 300 dpi: blockcut's segPath (ruled tables,
// Tesseract layout analysis, joining, reading order) beside Tesseract's
// layout analysis alone; blockcut's skew beside Leptonica's pixFindSkew, and
// blockcut's skew on vertical text.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <QGuiApplication>
#include <cmath>
#include <cstring>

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

void BM_BlockcutSegPath(benchmark::State& state) {
  const auto& page = Page();
  char folder[260] = "";
  size_t blocks = 0;
  for (auto _ : state) {
    BlockLink* list = segPath(page.bits.data(), page.width, page.height, 300, 1, folder);
    blocks = 0;
    for (BlockLink* b = list; b; b = b->next) ++blocks;
    DelLink(list);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_BlockcutSegPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tesseract alone: page conversion, set-up and AnalyseLayout, as segPath
// runs it.
void BM_TesseractAnalyseLayout(benchmark::State& state) {
  const auto& page = Page();
  size_t blocks = 0;
  for (auto _ : state) {
    Pix* pix = ToPix(page);
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO_ONLY);
    api.SetImage(pix);
    api.SetSourceResolution(300);
    tesseract::PageIterator* it = api.AnalyseLayout();
    blocks = 0;
    if (it) {
      do ++blocks;
      while (it->Next(tesseract::RIL_BLOCK));
    }
    delete it;
    pixDestroy(&pix);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_TesseractAnalyseLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  setMsgSeverity(L_SEVERITY_NONE);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
