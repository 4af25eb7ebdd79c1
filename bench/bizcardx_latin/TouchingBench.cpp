// Touching letters through the Latin line recogniser: card lines drawn with
// letter spacing 0, -1 and -2 px in trained and held-out faces; character
// error rate and word accuracy per set with the full word passes, with the
// former stand-ins (each component read alone) and with Tesseract (eng,
// single-line mode) on the same 1-bit images; time per line; and per
// unresolved glyph the contour trace, the cut search and the whole re-read
// (the splitter's share), with the shares read whole, split and left '~';
// per confusion (rn/m, cl/d, vv/w, ri/n, ii/u) the share of words read right
// in the touching sets; and the time of one dictionary check.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LatinModels.h"
#include "LineReading.h"
#include "SpacedLine.h"
#include "StandInReread.h"
#include "WordFixtures.h"
#include "latin/CellBitmap.h"
#include "latin/CellContours.h"
#include "latin/CellSegmentation.h"
#include "latin/Components.h"
#include "latin/Dictionaries.h"
#include "latin/DictionaryChecks.h"
#include "latin/LineRecogniser.h"
#include "latin/PassStages.h"
#include "latin/RereadUnresolved.h"
#include "latin/WordImagePool.h"
#include "seam/ModelFile.h"
#include "testsupport/EditDistance.h"

namespace {

struct Face {
  std::string name, file;
};
const std::vector<Face> kFaces = {{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                  {"LiberationSerif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
                                  {"FreeSans (held out)", "/usr/share/fonts/truetype/freefont/FreeSans.ttf"},
                                  {"FreeSerif (held out)", "/usr/share/fonts/truetype/freefont/FreeSerif.ttf"}};
const std::vector<std::string> kLines = {"John Smith",      "Mary Johnson",           "Sales Manager",
                                         "Acme Trading Company", "john.smith@example.com", "www.example.com",
                                         "Tel: 0755-2683 1190 ext. 12"};

// Words rich in each confusion, with words holding the look-alike letter.
struct Confusion {
  std::string name;
  std::vector<std::string> lines;
};
// BM_CheckWord cuts these lines at every single space, so a leading or doubled space would add a
// word without letters. Report puts both lines of a pair under one key.
const std::vector<Confusion> kConfusions = {
    {"rn/m", {"modern burn learn corner", "drum warm summer"}},
    {"cl/d", {"clock cloud class clear", "dock old code"}},
    {"vv/w", {"www.willow-warehouse.com", "window savvy vivid"}},
    {"ri/n", {"brick print rivers", "and nine inner"}},
    {"ii/u", {"skiing radii Hawaii", "unit fuel union"}},
};

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// With 0x7F as the end, printable ASCII passes through, '~' (0x7E) included, and a code such as
// 0xE9 turns into '?', which then counts as a character error.
std::string ReadLatin(const latintest::SpacedLine& l) {
  return latinbench::ReadLatin(latinbench::BenchRun(), l.bits, l.width, l.height, 0x7F);
}

// Brings Tesseract's layout to the single-space form of the wanted lines, so that line ends and
// wide gaps do not count as errors: "John  Smith\n\n" becomes "John Smith".
std::string ReadTesseract(tesseract::TessBaseAPI& tess, const latintest::SpacedLine& l) {
  const std::string out = latinbench::ReadTesseract(tess, l.bits, l.width, l.height);
  std::string text;
  for (const char* p = out.c_str(); *p != 0; ++p)
    if (*p == '\n' || *p == ' ') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += *p;
    }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Sums for one reader over one set. Words are matched without regard to position, and a read word
// is not used up by a match: wanting "a b a" and getting "a" gives 2 right of 3.
struct Tally {
  size_t errors = 0, chars = 0, words = 0, right = 0, lines = 0;
  double seconds = 0;
  void Add(const std::string& want, const std::string& got, double s) {
    errors += testsupport::EditDistance(want, got);
    // Counts the bytes of the wanted text, spaces included. The rate can pass 100 %: wanting "ab"
    // and getting "abcdefg" is 5 errors over 2 characters, or 250 %.
    chars += want.size();
    seconds += s;
    ++lines;
    std::vector<std::string> a, b;
    for (auto* v : {&a, &b}) {
      const std::string& t = v == &a ? want : got;
      size_t i = 0;
      // "John Smith" gives "John" (j = 4), then "Smith" from i = 5, where no further space ends
      // the loop. An empty reading gives no words, so nothing in it can match.
      while (i < t.size()) {
        const size_t j = t.find(' ', i);
        v->push_back(t.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
      }
    }
    words += a.size();
    for (const std::string& w : a)
      for (const std::string& g : b)
        if (w == g) {
          ++right;
          break;
        }
  }
  // The three rates return 0 for an empty tally, which is what the table shows for a reader that
  // never ran.
  double Cer() const { return chars ? 100.0 * static_cast<double>(errors) / static_cast<double>(chars) : 0; }
  double Words() const { return words ? 100.0 * static_cast<double>(right) / static_cast<double>(words) : 0; }
  double Ms() const { return lines ? 1000.0 * seconds / static_cast<double>(lines) : 0; }
};

// An unresolved glyph met while reading, kept to be timed alone.
struct Glyph {
  std::vector<uint8_t> item;
  LatinChar ch;
  LatinWordCand word;  // its fields alone
};
std::vector<Glyph> g_glyphs;
// Each call of CountingReread raises exactly one of these and appends one glyph, so their sum
// equals g_glyphs.size().
int g_whole = 0, g_split = 0, g_unread = 0;

// The full re-read, counting what became of each glyph.
int CountingReread(LatinRunContext& run, int k, const LatinChar* glyph, const LatinWordCand* word, LatinChar* out) {
  // Taken from the default table, not from Latin_PassStages(), whose entry is this very function
  // while Report counts; going through that one would recurse without end.
  const int n = Latin_DefaultPassStages().rereadUnresolved(run, k, glyph, word, out);
  // One '~' among the results marks the whole glyph as unread: three characters with one '~' count
  // as unread, not as split.
  bool unread = n == 0;
  for (int i = 0; i < n && !unread; ++i) unread = out[i].count > 0 && out[i].codes[0] == '~';
  if (unread)
    ++g_unread;
  else if (n == 1)
    ++g_whole;
  else
    ++g_split;
  const uint8_t* item = (*run.wordImagePool)[static_cast<size_t>(k)].data();
  const size_t size = kPoolItemHeader + static_cast<size_t>((Latin_PoolItemWidth(item) + 7) / 8) *
                                            Latin_PoolItemHeight(item);
  // The byte after the bitmap is taken as the length of a run of bytes that follows it, and both
  // belong to the copy. For a 20 x 30 glyph the bitmap is 3 * 30 = 90 bytes; if the next byte is
  // 5, the total is the header + 90 + 1 + 5.
  const size_t total = size + 1 + Latin_PoolItemBits(item)[size - kPoolItemHeader];
  g_glyphs.push_back({std::vector<uint8_t>(item, item + total), *glyph, Latin_WordFields(*word)});
  return n;
}

// Publishes a kept glyph as pool item 0.
void Publish(const Glyph& g) {
  LatinRunContext& run = latinbench::BenchRun();
  // The line recogniser frees the pool after each line.
  if (run.wordImagePool == nullptr) Latin_MakeWordImagePool(run);
  Latin_ResetWordImagePool(run);
  run.wordImagePool->push_back(g.item);
}

// Seconds to trace (and with searchCuts to search the cuts of) every
// component of the glyph.
double TraceGlyph(const Glyph& g, int searchCuts) {
  LatinRunContext& run = latinbench::BenchRun();
  const uint8_t* item = g.item.data();
  const int w = Latin_PoolItemWidth(item), h = Latin_PoolItemHeight(item);
  LatinPassState& st = run.pass;
  // The word's rows are counted from the top of the glyph's own image, so they can be negative: a
  // word on rows 10 to 39 with a glyph starting at row 15 gives -5 and 24.
  st.wordTopRow = static_cast<int16_t>(g.word.top - g.ch.top);
  st.wordBottomRow = static_cast<int16_t>(g.word.bottom - g.ch.top);
  ComponentSet set{};
  Latin_InitComponentSet(&set);
  // The size argument follows the word's height, not the glyph's: rows 10 to 39 give 30 / 4 + 1 =
  // 8.
  Latin_BuildComponents(run, &set, Latin_PoolItemBits(item), w, h, (g.word.bottom - g.word.top + 1) / 4 + 1, 0);
  // The clock starts once the components exist, so the result covers clearing, painting and
  // segmenting the cells but not building the components.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < Latin_Size(set.components); ++i) {
    // Borrowed from the set, which therefore is freed only after the loop.
    const auto* comp = set.components[static_cast<size_t>(i)].get();
    LatinCell piece;
    LatinCell_Init(&piece);
    piece.box = comp->box;
    if (LatinCell_ClearBitmap(&piece, nullptr) != 0) {
      LatinCell_PaintFromPiece(run, &piece, comp);
      LatinCell_SegmentTouching(run, &piece, searchCuts);
    }
    LatinCell_Release(&piece);
  }
  const double s = Seconds(t0);
  Latin_FreeComponents(&set);
  return s;
}

double RereadGlyph(const Glyph& g) {
  LatinRunContext& run = latinbench::BenchRun();
  // Publishing comes before the clock starts, so the returned seconds hold the re-read alone.
  Publish(g);
  LatinChar out[128];
  const auto t0 = std::chrono::steady_clock::now();
  // Called directly instead of through the stage table, so the counters and g_glyphs stay
  // unchanged while Report loops over that vector. The temporary arrays live until the call
  // returns; they hold the glyph's rows and columns, then the word's rows and columns.
  Latin_RereadUnresolved(
      run, 0, out, std::array<int, 2>{g.ch.top, g.ch.bottom}.data(), std::array<int, 2>{g.ch.left, g.ch.right}.data(),
      std::array<int, 2>{g.word.top, g.word.bottom}.data(), std::array<int, 2>{g.word.left, g.word.right}.data());
  return Seconds(t0);
}

// Without models this returns before reading anything. g_glyphs then stays empty and the two
// re-read benchmarks skip themselves.
void Report() {
  if (!latinbench::LoadModels(16)) return;
  LatinRunContext& run = latinbench::BenchRun();
  tesseract::TessBaseAPI tess;
  const bool haveTess = tess.Init(nullptr, "eng") == 0;
  if (haveTess) tess.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  std::map<std::string, Tally> full, standIn, theirs;
  for (const Face& face : kFaces)
    for (int px : {24, 32, 40})
      for (int spacing : {0, -1, -2})
        for (const std::string& line : kLines) {
          const latintest::SpacedLine l = latintest::RenderSpaced(line, face.file, px, spacing);
          // Each line counts in two sets, one by spacing and one by face. With 4 faces, 3 sizes
          // and 7 lines a spacing set holds 84 lines; a face set holds 3 * 3 * 7 = 63.
          const std::string keys[] = {spacing == 0 ? "clean" : "touching " + std::to_string(spacing) + " px",
                                      "face " + face.name};
          // Starts from the full default table and swaps a single stage, so the other passes run
          // as usual.
          Latin_PassStages() = Latin_DefaultPassStages();
          Latin_PassStages().rereadUnresolved = CountingReread;
          auto t0 = std::chrono::steady_clock::now();
          const std::string got = ReadLatin(l);
          const double s0 = Seconds(t0);
          latinbaseline::Install();
          t0 = std::chrono::steady_clock::now();
          const std::string old = ReadLatin(l);
          const double s1 = Seconds(t0);
          Latin_PassStages() = Latin_DefaultPassStages();
          std::string tgot;
          double s2 = 0;
          if (haveTess) {
            t0 = std::chrono::steady_clock::now();
            tgot = ReadTesseract(tess, l);
            s2 = Seconds(t0);
          }
          for (const std::string& k : keys) {
            full[k].Add(line, got, s0);
            standIn[k].Add(line, old, s1);
            if (haveTess) theirs[k].Add(line, tgot, s2);
          }
        }
  for (const Face& face : kFaces)
    for (int px : {24, 32, 40})
      for (int spacing : {-1, -2})
        for (const Confusion& c : kConfusions)
          for (const std::string& line : c.lines) {
            const latintest::SpacedLine l = latintest::RenderSpaced(line, face.file, px, spacing);
            const std::string key = "pair " + c.name + " (touching)";
            // The default stages are used without CountingReread here, so the glyphs of these
            // lines enter neither the shares nor the per-glyph times. The seconds are passed as 0,
            // and the time columns of the pair rows show 0.
            Latin_PassStages() = Latin_DefaultPassStages();
            full[key].Add(line, ReadLatin(l), 0);
            latinbaseline::Install();
            standIn[key].Add(line, ReadLatin(l), 0);
            Latin_PassStages() = Latin_DefaultPassStages();
            if (haveTess) theirs[key].Add(line, ReadTesseract(tess, l), 0);
          }
  std::printf("%-28s %5s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "set", "lines", "CER", "stand-in", "tess", "words",
              "stand-in", "tess", "ms/line", "stand-in", "tess ms");
  for (const auto& [key, t] : full) {
    // Indexing creates an empty tally for a missing key, so without Tesseract its columns print as
    // zeros.
    const Tally &o = standIn[key], &x = theirs[key];
    std::printf("%-28s %5zu %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %8.2f %8.2f %8.2f\n", key.c_str(), t.lines,
                t.Cer(), o.Cer(), x.Cer(), t.Words(), o.Words(), x.Words(), t.Ms(), o.Ms(), x.Ms());
  }
  const int glyphs = g_whole + g_split + g_unread;
  // Guards the divisions below, since this count is also the number of stored glyphs.
  if (glyphs == 0) return;
  double trace = 0, traceCuts = 0, reread = 0;
  for (const Glyph& g : g_glyphs) {
    trace += TraceGlyph(g, 0);
    // The same trace with the cut search switched on; the search's own cost is the difference
    // between the two sums. If the means were 0.02 ms, 0.05 ms and 0.20 ms for the re-read, the
    // line would show 0.03 ms for the search and 0.15 ms for the rest.
    traceCuts += TraceGlyph(g, 1);
    reread += RereadGlyph(g);
  }
  Latin_ResetWordImagePool(run);
  const double n = static_cast<double>(g_glyphs.size());
  std::printf("unresolved glyphs: %d; read whole %.1f %%, split %.1f %%, left '~' %.1f %%\n", glyphs,
              100.0 * g_whole / glyphs, 100.0 * g_split / glyphs, 100.0 * g_unread / glyphs);
  std::printf("per glyph: trace %.3f ms, cut search %.3f ms, whole re-read %.3f ms (splitter and reading %.3f ms)\n",
              1000 * trace / n, 1000 * (traceCuts - trace) / n, 1000 * reread / n, 1000 * (reread - traceCuts) / n);
}

void BM_RereadTouchingGlyph(benchmark::State& state) {
  if (g_glyphs.empty()) return state.SkipWithError("no glyphs");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RereadGlyph(g_glyphs[i]));
    i = (i + 1) % g_glyphs.size();
  }
}
BENCHMARK(BM_RereadTouchingGlyph)->Unit(benchmark::kMicrosecond);

// The same glyphs through the former stand-in (each component read alone).
void BM_RereadTouchingGlyphStandIn(benchmark::State& state) {
  LatinRunContext& run = latinbench::BenchRun();
  if (g_glyphs.empty()) return state.SkipWithError("no glyphs");
  size_t i = 0;
  LatinChar out[128];
  for (auto _ : state) {
    const Glyph& g = g_glyphs[i];
    // Keeps the copying of the glyph into the pool out of the measured time.
    state.PauseTiming();
    Publish(g);
    state.ResumeTiming();
    benchmark::DoNotOptimize(latinbaseline::RereadUnresolved(run, 0, &g.ch, &g.word, out));
    i = (i + 1) % g_glyphs.size();
  }
}
BENCHMARK(BM_RereadTouchingGlyphStandIn)->Unit(benchmark::kMicrosecond);

// One dictionary check with the rn/m repair on a word of the confusion
// lists, its letters carrying their look-alikes as alternatives.
void BM_CheckWord(benchmark::State& state) {
  // The true letter comes first and its look-alike second: "clock" becomes "ce", "l1", "o0", "ce",
  // "k".
  auto alternatives = [](char c) -> std::string {
    switch (c) {
      case 'o': return "o0";
      case 'l': return "l1";
      case 'i': return "il";
      case 'n': return "nu";
      case 'u': return "un";
      case 'c': return "ce";
      default: return std::string(1, c);
    }
  };
  // Built before the timed loop, so that only the check itself is measured.
  std::vector<std::unique_ptr<LatinWordCand>> words;
  for (const Confusion& c : kConfusions)
    for (const std::string& line : c.lines)
      for (size_t i = 0; i < line.size();) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        std::vector<std::string> letters;
        for (size_t k = i; k < j; ++k) letters.push_back(alternatives(line[k]));
        words.emplace_back(wordtest::Letters(letters, 0, 0, 19));
        i = j + 1;
      }
  size_t i = 0, known = 0, checks = 0;
  for (auto _ : state) {
    known += Latin_CheckWord(words[i].get(), nullptr, 1) > 0 ? 1 : 0;
    ++checks;
    i = (i + 1) % words.size();
  }
  // The share of checks, from 0 to 1, that returned more than 0. Words repeat in turn, so a run
  // that stops partway through the list weights the earlier words slightly more.
  state.counters["known"] = checks > 0 ? static_cast<double>(known) / static_cast<double>(checks) : 0;
}
BENCHMARK(BM_CheckWord)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Has to come before the benchmarks, because it loads the models and fills g_glyphs.
  Report();
  benchmark::RunSpecifiedBenchmarks();
  // The replayed glyphs use the pool up to the last benchmark, so it is released only here.
  Latin_FreeWordImagePool(latinbench::BenchRun());
  Card_FreeLatinDictionaries();
  return 0;
}
