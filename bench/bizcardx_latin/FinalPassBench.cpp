// The final word pass through the whole Latin line recogniser: rendered card
// lines (names, titles, rn/m, cl/d and w/vv words, mixed case, digits among
// letters, e-mail and web addresses) in four groups — touching letters
// (spacing -1 and -2 px) and blur and noise in the trained faces, italic
// faces, held-out faces (plain and at -1 px) — read with the final pass off (its stand-in: the shapes put back) and on,
// beside Tesseract (eng, single-line mode) on the same 1-bit images:
// character error rate and word accuracy, exact and case-folded; time per
// line of both and of Tesseract with the ratios, the final pass's share of
// the recogniser's time and the words it re-segmented per line.
// Run with OMP_THREAD_LIMIT=1 so that Tesseract reads on one thread too.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>


#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "LatinModels.h"
#include "LineReading.h"
#include "SpacedLine.h"
#include "latin/FinalWordPass.h"
#include "latin/LetterClasses.h"
#include "latin/PassStages.h"
#include "latin/reseg/ResegmentWord.h"
#include "seam/ModelFile.h"
#include "seam/RecognitionSeam.h"
#include "testsupport/RenderedField.h"

namespace {

// The folder names end in a slash because file names are appended to them directly. They must
// stand above the face lists, since constants of one source file are initialised in the order they
// are defined.
const std::string kDj = "/usr/share/fonts/truetype/dejavu/", kLb = "/usr/share/fonts/truetype/liberation2/",
                  kFree = "/usr/share/fonts/truetype/freefont/";
const std::vector<std::string> kTrained = {kDj + "DejaVuSans.ttf", kLb + "LiberationSerif-Regular.ttf"};
const std::vector<std::string> kItalic = {kDj + "DejaVuSans-Oblique.ttf", kLb + "LiberationSerif-Italic.ttf"};
const std::vector<std::string> kHeldOut = {kFree + "FreeSans.ttf", kFree + "FreeSerif.ttf"};
const std::vector<std::string> kLines = {"John Smith",       "Sales Manager",          "Acme Trading Company",
                                         "modern corner warm", "clock cloud old",        "www.willow-warehouse.com",
                                         "McKenzie & Sons Ltd", "Tel: +86 755 2683 1190", "Room 1201, 12/F",
                                         "john.smith@example.com", "info@abc-design.co.uk"};

// Spaced and Drawn fill this by position, so the order width, height, bits must stay as it is.
struct Line {
  int width, height;
  std::vector<uint8_t> bits;
};

Line Spaced(const std::string& text, const std::string& face, int px, int spacing) {
  latintest::SpacedLine l = latintest::RenderSpaced(text, face, px, spacing);
  return {l.width, l.height, std::move(l.bits)};
}

// The blur and noise go onto the grey image before it is packed to one bit a pixel, so they reach
// the readers as changed ink shapes, not as grey levels. The seed has no effect when degrade is
// false; such callers pass 0.
Line Drawn(const std::string& text, const std::string& face, int px, bool degrade, unsigned seed) {
  cardtest::RenderedField f = cardtest::RenderField({text}, face, px);
  if (degrade) cardtest::BlurAndNoise(f.grey, seed);
  return {f.grey.cols, f.grey.rows, cardtest::PackInk(f.grey)};
}

struct Group {
  std::string name;
  std::vector<std::pair<std::string, Line>> lines;
};

// Builds the images once, so that the readers see the same bits. With 11 texts, touching gets 11 x
// 2 faces x 3 sizes x 2 spacings = 132 lines, blurred 66, italic 66 and held-out 132, 396
// together. The pushes below address groups by position, and BM_TouchingLines takes group 0, so a
// new group belongs at the end.
std::vector<Group> Groups() {
  std::vector<Group> groups = {{"touching", {}}, {"blurred", {}}, {"italic", {}}, {"held-out face", {}}};
  // Goes up by one per blurred line, from 7 to 72, so no two of them share a seed and a given line
  // gets the same one in each run.
  unsigned seed = 7;
  for (const std::string& line : kLines) {
    for (const std::string& face : kTrained)
      for (int px : {24, 32, 40}) {
        for (int spacing : {-1, -2}) groups[0].lines.emplace_back(line, Spaced(line, face, px, spacing));
        // The blurred lines are drawn 8 px smaller than the touching ones: 16, 24 and 32.
        groups[1].lines.emplace_back(line, Drawn(line, face, px - 8, true, seed++));
      }
    for (const std::string& face : kItalic)
      for (int px : {20, 28, 40}) groups[2].lines.emplace_back(line, Drawn(line, face, px, false, 0));
    for (const std::string& face : kHeldOut)
      for (int px : {20, 28, 40}) {
        groups[3].lines.emplace_back(line, Drawn(line, face, px, false, 0));
        groups[3].lines.emplace_back(line, Spaced(line, face, px, -1));
      }
  }
  return groups;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The final pass, timed, counting the words it left re-segmented.
double g_passSeconds = 0;
// The pass is plugged in as a plain function pointer and has no other way to hand figures back, so
// its time and count go through globals that Report clears before the read it measures.
int g_resegmented = 0;
// The clock stops before the results are walked, so counting does not enter the pass's own time,
// though it does fall within the whole read that Report times. The walk goes from lines to word
// slots to their candidates and counts flagged candidates: a slot with two of them adds 2.
void TimedFinalPass(LatinRunContext& run, LatinLineResult* lines, LatinTextBlocks* blocks, const uint8_t* image,
                    int width) {
  const auto t0 = std::chrono::steady_clock::now();
  Latin_FinalWordPass(run, lines, blocks, image, width);
  g_passSeconds += Seconds(t0);
  for (const LatinLineResult* r = lines; r != nullptr; r = r->next.get())
    for (const LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get())
      for (const LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get())
        if ((w->flags & kWordResegmented) != 0) ++g_resegmented;
}
// Leaves lines, blocks and image alone, but still has to put the run's shapes back, as the run
// context is kept from one read to the next.
void StandInFinalPass(LatinRunContext& run, LatinLineResult*, LatinTextBlocks*, const uint8_t*, int) {
  Latin_SetOwnShapes(run);
}

// Starts from the default stages and swaps one pointer, so two settings made here differ in the
// final pass alone.
LatinPassStages With(void (*pass)(LatinRunContext&, LatinLineResult*, LatinTextBlocks*, const uint8_t*, int)) {
  LatinPassStages s = Latin_DefaultPassStages();
  s.finalWordPass = pass;
  return s;
}

// Turns runs of blanks and line ends into one space and drops them at both ends: " John  Smith\n"
// becomes "John Smith". A leading blank is skipped because out is still empty; the trailing one is
// added first and popped after the loop. Without this, Tesseract's closing line end would count as
// an error.
std::string Collapsed(const std::string& t) {
  std::string out;
  for (char c : t)
    if (c == '\n' || c == ' ') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Scores the same reading twice, as it stands and case-folded, so the gap between the two figures
// is the share of errors made in letter case.
struct Tally {
  latinbench::Score exact, folded;
  size_t lines = 0;
  double seconds = 0;
  void Add(const std::string& want, const std::string& got, double s) {
    exact.Add(want, got);
    folded.Add(latinbench::Fold(want), latinbench::Fold(got));
    seconds += s;
    ++lines;
  }
  double Ms() const { return lines ? 1000.0 * seconds / static_cast<double>(lines) : 0; }
};

// Which final pass runs is not visible here: it depends on what Latin_PassStages() holds at the
// call, so set the stages first.
std::string Read(const Line& l) {
  return latinbench::ReadLatin(latinbench::BenchRun(), l.bits, l.width, l.height, 0x7F);
}

// Filled by Report once the models are loaded. It stays empty if they cannot be, and
// BM_TouchingLines takes that as its sign to skip.
std::vector<Group> g_groups;

void Report() {
  if (!latinbench::LoadModels(16)) return;
  tesseract::TessBaseAPI tess;
  // Init returns 0 on success. Without the eng data the bench still runs; Tesseract's time and the
  // ratio then print as 0.
  const bool haveTess = tess.Init(nullptr, "eng") == 0;
  if (haveTess) tess.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  g_groups = Groups();
  const LatinPassStages off = With(StandInFinalPass), on = With(TimedFinalPass);
  struct Row {
    Tally off, on, tess;
    double passSeconds = 0;
    int resegmented = 0;
  };
  std::map<std::string, Row> rows;
  for (const Group& g : g_groups)
    for (const auto& [want, line] : g.lines) {
      // Set before the warm read too, so that the untimed and the timed read take the same path.
      // The read with the pass on needs no warm-up of its own, since the same image has just been
      // read twice.
      Latin_PassStages() = off;
      Read(line);  // warm: the first read of a line is slower, whichever comes first
      auto t0 = std::chrono::steady_clock::now();
      const std::string a = Read(line);
      const double s0 = Seconds(t0);
      Latin_PassStages() = on;
      // Cleared right before the read being measured; otherwise the figures of the previous line
      // would be added again below.
      g_passSeconds = 0;
      g_resegmented = 0;
      t0 = std::chrono::steady_clock::now();
      const std::string b = Read(line);
      const double s1 = Seconds(t0);
      std::string c;
      double s2 = 0;
      if (haveTess) {
        t0 = std::chrono::steady_clock::now();
        c = Collapsed(latinbench::ReadTesseract(tess, line.bits, line.width, line.height));
        s2 = Seconds(t0);
      }
      // A line counts in its own group and in "all", so the group rows add up to the "all" row.
      // Being map keys, the rows print in alphabetical order, with "all" first.
      for (const std::string& key : {g.name, std::string("all")}) {
        Row& r = rows[key];
        r.off.Add(want, a, s0);
        r.on.Add(want, b, s1);
        if (haveTess) r.tess.Add(want, c, s2);
        r.passSeconds += g_passSeconds;
        r.resegmented += g_resegmented;
      }
    }
  // The stages are shared by the whole program, so the timing wrapper must be taken out before the
  // benchmarks run.
  Latin_PassStages() = Latin_DefaultPassStages();
  auto pair = [](double x, double y) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.1f/%5.1f", x, y);
    return std::string(buf);
  };
  std::printf("CER and word accuracy, exact/case-folded (%%): final pass off, on, Tesseract\n");
  std::printf("%-14s %5s %12s %12s %12s %12s %12s %12s\n", "group", "lines", "CER off", "CER on", "CER tess",
              "words off", "words on", "words tess");
  for (const auto& [key, r] : rows)
    std::printf("%-14s %5zu %12s %12s %12s %12s %12s %12s\n", key.c_str(), r.on.lines,
                pair(r.off.exact.Cer(), r.off.folded.Cer()).c_str(), pair(r.on.exact.Cer(), r.on.folded.Cer()).c_str(),
                pair(r.tess.exact.Cer(), r.tess.folded.Cer()).c_str(),
                pair(r.off.exact.Words(), r.off.folded.Words()).c_str(),
                pair(r.on.exact.Words(), r.on.folded.Words()).c_str(),
                pair(r.tess.exact.Words(), r.tess.folded.Words()).c_str());
  std::printf("\ntime per line (ms): final pass off, on, Tesseract; on / Tesseract; the pass's share of on; "
              "words re-segmented per line\n");
  std::printf("%-14s %9s %9s %9s %9s %9s %9s\n", "group", "off", "on", "tess", "on/tess", "share", "re-cut");
  for (const auto& [key, r] : rows) {
    const double on = r.on.Ms(), ts = r.tess.Ms();
    // The share is pass time over whole read time with the pass on: 0.02 s of 0.5 s prints as
    // 4.0%. Zero divisors give 0 instead of a division by zero.
    std::printf("%-14s %9.2f %9.2f %9.2f %9.3f %8.1f%% %9.2f\n", key.c_str(), r.off.Ms(), on, ts,
                ts > 0 ? on / ts : 0.0, r.on.seconds > 0 ? 100.0 * r.passSeconds / r.on.seconds : 0.0,
                r.on.lines ? static_cast<double>(r.resegmented) / static_cast<double>(r.on.lines) : 0.0);
  }
}

// Every touching line once per iteration, the final pass off (0) or on (1).
void BM_TouchingLines(benchmark::State& state) {
  if (g_groups.empty()) return state.SkipWithError("no lines");
  // Plugs in the pass itself, not TimedFinalPass, so neither clock calls nor counting enter the
  // measured time. One iteration covers the 132 touching lines; divide by that for a time per
  // line.
  Latin_PassStages() = With(state.range(0) != 0 ? Latin_FinalWordPass : StandInFinalPass);
  for (auto _ : state)
    for (const auto& [want, line] : g_groups[0].lines) benchmark::DoNotOptimize(Read(line));
  Latin_PassStages() = Latin_DefaultPassStages();
}
BENCHMARK(BM_TouchingLines)->ArgName("final_pass")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Report has to come before the benchmarks, as it loads the models and builds the lines they read.
// The dictionaries are freed last, when nothing reads any more.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Report();
  benchmark::RunSpecifiedBenchmarks();
  Card_FreeLatinDictionaries();
  return 0;
}
