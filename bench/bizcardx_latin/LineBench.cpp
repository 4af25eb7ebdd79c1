// The Latin line recogniser on the line images the card front cuts from
// rendered cards (English, French, German; trained and held-out faces;
// sizes; light blur and noise): character error rate and word accuracy,
// exact and case-folded, by kind of line and face, with the word passes and
// with the stand-ins they replaced (the "before" table), beside Tesseract
// (eng, single-line mode) on the same 1-bit line images; time per line of
// the entry, of the word passes alone and of Tesseract; and whole cards
// through the engine's entry, time per card.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LatinModels.h"
#include "LineReading.h"
#include "StandInStages.h"
#include "bizcardx/Card50.h"
#include "latin/LineRecogniser.h"
#include "latin/PassStages.h"
#include "seam/ModelFile.h"
#include "testsupport/FrontLines.h"
#include "win/strings.h"

namespace {

const std::string kDj = "/usr/share/fonts/truetype/dejavu/", kLb = "/usr/share/fonts/truetype/liberation2/",
                  kFree = "/usr/share/fonts/truetype/freefont/";
// heldOut does not change how a face is rendered or read; it marks the face's row in the tables.
struct Face {
  std::string name, file;
  bool heldOut;
};
// BM_WholeEnglishCard picks its face by position (2, FreeSans), so add new faces at the end.
const std::vector<Face> kFaces = {{"DejaVuSans", kDj + "DejaVuSans.ttf", false},
                                  {"LiberationSerif", kLb + "LiberationSerif-Regular.ttf", false},
                                  {"FreeSans", kFree + "FreeSans.ttf", true},
                                  {"FreeSerif", kFree + "FreeSerif.ttf", true}};

struct Card {
  int language;
  std::vector<std::string> lines;
};
// The number is the language the models are loaded for. The person's name must stay the first
// line, because Kind tells names by index 0, and the English card must stay first for
// BM_WholeEnglishCard.
const std::vector<Card> kCards = {
    {16, {"John Smith", "Sales Manager", "Acme Trading Company", "Tel 1-800-FLOWERS", "john.smith@acme.com",
          "www.acme-trading.com"}},
    {18, {"Pierre Dupont", "Directeur commercial", "Soci\u00e9t\u00e9 G\u00e9n\u00e9rale", "T\u00e9l 01 42 55 10 20",
          "pierre.dupont@exemple.fr", "www.exemple.fr"}},
    {19, {"Hans M\u00fcller", "Gesch\u00e4ftsf\u00fchrer", "M\u00fcller Stra\u00dfenbau GmbH", "Tel 030 1234 5678",
          "hans.mueller@beispiel.de", "www.beispiel.de"}},
};

// UTF-8 to one byte a code point (Latin-1 range; others '?'), spaces collapsed.
std::string Bytes(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // DecodeUtf8 moves i past the character it read; the loop has no step of its own.
    const char32_t u = win::DecodeUtf8(utf8, i);
    const char b = u < 256 ? static_cast<char>(u) : '?';
    if (b == '\n' || b == ' ') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += b;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string ReadLatin(const cardtest::FrontLine& l) {
  return latinbench::ReadLatin(latinbench::BenchRun(), l.bits, l.width, l.height, 0x100);
}

std::string ReadTesseract(tesseract::TessBaseAPI& tess, const cardtest::FrontLine& l) {
  return Bytes(latinbench::ReadTesseract(tess, l.bits, l.width, l.height));
}

// The word passes, each timed into g_passSeconds.
LatinPassStages g_passes;
// A running sum over the four timed passes. It grows until someone clears it, which Report does
// before a timed read.
double g_passSeconds = 0;
// Adds the run time of f to the sum and drops any result, so a pass that returns something must
// store it through a captured reference.
template <typename F>
auto Timed(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  g_passSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
// Wraps four passes of the default stages; the remaining stages stay as they are and are not
// timed. The lambdas capture nothing and find the real passes in g_passes, which must therefore
// hold the defaults, not the wrappers, or a wrapper would call itself without end.
LatinPassStages TimedPasses() {
  g_passes = Latin_DefaultPassStages();
  LatinPassStages s = g_passes;
  s.regroupLineWords = [](LatinRunContext& run, LatinLineResult* r) {
    Timed([&run, r] { g_passes.regroupLineWords(run, r); });
  };
  // The blocks returned by the pass are carried out of the timed call in b, since the recogniser
  // needs them afterwards.
  s.postProcessWords = [](LatinRunContext& run, LatinLineResult* r) {
    LatinTextBlocks b;
    Timed([&] { b = g_passes.postProcessWords(run, r); });
    return b;
  };
  s.tightenCharBoxes = [](LatinRunContext& run, LatinLineResult* r, const uint8_t* image, int width) {
    Timed([&run, r, image, width] { g_passes.tightenCharBoxes(run, r, image, width); });
  };
  s.clearWorkFlags = [](LatinRunContext& run, LatinLineResult* r) {
    Timed([&run, r] { g_passes.clearWorkFlags(run, r); });
  };
  return s;
}

// Exact and case-folded scores of one reader, and its time.
struct Tally {
  latinbench::Score exact, folded;
  size_t lines = 0;
  // passSeconds is a part of seconds, not an addition to it, so passes / entry gives the passes'
  // share.
  double seconds = 0, passSeconds = 0;
  void Add(const std::string& want, const std::string& got, double s, double pass = 0) {
    exact.Add(want, got);
    folded.Add(latinbench::Fold(want), latinbench::Fold(got));
    seconds += s;
    passSeconds += pass;
    ++lines;
  }
  // Takes the total as an argument so that the entry's time and the passes' time can share it: 0.5
  // s over 200 lines gives 2.5 ms.
  double MsPerLine(double total) const { return lines ? 1000.0 * total / static_cast<double>(lines) : 0; }
};

// The first test that fits decides. rfind with position 0 is a prefix test, so "Tel 1-800-FLOWERS"
// is a phone line, while "Sales Manager" at index 1 falls through to title/company. Give it the
// UTF-8 text, not the result of Bytes, or the accented prefix will not match.
const char* Kind(const std::string& text, size_t index) {
  if (text.find('@') != std::string::npos) return "e-mail";
  if (text.rfind("www.", 0) == 0) return "web";
  if (text.rfind("Tel", 0) == 0 || text.rfind("T\u00e9l", 0) == 0) return "phone";
  return index == 0 ? "name" : "title/company";
}

// The seed is used for degraded cards alone; a clean card comes out the same whatever seed is
// passed.
cardtest::RenderedCard Render(const Card& c, const Face& f, int px, bool degraded, unsigned seed) {
  cardtest::CardScene scene;
  scene.lines = c.lines;
  scene.textPixels = px;
  scene.fontFile = f.file;
  if (degraded) {
    scene.blurSigma = 0.7;
    scene.noiseSigma = 10;
    scene.noiseSeed = seed;
  }
  return cardtest::RenderCardWithTruth(scene);
}

void Report() {
  tesseract::TessBaseAPI tess;
  const bool haveTess = tess.Init(nullptr, "eng") == 0;
  if (haveTess) tess.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  const LatinPassStages present = TimedPasses(), before = standin::Stages();
  std::map<std::string, Tally> ours, stand, theirs;
  unsigned seed = 1;
  for (const Card& card : kCards) {
    // The models serve one language at a time, so they are loaded once per card, outside the loops
    // over faces and sizes. A failed load ends the report before a table is printed.
    if (!latinbench::LoadModels(card.language)) return;
    for (const Face& face : kFaces)
      for (int px : {20, 28, 40})
        for (bool degraded : {false, true}) {
          // The seed also moves on for clean cards, so the degraded ones get the even seeds 2 to
          // 72, with no two alike.
          const cardtest::RenderedCard rc = Render(card, face, px, degraded, seed++);
          for (const cardtest::FrontLine& l : cardtest::FrontLineImages(rc)) {
            // An image with no known text has nothing to be scored against.
            if (l.text.empty()) continue;
            // Finds which line of the card this is. If none matches, index ends up as the number
            // of lines, and Kind then treats it like a later line, not as the name.
            size_t index = 0;
            while (index < card.lines.size() && card.lines[index] != l.text) ++index;
            const std::string want = Bytes(l.text);
            // A line counts under four keys, so the rows overlap: the kinds, the faces, and clean
            // with blur+noise each add up to "all".
            const std::string keys[] = {std::string("kind ") + Kind(l.text, index),
                                        std::string("face ") + face.name + (face.heldOut ? " (held out)" : ""),
                                        std::string(degraded ? "blur+noise" : "clean"), "all"};
            Latin_PassStages() = before;
            const std::string old = ReadLatin(l);
            Latin_PassStages() = present;
            g_passSeconds = 0;
            const auto t0 = std::chrono::steady_clock::now();
            const std::string got = ReadLatin(l);
            const double s0 = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            for (const std::string& k : keys) {
              ours[k].Add(want, got, s0, g_passSeconds);
              stand[k].Add(want, old, 0);
            }
            if (!haveTess) continue;
            // This time includes turning Tesseract's text into bytes, which ReadTesseract does
            // before it returns.
            const auto t1 = std::chrono::steady_clock::now();
            const std::string tgot = ReadTesseract(tess, l);
            const double s1 = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
            for (const std::string& k : keys) theirs[k].Add(want, tgot, s1);
          }
        }
  }
  // The stages are shared by the whole program; without this the card benchmark would run through
  // the timing wrappers.
  Latin_PassStages() = Latin_DefaultPassStages();
  std::printf("CER and word accuracy, exact / case-folded: word passes, their stand-ins, Tesseract\n");
  std::printf("%-30s %6s %13s %13s %13s %13s %13s %13s\n", "group", "lines", "CER", "before CER", "tess CER",
              "words", "before wd", "tess wd");
  auto pair = [](double a, double b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.1f/%5.1f", a, b);
    return std::string(buf);
  };
  for (const auto& [key, t] : ours) {
    // Indexing creates an empty tally where a key is missing, as happens for Tesseract when it
    // could not be started, so the rows still print.
    const Tally &b = stand[key], &o = theirs[key];
    std::printf("%-30s %6zu %13s %13s %13s %13s %13s %13s\n", key.c_str(), t.lines,
                pair(t.exact.Cer(), t.folded.Cer()).c_str(), pair(b.exact.Cer(), b.folded.Cer()).c_str(),
                pair(o.exact.Cer(), o.folded.Cer()).c_str(), pair(t.exact.Words(), t.folded.Words()).c_str(),
                pair(b.exact.Words(), b.folded.Words()).c_str(), pair(o.exact.Words(), o.folded.Words()).c_str());
  }
  std::printf("\ntime per line (ms): the entry, its word passes alone, Tesseract; ratios\n");
  std::printf("%-30s %10s %10s %10s %12s %12s\n", "group", "entry", "passes", "tess", "entry/tess",
              "passes/entry");
  for (const auto& [key, t] : ours) {
    const Tally& o = theirs[key];
    const double entry = t.MsPerLine(t.seconds), passes = t.MsPerLine(t.passSeconds), ts = o.MsPerLine(o.seconds);
    // Both ratios have the entry's time in them, once above and once below the line: 4 ms against
    // Tesseract's 80 ms gives 0.0500, and passes of 1 ms within those 4 give 0.250.
    std::printf("%-30s %10.2f %10.3f %10.2f %12.4f %12.3f\n", key.c_str(), entry, passes, ts,
                ts > 0 ? entry / ts : 0.0, entry > 0 ? passes / entry : 0.0);
  }
}

// Times the whole way from card image to fields on one clean card. Rendering and loading the
// models happen before the loop and are not measured.
void BM_WholeEnglishCard(benchmark::State& state) {
  const cardtest::RenderedCard rc = Render(kCards[0], kFaces[2], 28, false, 1);
  Card50_SetLang(16);
  if (Card50_Initialize(latinbench::kProgramDir.c_str(), nullptr, nullptr, nullptr, nullptr) != 0) return state.SkipWithError("no models");
  std::vector<CardField> fields(kCardMaxFields);
  for (auto _ : state) {
    uint16_t count = 0, ow = 0, oh = 0;
    uint8_t* out = nullptr;
    int32_t angle = 0;
    float scale = 0;
    benchmark::DoNotOptimize(Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale,
                                                         rc.image.data, rc.image.cols, rc.image.rows, 1));
    // The engine may hand back the input image itself or one of its own. The input belongs to rc
    // and must not be freed here; an image of the engine's is released in each round, or memory
    // would grow with the iterations.
    if (out != rc.image.data) Card50_FreeImage(out);
  }
}
BENCHMARK(BM_WholeEnglishCard)->Unit(benchmark::kMillisecond);

}  // namespace

// Report leaves the models of the last card loaded, and the card benchmark then sets its own
// language and initialises the engine again. The dictionaries are freed once both are done.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Report();
  benchmark::RunSpecifiedBenchmarks();
  Card_FreeLatinDictionaries();
  return 0;
}
