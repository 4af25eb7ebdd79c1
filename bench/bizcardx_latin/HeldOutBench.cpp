// The Latin line recogniser on card lines set in the faces no model is
// trained on, scanned and photo-like, beside Tesseract 5 (eng, single-line
// mode) on the same 1-bit images, at sizes from small card print to a
// close photo: per face the character error rate, exact lines and time per
// line; digits of the number lines on their own.
//   build/bench/bizcardx_latin/bizcardx_latin_held_out_bench
// VELLOX_BENCH_SHOW_LINES=1 also prints each line either reader got wrong.
// To choose settings on training faces left out of a model:
// VELLOX_BENCH_MODEL_DIR reads the models of that folder (ending in '/'),
// VELLOX_BENCH_FACES ("file|file|...") those faces in place of the held-out
// ones.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LatinModels.h"
#include "LineReading.h"
#include "bench/AskedLines.h"
#include "bench/PhotoLike.h"
#include "testsupport/HeldOutFaces.h"
#include "testsupport/RenderedField.h"

namespace {

const std::vector<std::string> kLines = {
    "Steven Taylor",      "Sales Manager",        "Room 3819, 12/F",    "Tel: +852 2511 3819",
    "Fax: 2511 1212",     "Mobile: 9012 1718",    "www.example.com",    "steven.taylor@example.com",
    "Golden Gate Plaza",  "11 Queen's Road East", "Office 1107, 11/F",  "Managing Director"};

std::vector<std::string> Faces() {
  if (const char* asked = std::getenv("VELLOX_BENCH_FACES"); asked != nullptr) return testsupport::FaceList(asked);
  return testsupport::HeldOutLatinFaces();
}

std::string ModelDir() {
  const char* asked = std::getenv("VELLOX_BENCH_MODEL_DIR");
  return asked != nullptr ? asked : latinbench::kProgramDir;
}

bool NumberLine(const std::string& line) {
  int digits = 0;
  for (char c : line) digits += c >= '0' && c <= '9';
  return 3 * digits >= static_cast<int>(line.size());
}

struct Line {
  std::string text;
  int width, height;
  std::vector<uint8_t> bits;
};

// Six sizes from small card print to a close photo, unless asked.
std::vector<int> Sizes() {
  std::vector<int> sizes = bench::AskedSizes();
  if (sizes.empty()) sizes = {20, 24, 28, 32, 40, 48};
  return sizes;
}

std::vector<Line> Lines(const std::string& face, bool photo) {
  std::vector<Line> out;
  unsigned seed = bench::AskedSeed().value_or(11u);
  for (int px : Sizes())
    for (const std::string& text : kLines) {
      cardtest::RenderedField f = cardtest::RenderField({text}, face, px);
      if (photo) {
        bench::PhotoLike(f.grey, seed++);
        f.grey = bench::InkOfPhoto(f.grey);
      }
      out.push_back({text, f.grey.cols, f.grey.rows, cardtest::PackInk(f.grey)});
    }
  return out;
}

tesseract::TessBaseAPI* Tesseract() {
  static tesseract::TessBaseAPI* api = [] {
    auto* t = new tesseract::TessBaseAPI();
    if (t->Init(nullptr, "eng") != 0) return static_cast<tesseract::TessBaseAPI*>(nullptr);
    t->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    return t;
  }();
  return api;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Digits only, in order.
std::string Digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

void Report() {
  if (!latinbench::LoadModels(16, ModelDir()) || Tesseract() == nullptr) return;
  std::printf("%-28s %-6s %5s | %7s %6s %8s %7s | %7s %6s %8s %7s\n", "face", "input", "lines", "CER %", "exact",
              "ms/line", "digit %", "tess %", "exact", "ms/line", "digit %");
  const bool show = std::getenv("VELLOX_BENCH_SHOW_LINES") != nullptr;
  LatinRunContext run;
  for (const std::string& face : Faces())
    for (bool photo : {false, true}) {
      latinbench::Score ours, theirs, oursDigits, theirsDigits;
      int exactOurs = 0, exactTheirs = 0;
      double msOurs = 0, msTheirs = 0;
      const std::vector<Line> lines = Lines(face, photo);
      for (const Line& l : lines) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string a = latinbench::ReadLatin(run, l.bits, l.width, l.height, 0x7F);
        const auto t1 = std::chrono::steady_clock::now();
        const std::string b = Trim(latinbench::ReadTesseract(*Tesseract(), l.bits, l.width, l.height));
        const auto t2 = std::chrono::steady_clock::now();
        msOurs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        msTheirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ours.Add(l.text, a);
        theirs.Add(l.text, b);
        exactOurs += a == l.text;
        exactTheirs += b == l.text;
        if (show && (a != l.text || b != l.text))
          std::printf("  %s %s, %d rows | %s | ours %s | tess %s\n", testsupport::FaceName(face).c_str(),
                      photo ? "photo" : "scan", l.height, l.text.c_str(), a.c_str(), b.c_str());
        if (NumberLine(l.text)) {
          oursDigits.Add(Digits(l.text), Digits(a));
          theirsDigits.Add(Digits(l.text), Digits(b));
        }
      }
      const double n = static_cast<double>(lines.size());
      std::printf("%-28s %-6s %5zu | %7.1f %6d %8.2f %7.1f | %7.1f %6d %8.2f %7.1f\n",
                  testsupport::FaceName(face).c_str(), photo ? "photo" : "scan", lines.size(), ours.Cer(), exactOurs,
                  msOurs / n, oursDigits.Cer(), theirs.Cer(), exactTheirs, msTheirs / n, theirsDigits.Cer());
    }
  std::fflush(stdout);
}

// Time per line of one held-out face (range 0), scanned or photo-like
// (range 1), through the given reader.
template <typename Reader>
void TimeLines(benchmark::State& state, Reader read) {
  const std::vector<std::string> faces = Faces();
  const std::string& face = faces[static_cast<size_t>(state.range(0)) % faces.size()];
  const std::vector<Line> lines = Lines(face, state.range(1) != 0);
  size_t i = 0;
  for (auto _ : state) {
    const Line& l = lines[i++ % lines.size()];
    benchmark::DoNotOptimize(read(l));
  }
  state.SetLabel(testsupport::FaceName(face) + (state.range(1) ? " photo" : " scan"));
}

void BM_HeldOutLine(benchmark::State& state) {
  if (!latinbench::LoadModels(16, ModelDir())) return state.SkipWithError("no model");
  LatinRunContext run;
  TimeLines(state, [&run](const Line& l) { return latinbench::ReadLatin(run, l.bits, l.width, l.height, 0x7F); });
}
BENCHMARK(BM_HeldOutLine)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_TesseractHeldOutLine(benchmark::State& state) {
  if (Tesseract() == nullptr) return state.SkipWithError("no eng");
  TimeLines(state, [](const Line& l) { return latinbench::ReadTesseract(*Tesseract(), l.bits, l.width, l.height); });
}
BENCHMARK(BM_TesseractHeldOutLine)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Report();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Card_FreeLatinDictionaries();
  return 0;
}
