// The Latin classifier front on glyphs of the faces no model is trained on,
// beside Tesseract's single-character mode (eng) on the same
// glyphs; word-list lookups; the English model's build.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LatinModels.h"
#include "Training.h"
#include "latin/Classifier.h"
#include "latin/Dictionaries.h"
#include "latin/KnownWord.h"
#include "seam/ModelFile.h"
#include "testsupport/HeldOutFaces.h"
#include "win/strings.h"

namespace {

const std::vector<LatinFace> kHeldOut = [] {
  std::vector<LatinFace> faces;
  for (const std::string& f : testsupport::HeldOutLatinFaces()) faces.push_back({f, false});
  return faces;
}();

// English with the French pack: the pack group reads French letters.
constexpr int kLanguage = 18;

// The code is kept beside the sample because s.cls is just an index into the class list used for
// rendering and means nothing without that list.
struct Glyph {
  LatinSample s;
  uint8_t code;
};

// Renders clean glyphs: a single ink threshold and no degrading. The error text is not passed on,
// so a caller learns of a failure from a short or empty result, as One does.
std::vector<Glyph> HeldOut(const std::vector<LatinClass>& classes, std::vector<int> sizes) {
  RenderPlan plan;
  plan.sizes = std::move(sizes);
  plan.thresholds = {128};
  plan.degrade = false;
  std::vector<LatinSample> samples;
  std::string error;
  RenderSamples(kHeldOut, classes, plan, &samples, error);
  std::vector<Glyph> out;
  for (LatinSample& s : samples) out.push_back({s, classes[static_cast<size_t>(s.cls)].code});
  return out;
}

// Takes the byte as a code point, which holds for ASCII and for 0xA0 to 0xFF: 0xE9 becomes the two
// bytes C3 A9. Windows-1252 gives 0x80 to 0x9F other characters, so codes from that range must not
// come here.
std::string Utf8(uint8_t c) {
  std::string s;
  win::AppendUtf8(s, c);  // Windows-1252 letters used here are Latin-1
  return s;
}

// Unpacks a 1-bit glyph to one byte a pixel, black on white, with a white margin of 8 pixels on
// each side; hence the 16 added to both sizes and the 8 added to x and y.
std::vector<uint8_t> GreyOf(const LatinSample& s, int* w, int* h) {
  *w = s.width + 16;
  *h = s.height + 16;
  // Rows are padded to whole bytes, with the leftmost pixel in the highest bit. At width 10 the
  // stride is 2, and pixel 9 is bit 0x40 of the row's second byte.
  const int stride = (s.width + 7) / 8;
  std::vector<uint8_t> img(static_cast<size_t>(*w) * *h, 255);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.bits[static_cast<size_t>(y * stride + x / 8)] & (0x80 >> (x % 8)))
        img[static_cast<size_t>(y + 8) * *w + x + 8] = 0;
  return img;
}

const char* GroupOf(uint8_t c) {
  if (c >= 'a' && c <= 'z') return "small";
  if (c >= 'A' && c <= 'Z') return "capital";
  if (c >= '0' && c <= '9') return "digit";
  if (c >= 0x80) return "pack";
  return "mark";
}

// Reads the same held-out glyphs with both readers and tallies them by kind of character. The
// models must be loaded first, because the pack's classes are taken from the loaded model table.
void Report() {
  if (!latinbench::LoadModels(kLanguage)) return;
  LatinRunContext& run = latinbench::BenchRun();
  std::vector<LatinClass> classes;
  // Codes below 0x21 are the space and control codes, which have no ink to classify.
  for (const LatinClass& c : EnglishClasses())
    if (c.code >= 0x21) classes.push_back(c);
  // Adds the letters of the second model, leaving out codes the English list already has; a code
  // listed twice would be rendered and counted twice.
  for (const LatinClass& c : PackClasses(std::vector<uint8_t>(latinModels[1].protoCodes,
                                                              latinModels[1].protoCodes + latinModels[1].protoCount)))
    if (std::none_of(classes.begin(), classes.end(), [&](const LatinClass& k) { return k.code == c.code; }))
      classes.push_back(c);
  const std::vector<Glyph> glyphs = HeldOut(classes, {15, 22, 30, 42});
  tesseract::TessBaseAPI tess;
  const bool haveTess = tess.Init(nullptr, "eng") == 0;
  if (haveTess) tess.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
  struct Tally {
    int n = 0, top1 = 0, top10 = 0, tessTried = 0, tessRight = 0;
    // Distances of the best candidate, kept just for glyphs whose first candidate was right, so
    // the median describes correct readings.
    std::vector<int> right;
    double ours = 0, theirs = 0;
  };
  std::map<std::string, Tally> groups;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    Tally& t = groups[GroupOf(g.code)];
    // The decoder takes a non-const pointer, so it gets a copy and the sample stays intact for
    // Tesseract. The copy is made before the clock starts.
    std::vector<uint8_t> bits = g.s.bits;
    uint16_t codes[10], dist[10], attrs[10];
    uint8_t f[64];
    const auto t0 = std::chrono::steady_clock::now();
    const int n = Latin_DecodeClassString(run, bits.data(), g.s.width, g.s.height, codes, dist, attrs, f);
    t.ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++t.n;
    if (n > 0 && codes[0] == g.code) {
      ++t.top1;
      t.right.push_back(dist[0]);
    }
    // The search ends at n because the entries behind it are not initialised.
    if (std::find(codes, codes + n, g.code) != codes + n) ++t.top10;
    // Tesseract reads every third glyph (0, 3, 6 and so on), which is why it has its own count of
    // tries to divide by.
    if (haveTess && i % 3 == 0) {
      int w, h;
      const auto grey = GreyOf(g.s, &w, &h);
      const auto t1 = std::chrono::steady_clock::now();
      // One byte a pixel and w bytes a row. The clock spans both calls because the recognition
      // itself happens in GetUTF8Text, which returns a buffer the caller must delete[].
      tess.SetImage(grey.data(), w, h, 1, w);
      std::unique_ptr<char[]> text(tess.GetUTF8Text());
      t.theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
      std::string s = text ? text.get() : "";
      s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
      ++t.tessTried;
      t.tessRight += s == Utf8(g.code);
    }
  }
  std::printf("held-out glyphs: freefont (Sans, Serif, Sans Bold, Mono, Serif Italic) at 15, 22, 30, 42 px\n");
  std::printf("%-8s %6s %7s %7s %9s %10s %12s\n", "group", "glyphs", "top-1", "top-10", "median d", "tesseract",
              "time ratio");
  for (auto& [name, t] : groups) {
    // Puts just the middle element in its place, without a full sort. With an even count it is the
    // upper middle one: of 4 distances, the third smallest. An empty list is allowed here and
    // gives -1 below.
    std::nth_element(t.right.begin(), t.right.begin() + static_cast<long>(t.right.size() / 2), t.right.end());
    const int median = t.right.empty() ? -1 : t.right[t.right.size() / 2];
    // t.n is at least 1, since a group is created by the glyph that is then counted in it;
    // Tesseract's tries can be 0 and need the check.
    const double perOurs = t.ours / t.n, perTheirs = t.tessTried ? t.theirs / t.tessTried : 0;
    // The time ratio is Tesseract's time over the classifier's: 2 ms against 0.02 ms prints as
    // 100x. An accuracy of -1.0% means Tesseract read no glyph of the group.
    std::printf("%-8s %6d %6.1f%% %6.1f%% %9d %9.1f%% %11.0fx\n", name.c_str(), t.n, 100.0 * t.top1 / t.n,
                100.0 * t.top10 / t.n, median, t.tessTried ? 100.0 * t.tessRight / t.tessTried : -1.0,
                perOurs > 0 ? perTheirs / perOurs : 0.0);
  }
}

// A glyph of the given class and size from the first held-out face.
LatinSample One(char c, int size) {
  // A one-class list at one size. If nothing was rendered, the sample returned has no bits, and
  // Decode skips on that.
  const auto g = HeldOut({{static_cast<uint8_t>(c), static_cast<char32_t>(c), {}, {}}}, {size});
  return g.empty() ? LatinSample{} : g[0].s;
}

void Decode(benchmark::State& state, const LatinSample& s) {
  if (!latinbench::LoadModels(kLanguage) || s.bits.empty()) return state.SkipWithError("no model or glyph");
  LatinRunContext& run = latinbench::BenchRun();
  uint16_t codes[10], dist[10], attrs[10];
  uint8_t f[64];
  for (auto _ : state) {
    // A fresh copy per iteration, as the decoder may write to its input; the copy is therefore
    // part of the measured time.
    std::vector<uint8_t> bits = s.bits;
    benchmark::DoNotOptimize(Latin_DecodeClassString(run, bits.data(), s.width, s.height, codes, dist, attrs, f));
  }
}
void BM_DecodeClusterPath(benchmark::State& state) { Decode(state, One('e', 30)); }
BENCHMARK(BM_DecodeClusterPath);
void BM_DecodeShortlistPath(benchmark::State& state) { Decode(state, One('l', 40)); }
BENCHMARK(BM_DecodeShortlistPath);

void BM_TesseractSingleChar(benchmark::State& state) {
  tesseract::TessBaseAPI tess;
  if (tess.Init(nullptr, "eng") != 0) return state.SkipWithError("no eng");
  tess.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
  // The same letter and size as BM_DecodeClusterPath, so the two times can be set side by side.
  const LatinSample s = One('e', 30);
  int w, h;
  const auto grey = GreyOf(s, &w, &h);
  for (auto _ : state) {
    tess.SetImage(grey.data(), w, h, 1, w);
    std::unique_ptr<char[]> text(tess.GetUTF8Text());
    benchmark::DoNotOptimize(text.get());
  }
}
BENCHMARK(BM_TesseractSingleChar)->Unit(benchmark::kMillisecond);

void BM_IsKnownWord(benchmark::State& state) {
  if (!latinbench::LoadModels(kLanguage)) return state.SkipWithError("no word list");
  std::vector<std::string> words;
  std::ifstream in("/usr/share/dict/american-english");
  // Keeps the first 20000 words and adds "ings" to every second one, so the lookups mix listed
  // words with forms that are mostly not in a word list.
  for (std::string line; std::getline(in, line);)
    if (words.size() < 20000) words.push_back(line + (words.size() % 2 ? "ings" : ""));
  size_t i = 0;
  for (auto _ : state) {
    const std::string& w = words[i++ % words.size()];
    benchmark::DoNotOptimize(Latin_IsKnownWord(w.data(), static_cast<int>(w.size())));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IsKnownWord);

void BM_BuildEnglishModel(benchmark::State& state) {
  const std::string dj = "/usr/share/fonts/truetype/dejavu/", lb = "/usr/share/fonts/truetype/liberation2/";
  const std::vector<LatinFace> faces = {{dj + "DejaVuSans.ttf"},
                                        {dj + "DejaVuSerif.ttf"},
                                        {lb + "LiberationSans-Regular.ttf"},
                                        {lb + "LiberationSerif-Italic.ttf", true}};
  for (auto _ : state) {
    // Samples are made anew inside the loop, so the time covers rendering the glyphs as well as
    // building the model from them.
    std::vector<LatinSample> samples;
    std::string error;
    RenderSamples(faces, EnglishClasses(), RenderPlan{}, &samples, error);
    const LatinModelData m = BuildModel("tqwestrec.db", EnglishClasses(), samples, 200);
    benchmark::DoNotOptimize(m.prototypes.data());
  }
}
// Pinned to one iteration, or the library would repeat this slow build until its minimum time is
// reached.
BENCHMARK(BM_BuildEnglishModel)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// The benchmarks load the models themselves, and LoadModels frees the earlier load first, so one
// call at the end frees what is left.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Report();
  benchmark::RunSpecifiedBenchmarks();
  Card_FreeLatinDictionaries();
  return 0;
}
