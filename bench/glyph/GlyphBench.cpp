// Character classifiers on glyphs of held-out fonts (NanumBarunGothic for
// glyphk, Noto Serif CJK JP Bold for glyphj, at a size between the training
// sizes): time per glyph, and top-1 / top-10 accuracy and the median
// distance of correct answers per class group, beside Tesseract's
// single-character mode (kor, jpn) on the same glyphs.
//
//   build/bench/glyph/glyph_bench
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GlyphjSamples.h"
#include "GlyphkModel.h"
#include "GlyphkSamples.h"
#include "JapaneseClasses.h"
#include "KoreanClasses.h"
#include "glyphj/glyphj.h"
#include "glyphk/glyphk.h"
#include "win/strings.h"

namespace {

// Renders sample characters from fonts, runs them through the Korean and Japanese classifiers and
// through Tesseract, and reports speed and accuracy. Each glyph keeps its class number as the
// expected answer, one byte per pixel for Tesseract and one bit per pixel for the classifiers, so
// all engines see the same shape. Glyph sets and models are built on first use and then shared by
// the benchmarks. The timing benchmarks are registered by macros, the accuracy ones at run time
// from the group tables, which is why main registers them before running.
struct Glyph {
  int cls;
  int w, h;
  std::vector<uint8_t> ink, bits;
};

// Packs rows into whole bytes with the leftmost pixel in the highest bit. A width of 10 takes 2
// bytes a row, and x = 9 sets 0x40 in the second; the unused bits at the end stay 0.
Glyph Pack(int cls, const glyph_fonts::InkGlyph& g) {
  Glyph out{cls, g.width, g.height, g.ink, {}};
  const int row = (g.width + 7) / 8;
  out.bits.assign(static_cast<size_t>(row) * g.height, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.ink[y * g.width + x]) out.bits[y * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return out;
}

// A range of class numbers from first up to but not including last, sampled at every step-th
// class. Hangul, 0 to 2350 by 14, gives 168 classes.
struct Group {
  const char* name;
  int first, last, step;
};
// Ranges index the model's class table and follow one another without gaps. The names serve as
// keys of the glyph maps and as parts of the benchmark names, and a name looked up but not listed
// here would yield an empty set.
const Group kKoreanGroups[] = {{"hangul", 0, 2350, 14},       {"hanja", 2350, 7238, 82},
                               {"digits_letters", 7238, 7300, 1}, {"symbols", 7300, 7428, 1},
                               {"jamo", 7428, 7479, 1}};
const Group kJapaneseGroups[] = {{"kanji", 0, 6355, 26},       {"kana", 6355, 6524, 2},
                                 {"digits_letters", 6524, 6586, 1}, {"marks", 6586, 6693, 1},
                                 {"vertical", 6693, 6776, 1}};

// The set is rendered once, on the first call. All groups draw on one seeded noise source in table
// order, so changing a range or step also changes the noise on the glyphs rendered after it. If
// the font does not open, the loops end at once and the map stays empty.
std::map<std::string, std::vector<Glyph>>& KoreanGlyphs() {
  static std::map<std::string, std::vector<Glyph>> sets = [] {
    std::map<std::string, std::vector<Glyph>> s;
    auto font = glyph_fonts::Font::Open(GLYPHK_HOLDOUT_FONT, "");
    glyph_fonts::Noise noise(5);
    for (const Group& g : kKoreanGroups)
      for (int c = g.first; font && c < g.last; c += g.step) {
        glyph_fonts::InkGlyph ink;
        // A class for which RenderClass returns false is left out, so a group may hold fewer
        // glyphs than its range and step suggest.
        if (glyphk_model::RenderClass(*font, c, 28, &noise, &ink)) s[g.name].push_back(Pack(c, ink));
      }
    return s;
  }();
  return sets;
}

// Built in the same way as the Korean set, with its own font, noise seed and a size of 32 in place
// of 28.
std::map<std::string, std::vector<Glyph>>& JapaneseGlyphs() {
  static std::map<std::string, std::vector<Glyph>> sets = [] {
    std::map<std::string, std::vector<Glyph>> s;
    auto font = glyph_fonts::Font::Open(GLYPHJ_HOLDOUT_FONT, " JP");
    glyph_fonts::Noise noise(6);
    for (const Group& g : kJapaneseGroups)
      for (int c = g.first; font && c < g.last; c += g.step) {
        glyph_fonts::InkGlyph ink;
        if (glyphj_model::RenderClass(*font, c, 32, &noise, &ink)) s[g.name].push_back(Pack(c, ink));
      }
    return s;
  }();
  return sets;
}

// One handle serves all Korean benchmarks, so a field changed on it stays changed for those that
// run later.
GlyphkHandle* KoreanModel() {
  static GlyphkHandle* h = GTTQ_GLYPHK_Initial(VELLOX_PROGRAM_DIR "/glyphk.db");
  return h;
}
// This engine hands out no handle: its calls take none, and only the success of loading is kept.
// It is given a folder ending in a slash, where the Korean one is given a file.
bool JapaneseModel() {
  static const bool loaded = GTTQ_GLYPHJ_Initial(VELLOX_PROGRAM_DIR "/") == 1;
  return loaded;
}

// Full-width forms read as their ASCII letters, so the engines compare on
// the character.
char32_t Fold(char32_t c) { return c >= 0xFF01 && c <= 0xFF5E ? c - 0xFEE0 : c; }

// Takes correct by value because it sorts it. The median is the element at size / 2, the upper of
// the two middle ones for an even count: of 4 distances, the third. With nothing tried the rates
// are 0 rather than a division by zero, and with no correct answer the median is left out.
void Report(benchmark::State& state, int tried, int top1, int top10, std::vector<int> correct) {
  state.counters["glyphs"] = tried;
  state.counters["top1"] = tried ? static_cast<double>(top1) / tried : 0;
  state.counters["top10"] = tried ? static_cast<double>(top10) / tried : 0;
  if (!correct.empty()) {
    std::sort(correct.begin(), correct.end());
    state.counters["median_dist"] = correct[correct.size() / 2];
  }
}

// --- time per glyph ---

void BM_GlyphkEntry(benchmark::State& state, bool secondGroup, bool packed) {
  GlyphkHandle* model = KoreanModel();
  const auto& glyphs = KoreanGlyphs()["hangul"];
  if (!model || glyphs.empty()) return state.SkipWithError("no model or font");
  // On a processor without SSE2 the packed variants run the portable code too, so both then
  // measure the same thing.
  model->packed = packed && __builtin_cpu_supports("sse2");
  size_t i = 0;
  for (auto _ : state) {
    const Glyph& g = glyphs[i++ % glyphs.size()];
    GlyphCandidates out;
    benchmark::DoNotOptimize(secondGroup ? GTTQ_GLYPHK_RECG_C(model, g.bits.data(), g.w, g.h, &out, 72)
                                         : GTTQ_GLYPHK_RECG_A(model, g.bits.data(), g.w, g.h, &out, 72));
  }
  // Puts back the machine's default, since the accuracy benchmarks use the same handle.
  model->packed = __builtin_cpu_supports("sse2");
}
BENCHMARK_CAPTURE(BM_GlyphkEntry, A_packed, false, true);
BENCHMARK_CAPTURE(BM_GlyphkEntry, A_portable, false, false);
BENCHMARK_CAPTURE(BM_GlyphkEntry, C_packed, true, true);
BENCHMARK_CAPTURE(BM_GlyphkEntry, C_portable, true, false);

void BM_GlyphjSearch(benchmark::State& state, bool fast) {
  const auto& glyphs = JapaneseGlyphs()["kanji"];
  if (!JapaneseModel() || glyphs.empty()) return state.SkipWithError("no model or font");
  size_t i = 0;
  for (auto _ : state) {
    const Glyph& g = glyphs[i++ % glyphs.size()];
    GlyphCandidates out{};
    // The Japanese entry points take sizes as short, so a glyph's width and height must fit in
    // one.
    const short w = static_cast<short>(g.w), h = static_cast<short>(g.h);
    benchmark::DoNotOptimize(fast ? GTTQ_GLYPHJ_ALL_RECG_FAST(g.bits.data(), w, h, &out, 72)
                                  : GTTQ_GLYPHJ_ALL_RECG(g.bits.data(), w, h, &out, 72));
  }
}
BENCHMARK_CAPTURE(BM_GlyphjSearch, All, false);
BENCHMARK_CAPTURE(BM_GlyphjSearch, Fast, true);

// --- held-out accuracy ---

void BM_GlyphkHeldOut(benchmark::State& state, const char* group) {
  GlyphkHandle* model = KoreanModel();
  if (!model) return state.SkipWithError("no model");
  const auto& chars = glyphk_model::KoreanClassChars();
  for (auto _ : state) {
    int tried = 0, top1 = 0, top10 = 0;
    std::vector<int> correct;
    for (const Glyph& g : KoreanGlyphs()[group]) {
      GlyphCandidates out{};
      const int n = GTTQ_GLYPHK_RECG_A(model, g.bits.data(), g.w, g.h, &out, 72);
      ++tried;
      // Candidates are matched by character, not by class number, so another class standing for
      // the same character counts as right. The first match ends the search: at i = 0 it raises
      // both counters and records its distance, and further down it raises only top10.
      for (int i = 0; i < n; ++i)
        if (chars[out.code[i]] == chars[g.cls]) {
          if (i == 0) {
            ++top1;
            correct.push_back(out.dist[0]);
          }
          ++top10;
          break;
        }
    }
    Report(state, tried, top1, top10, correct);
  }
}

void BM_GlyphjHeldOut(benchmark::State& state, const char* group) {
  if (!JapaneseModel()) return state.SkipWithError("no model");
  const auto& classes = glyphj_model::JapaneseClasses();
  // The vertical group is read in a mode of its own; the other groups use the value that the
  // timing benchmarks pass.
  const int mode = std::string(group) == "vertical" ? 86 : 72;
  for (auto _ : state) {
    int tried = 0, top1 = 0, top10 = 0;
    std::vector<int> correct;
    for (const Glyph& g : JapaneseGlyphs()[group]) {
      GlyphCandidates out{};
      const int n = GTTQ_GLYPHJ_ALL_RECG(g.bits.data(), static_cast<short>(g.w), static_cast<short>(g.h), &out, mode);
      ++tried;
      // Same scoring as for Korean, with the table value of each class as the character to
      // compare.
      for (int i = 0; i < n; ++i)
        if (classes[out.code[i]].table == classes[g.cls].table) {
          if (i == 0) {
            ++top1;
            correct.push_back(out.dist[0]);
          }
          ++top10;
          break;
        }
    }
    Report(state, tried, top1, top10, correct);
  }
}

void BM_TesseractHeldOut(benchmark::State& state, const char* language, const char* group) {
  tesseract::TessBaseAPI api;
  // A null data path leaves Tesseract to find its language data in the default place. Loading
  // happens once, outside the timed loop.
  if (api.Init(nullptr, language) != 0) return state.SkipWithError("no Tesseract data");
  api.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
  const bool korean = std::string(language) == "kor";
  const auto& glyphs = korean ? KoreanGlyphs()[group] : JapaneseGlyphs()[group];
  for (auto _ : state) {
    int tried = 0, top1 = 0;
    for (const Glyph& g : glyphs) {
      // Grey page with a margin: ink 0, paper 255 (doubling the glyph
      // reads worse).
      const int pad = 12, w = g.w + 2 * pad, h = g.h + 2 * pad;
      // White paper with 12 pixels on each side: a 20 x 28 glyph gives a page of 44 x 52.
      std::vector<uint8_t> page(static_cast<size_t>(w) * h, 255);
      for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
          if (g.ink[y * g.w + x]) page[(y + pad) * w + x + pad] = 0;
      // One byte per pixel, and rows of w bytes with no padding.
      api.SetImage(page.data(), w, h, 1, w);
      // Tesseract allocates the text with new[] and leaves it to the caller to free, hence the
      // array form of unique_ptr.
      std::unique_ptr<char[]> text(api.GetUTF8Text());
      std::u32string read = win::Utf8ToUtf32(text ? text.get() : "");
      // Drops spaces and control characters, such as the line end Tesseract adds, so that read[0]
      // is the first real character.
      read.erase(std::remove_if(read.begin(), read.end(), [](char32_t c) { return c <= 0x20; }), read.end());
      const char32_t want = korean ? glyphk_model::KoreanClassChars()[g.cls]
                                   : glyphj_model::JapaneseClasses()[g.cls].table;
      ++tried;
      // Only the first character read is judged. Folding both sides lets U+FF21 match a plain A,
      // as 0xFF21 - 0xFEE0 is 0x41.
      if (!read.empty() && Fold(read[0]) == Fold(want)) ++top1;
    }
    // Only one answer is read per glyph, so top1 stands in for top10 as well, and the empty list
    // keeps the median distance out of the report.
    Report(state, tried, top1, top1, {});
  }
}

// One iteration covers a whole group, so a single one is enough for the counts. The benchmarks
// keep g.name as a bare pointer, which stays valid because the tables hold string literals.
void RegisterAccuracy() {
  for (const Group& g : kKoreanGroups) {
    benchmark::RegisterBenchmark((std::string("HeldOut/glyphk/") + g.name).c_str(), BM_GlyphkHeldOut, g.name)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("HeldOut/tesseract_kor/") + g.name).c_str(), BM_TesseractHeldOut,
                                 "kor", g.name)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  for (const Group& g : kJapaneseGroups) {
    benchmark::RegisterBenchmark((std::string("HeldOut/glyphj/") + g.name).c_str(), BM_GlyphjHeldOut, g.name)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("HeldOut/tesseract_jpn/") + g.name).c_str(), BM_TesseractHeldOut,
                                 "jpn", g.name)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before RunSpecifiedBenchmarks, which runs only what is registered by then.
  RegisterAccuracy();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
