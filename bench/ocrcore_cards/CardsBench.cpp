// Business cards into a workbook through ocrcore's card call, and the field
// stage alone on the characters the engine recognised on the same cards,
// beside Tesseract reading each card image whole. Run single-threaded:
//   OMP_THREAD_LIMIT=1 build/bench/ocrcore_cards/ocrcore_cards_bench
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "card/Stages.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/CardRenderer.h"

namespace {

constexpr int kCards = 8;

// What the engine handed its field stage for one card.
struct Recognised {
  std::vector<CharRecord> chars;
  std::vector<uint8_t> codes, classes;
  CardBox rect{};
  int16_t width = 0, height = 0;
};

struct Sample {
  cardtest::RenderedCard card;
  std::string file;
  Recognised recognised;
};

Recognised* g_keep = nullptr;
CardStageTable g_saved;

int32_t KeepFieldInput(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                       int16_t width, int16_t height) {
  g_keep->chars.assign(result->chars, result->chars + result->count);
  g_keep->codes.assign(result->codes, result->codes + 2 * result->count);
  g_keep->classes.assign(result->classes, result->classes + result->count);
  if (rect != nullptr) g_keep->rect = *rect;
  g_keep->width = width;
  g_keep->height = height;
  return g_saved.classifyFields(result, fields, count, rect, width, height);
}

std::vector<Sample>& Samples() {
  static std::vector<Sample> samples = [] {
    std::vector<Sample> s;
    for (cardtest::RenderedCard& c : cardtest::CardSet(5, kCards)) {
      const std::string file = bench::Folder().path() + "/card" + std::to_string(s.size()) + ".png";
      cv::imwrite(file, c.image);
      s.push_back({std::move(c), file, {}});
    }
    if (Card50_Initialize(VELLOX_PROGRAM_DIR "/", nullptr, nullptr, nullptr, nullptr) != 0) return s;
    g_saved = Card_Stages();
    Card_Stages().classifyFields = KeepFieldInput;
    for (Sample& x : s) {
      g_keep = &x.recognised;
      std::vector<CardField> fields(kCardMaxFields);
      uint16_t count = kCardMaxFields;
      cv::Mat copy = x.card.image.clone();
      uint8_t* out = nullptr;
      uint16_t w = 0, h = 0;
      int32_t angle = 0;
      float scale = 0;
      Card50_RecogniseSingleCardN(fields.data(), &count, &out, &w, &h, &angle, &scale, copy.data, copy.cols,
                                  copy.rows, 1);
      if (out != nullptr && out != copy.data) Card50_FreeImage(out);
    }
    Card_Stages() = g_saved;
    Card50_UnInitialize();
    return s;
  }();
  return samples;
}

// The card call with one file per call, as the scanner's page job makes it.
void BM_CardCallIntoWorkbook(benchmark::State& state) {
  auto& samples = Samples();
  std::string folder = VELLOX_PROGRAM_DIR "/";
  if (TQOCRInit70(folder.data(), 0, 0, 0) != 0) {
    state.SkipWithError("ocrcore did not start");
    return;
  }
  std::string output = bench::Folder().path() + "/cards.xls";
  size_t k = 0;
  for (auto _ : state) {
    Sample& x = samples[k++ % samples.size()];
    char* one = x.file.data();
    if (TQOCRMultiNameCard70(1, &one, output.data()) != 0) {
      state.SkipWithError("the card call failed");
      break;
    }
  }
  TQOCRTerm70();
}
BENCHMARK(BM_CardCallIntoWorkbook)->Unit(benchmark::kMillisecond);

// The field stage on copies of each card's recognised characters.
void BM_ClassifyFields(benchmark::State& state) {
  auto& samples = Samples();
  size_t k = 0, records = 0;
  for (auto _ : state) {
    const Recognised& r = samples[k++ % samples.size()].recognised;
    CharBuffer buffer{};
    buffer.count = static_cast<uint16_t>(r.chars.size());
    buffer.chars = static_cast<CharRecord*>(std::malloc(std::max<size_t>(1, r.chars.size()) * sizeof(CharRecord)));
    buffer.codes = static_cast<uint8_t*>(std::malloc(std::max<size_t>(1, r.codes.size())));
    buffer.classes = static_cast<uint8_t*>(std::malloc(std::max<size_t>(1, r.classes.size())));
    if (!r.chars.empty()) std::memcpy(buffer.chars, r.chars.data(), r.chars.size() * sizeof(CharRecord));
    if (!r.codes.empty()) std::memcpy(buffer.codes, r.codes.data(), r.codes.size());
    if (!r.classes.empty()) std::memcpy(buffer.classes, r.classes.data(), r.classes.size());
    CardField fields[kCardMaxFields]{};
    uint16_t count = kCardMaxFields;
    Card_ClassifyFields(&buffer, fields, &count, &r.rect, r.width, r.height);
    records += count;
    Card_FreeCharBuffer(&buffer);
  }
  state.counters["records/card"] = benchmark::Counter(static_cast<double>(records) / state.iterations());
}
BENCHMARK(BM_ClassifyFields)->Unit(benchmark::kMicrosecond);

// Tesseract 5 reading each card image whole.
void BM_TesseractWholeCard(benchmark::State& state) {
  auto& samples = Samples();
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "chi_sim+eng") != 0) {
    state.SkipWithError("no chi_sim+eng data");
    return;
  }
  std::vector<cv::Mat> grey;
  for (const Sample& x : samples) {
    cv::Mat g = x.card.image;
    if (g.channels() == 3) cv::cvtColor(x.card.image, g, cv::COLOR_BGR2GRAY);
    grey.push_back(g);
  }
  size_t k = 0;
  for (auto _ : state) {
    const cv::Mat& g = grey[k++ % grey.size()];
    api.SetImage(g.data, g.cols, g.rows, 1, static_cast<int>(g.step));
    api.SetSourceResolution(300);
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    benchmark::DoNotOptimize(text.get());
  }
  api.End();
}
BENCHMARK(BM_TesseractWholeCard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
