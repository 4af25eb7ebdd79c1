// bizcardx_fields_bench: Field_ScoreLines per card, Field_ApproxSearch per
// keyword and line beside TRE (tre_reganexec, same cost limit) with the
// agreement of found and not found, and field accuracy per type with false
// records per card on rendered cards in a font, size and noise the model was
// not trained on, some skewed by 1 degree: the engine with the ground-truth
// and with the trained recogniser, beside Tesseract (chi_sim+eng) on the
// whole card followed by pattern rules; time per card of the engine and of
// Tesseract.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>
#include <tre/tre.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bizcardx/Card50.h"
#include "card/FieldModel.h"
#include "card/fields/Fields.h"
#include "card/fields/Scoring.h"
#include "pipeline/Stages.h"
#include "testsupport/CardFields.h"
#include "testsupport/CardRecords.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/TruthRecogniser.h"

namespace {

// Measures field recognition on one set of held-out cards, built once and shared. RunCard puts
// hooks into the global stage table, runs a card and restores the table; the CaptureContext hook
// keeps a FieldContext from each run in g_contexts. PrintAccuracy compares three engines on these
// cards, and Contexts then refills g_contexts from ground-truth runs alone. BM_ScoreLines times
// those contexts, while Pairs joins their Latin lines with the model's keywords for the two
// approximate searches. Initialisation happens on first use and its result is remembered, so a
// failure leaves RunCard without records.
bool Ready() {
  static const bool ok = Card50_Initialize(BIZCARDX_MODEL_DIR, nullptr, nullptr, nullptr, nullptr) == 0;
  return ok;
}

// The rendered set, every layout in both scripts 8 times, redrawn in
// held-out fonts, 10 % smaller, with noise; every fourth card skewed by 1
// degree one way or the other.
const std::vector<cardtest::RenderedCard>& HeldOut() {
  // Built on the first call and kept, with a fixed generator seed, so that every engine sees the
  // same pixels.
  static const std::vector<cardtest::RenderedCard> set = [] {
    std::vector<cardtest::RenderedCard> out;
    cv::RNG rng(49);
    const int count = 16 * static_cast<int>(cardtest::CardLayouts().size());
    for (const cardtest::RenderedCard& c : cardtest::CardSet(5, count)) {
      cardtest::CardScene scene = c.scene;
      // out.size() is the index of the card being made, as the card is appended last. Cards 3, 11
      // and 19 turn by +1 degree, cards 7, 15 and 23 by -1.
      if (out.size() % 4 == 3) scene.skewDegrees = out.size() % 8 == 3 ? 1.0 : -1.0;
      scene.latinFont = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";
      scene.chineseFont = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc";
      // Integer arithmetic with a floor of 20 pixels: 40 becomes 36, while 21 gives 18 and is
      // raised to 20.
      for (cardtest::PlacedText& t : scene.items) t.pixels = std::max(20, t.pixels * 9 / 10);
      cardtest::RenderedCard r = cardtest::RenderCardWithTruth(scene);
      // The new card is rendered from the scene alone, so its layout name and script are carried
      // over from the source card; the progress line prints them.
      r.layout = c.layout;
      r.chinese = c.chinese;
      // Signed 16-bit values keep the negative half of the noise and sums beyond 255. The
      // conversion back to 8 bits clips: 250 + 12 gives 255 and 5 - 9 gives 0.
      cv::Mat noise(r.image.size(), CV_16SC1);
      rng.fill(noise, cv::RNG::NORMAL, 0, 10);
      cv::Mat noisy;
      r.image.convertTo(noisy, CV_16SC1);
      noisy += noise;
      noisy.convertTo(r.image, CV_8UC1);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return set;
}

using Record = cardtest::TypedRecord;
using cardtest::DigitsOf;
using cardtest::Squeezed;

// Contexts as the field stage built them, kept for the timing.
std::vector<std::unique_ptr<FieldContext>> g_contexts;
// The stage table as it was before the hooks went in. CaptureContext calls on through it, so
// RunCard must fill it before it installs the hook.
CardStageTable g_saved;

// Takes the place of the classifyFields stage: it builds a context for the benchmarks, then hands
// the original arguments to the saved stage and returns its answer, so the records come out of the
// normal stage. An empty result skips the capture but is still passed on.
int32_t CaptureContext(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                       int16_t width, int16_t height, int32_t language) {
  if (result->chars != nullptr && result->count > 0) {
    // Card_SplitRecognisedLines takes a buffer it may write to, so it gets a copy and the real
    // stage still receives the recogniser's result as it came. Codes take two bytes a character,
    // classes one: 12 characters need 24 and 12 bytes.
    CharBuffer copy{};
    copy.count = result->count;
    copy.chars = static_cast<CharRecord*>(std::malloc(sizeof(CharRecord) * copy.count));
    copy.codes = static_cast<uint8_t*>(std::malloc(2u * copy.count));
    copy.classes = static_cast<uint8_t*>(std::malloc(copy.count));
    std::memcpy(copy.chars, result->chars, sizeof(CharRecord) * copy.count);
    std::memcpy(copy.codes, result->codes, 2u * copy.count);
    std::memcpy(copy.classes, result->classes, copy.count);
    auto ctx = std::make_unique<FieldContext>();
    // The context is built only when the split did not return a negative value, and kept only when
    // the build returned 0; otherwise the unique_ptr drops it.
    if (Card_SplitRecognisedLines(&copy) >= 0 && Card_BuildFieldContext(&copy, ctx.get(), rect, width, height, language) == 0)
      g_contexts.push_back(std::move(ctx));
    std::free(copy.chars);
    std::free(copy.codes);
    std::free(copy.classes);
  }
  return g_saved.classifyFields(result, fields, count, rect, width, height, language);
}

// Runs one card with the ground-truth or the trained recogniser. The order matters: save the
// table, set the truth card, install the hooks, recognise, then restore the table and clear the
// card pointer. Hooks, table and truth card are global, so cards must go through one at a time.
std::vector<Record> RunCard(const cardtest::RenderedCard& card, bool truth) {
  if (!Ready()) return {};
  g_saved = Card_Stages();
  if (truth) {
    cardtest::SetTruthCard(&card);
    Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  }
  Card_Stages().classifyFields = CaptureContext;
  std::vector<Record> records = cardtest::RecogniseCardRecords(card.image);
  Card_Stages() = g_saved;
  cardtest::SetTruthCard(nullptr);
  return records;
}

// Tesseract on the whole card, then pattern rules per text line.
std::vector<Record> TesseractRecords(tesseract::TessBaseAPI& api, const cv::Mat& image) {
  // One byte per pixel, with the matrix's own step as the row length, because rows may be padded
  // beyond the image width.
  api.SetImage(image.data, image.cols, image.rows, 1, static_cast<int>(image.step));
  // Tesseract returns an array made with new[] that the caller owns, which is why the holder is
  // unique_ptr<char[]>.
  std::unique_ptr<char[]> text(api.GetUTF8Text());
  std::vector<Record> out;
  if (!text) return out;
  static const std::regex email(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})");
  static const std::regex web(R"((www\.[A-Za-z0-9.-]+|https?://[^\s]+))");
  // Either six digits with no digit on either side, so that part of a longer number does not
  // count, or a letter and digit form such as "AB1 2CD". The neighbours are matched as groups
  // because std::regex has no lookbehind.
  static const std::regex postcode(R"((^|[^0-9])([0-9]{6})([^0-9]|$)|[A-Z]{1,2}[0-9][A-Z0-9]? ?[0-9][A-Z]{2})");
  std::istringstream lines(text.get());
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    const std::string lower = Squeezed(line);
    // The first rule that matches takes the line, so a line gives at most one record. One with an
    // e-mail address and a telephone number yields type 12 alone, and the postcode rule is reached
    // only with fewer than seven digits.
    if (std::regex_search(line, m, email)) {
      out.push_back({12, m.str()});
    } else if (std::regex_search(line, m, web)) {
      out.push_back({13, m.str()});
    } else if (DigitsOf(line).size() >= 7) {
      // The fax marks are tested before the mobile ones, so a line with both becomes type 10; a
      // number without any mark falls to type 8, plain phone.
      const int type = lower.find("fax") != std::string::npos || line.find("\xe4\xbc\xa0\xe7\x9c\x9f") != std::string::npos ? 10
                       : lower.find("mob") != std::string::npos || line.find("\xe6\x89\x8b\xe6\x9c\xba") != std::string::npos ? 11
                                                                                                                 : 8;
      out.push_back({type, line});
    } else if (std::regex_search(line, m, postcode)) {
      out.push_back({6, m.str()});
    }
  }
  return out;
}

// Indexed by field type, so the order is fixed: TesseractRecords emits the bare numbers 6, 8 and
// 10 to 13, which must land on postcode, phone, fax, mobile, e-mail and web.
const char* kTypeNames[kFieldTypes] = {"name", "title", "degree", "department", "company", "address",
                                       "postcode", "mailbox", "phone", "home phone", "fax", "mobile",
                                       "e-mail", "web", "messenger", "number", "other"};

// Per engine: fields held, false records.
struct Tally {
  int fields = 0;
  // Index 0 is the engine with the ground-truth recogniser, 1 with the trained one, 2 is Tesseract
  // with the rules; PrintAccuracy's runs array has the same order.
  int held[3] = {};
  int wrong[3] = {};
};

// The library may call a benchmark function several times while it settles on an iteration count,
// so a static flag keeps the table to one printing.
void PrintAccuracy() {
  static bool done = false;
  if (done || !Ready()) return;
  done = true;
  std::map<int, Tally> tally;
  tesseract::TessBaseAPI api;
  const bool tessOk = api.Init(nullptr, "chi_sim+eng") == 0;
  double tessSeconds = 0, engineSeconds = 0;
  for (const cardtest::RenderedCard& card : HeldOut()) {
    std::vector<Record> runs[3];
    // The ground-truth run stays outside the clock; only the run with the trained recogniser
    // counts as engine time.
    runs[0] = RunCard(card, true);
    auto t0 = std::chrono::steady_clock::now();
    runs[1] = RunCard(card, false);
    engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (tessOk) {
      t0 = std::chrono::steady_clock::now();
      runs[2] = TesseractRecords(api, card.image);
      tessSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const std::vector<cardtest::TruthField> fields = cardtest::CardTruthFields(card);
    for (const cardtest::TruthField& f : fields) {
      Tally& y = tally[f.type];
      ++y.fields;
      // any_of adds 0 or 1, so a field counts once for an engine however many of its records hold
      // it, and held cannot exceed fields.
      for (int e = 0; e < 3; ++e)
        y.held[e] += std::any_of(runs[e].begin(), runs[e].end(),
                                 [&](const Record& r) { return cardtest::RecordHolds(r, f); });
    }
    // Records of a field type (not number or other) that hold no field.
    for (int e = 0; e < 3; ++e)
      for (const Record& r : runs[e])
        if (r.type >= 0 && r.type < kFieldNumber && cardtest::RecordIsFalse(r, fields)) ++tally[r.type].wrong[e];
    std::fprintf(stderr, "card %s%s done\n", card.layout.c_str(), card.chinese ? "/zh" : "/en");
  }
  const double cards = static_cast<double>(HeldOut().size());
  std::printf("Field accuracy on %zu held-out cards (FreeSans / Noto Serif CJK Bold, 90 %% size, noise sigma 10, "
              "a quarter skewed 1 degree):\n",
              HeldOut().size());
  std::printf("  %-11s %6s | %-20s | %-20s | %-20s\n", "type", "fields", "ground truth", "trained",
              "Tesseract+rules");
  std::printf("  %-11s %6s | %9s %10s | %9s %10s | %9s %10s\n", "", "", "held", "false/card", "held", "false/card",
              "held", "false/card");
  for (const auto& [type, y] : tally) {
    // The types TesseractRecords can produce. The others show "-" for Tesseract, since 0 % would
    // suggest that it had tried.
    const bool ruled = type == 6 || type == 8 || type == 10 || type == 11 || type == 12 || type == 13;
    char cells[3][2][16];
    for (int e = 0; e < 3; ++e) {
      if (e == 2 && (!ruled || !tessOk)) {
        std::snprintf(cells[e][0], sizeof cells[e][0], "-");
        std::snprintf(cells[e][1], sizeof cells[e][1], "-");
        continue;
      }
      // A type can have a row through false records alone, with no true field of that type; "-"
      // then avoids a division by zero.
      if (y.fields > 0) std::snprintf(cells[e][0], sizeof cells[e][0], "%.1f %%", 100.0 * y.held[e] / y.fields);
      else std::snprintf(cells[e][0], sizeof cells[e][0], "-");
      // cards is a double, so the fraction survives: 4 false records on 32 cards give 0.125.
      std::snprintf(cells[e][1], sizeof cells[e][1], "%.3f", y.wrong[e] / cards);
    }
    std::printf("  %-11s %6d | %9s %10s | %9s %10s | %9s %10s\n", kTypeNames[type], y.fields, cells[0][0],
                cells[0][1], cells[1][0], cells[1][1], cells[2][0], cells[2][1]);
  }
  std::printf("  engine (trained recogniser): %.0f ms per card", 1000.0 * engineSeconds / cards);
  // Both sums cover the same cards. A ratio above 1 means Tesseract took longer.
  if (tessOk)
    std::printf("; Tesseract: %.0f ms per card (%.2f x the engine)", 1000.0 * tessSeconds / cards,
                tessSeconds / engineSeconds);
  std::printf("\n");
}

// Contexts of the held-out set as the ground-truth recogniser gives them.
const std::vector<std::unique_ptr<FieldContext>>& Contexts() {
  // The refill happens once. PrintAccuracy may already have left contexts from both recognisers
  // here, so the list is cleared first. After this no further card should go through RunCard, as
  // its context would be added to the list being timed.
  static const bool filled = [] {
    g_contexts.clear();
    for (const cardtest::RenderedCard& card : HeldOut()) RunCard(card, true);
    return true;
  }();
  (void)filled;
  return g_contexts;
}

void BM_ScoreLines(benchmark::State& state) {
  // Comes before Contexts(), which clears what the accuracy runs captured, and before the timed
  // loop.
  PrintAccuracy();
  const auto& contexts = Contexts();
  if (contexts.empty()) {
    state.SkipWithError("no contexts");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Field_ScoreLines(contexts[i].get()));
    // Goes round the set, so the mean time covers cards of all layouts instead of one.
    i = (i + 1) % contexts.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per card");
}
BENCHMARK(BM_ScoreLines);

// One keyword against one line, in the form each search takes: 16-bit codes for the engine, bytes
// for TRE. k is the number of edits allowed. line is borrowed from g_contexts, so a pair is usable
// only while those contexts live.
struct Pair {
  std::vector<uint16_t> keyword;
  std::string keywordBytes;
  int k;
  const FieldLine* line;
  std::string lineBytes;
};

// Latin keywords of the fuzzy table against the Latin lines of the set.
const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::vector<Pair> out;
    const auto& contexts = Contexts();
    // The check follows the call to Contexts(), which runs the initialisation by way of RunCard.
    // Without a model the list stays empty and both search benchmarks report an error.
    if (Card_FieldModel == nullptr) return out;
    const KeywordTable& table = Card_FieldModel->tables[0];
    const KeywordEntry* e = Field_Entry(table.firstEntry);
    // Entries are reached by stepping from one to the next, not by index. The step sits in the
    // loop header so that a skipped entry still moves e on.
    for (int i = 0; i < table.total; ++i, e = Field_NextEntry(e)) {
      if (e->script != 'e' || e->length == 0 || e->length > 32) continue;
      Pair p;
      for (int j = 0; j < e->length; ++j) {
        p.keyword.push_back(Field_EntryCode(*e, j));
        p.keywordBytes.push_back(static_cast<char>(Field_EntryCode(*e, j)));
      }
      // One edit for every four characters, with length 3 raised to one: lengths 1 and 2 allow 0,
      // lengths 3 to 7 allow 1, 8 allows 2 and 32 allows 8.
      p.k = e->length == 3 ? 1 : e->length / 4;
      for (const auto& ctx : contexts)
        for (int l = 0; l < ctx->lineCount; ++l) {
          const FieldLine& line = ctx->lines[static_cast<size_t>(l)];
          if (line.chineseLine) continue;
          // p is reused for all lines of a keyword: only the line and its bytes change, and
          // push_back stores a copy.
          p.line = &line;
          p.lineBytes.clear();
          for (int c = 0; c < Field_SpacedLength(line); ++c) p.lineBytes.push_back(static_cast<char>(line.spacedText[c]));
          out.push_back(p);
        }
    }
    return out;
  }();
  return pairs;
}

// r is read only after the search has returned 0. The caller supplies the matrix, so allocating it
// is not part of the measured time.
bool EngineFinds(MatchMatrix* m, const Pair& p) {
  ApproxResult r;
  const int L = Field_SpacedLength(*p.line);
  return Field_ApproxSearch(&r, m, p.line->spacedText, L, L, p.keyword.data(), static_cast<int>(p.keyword.size()),
                            p.k, 0) == 0 &&
         r.errors <= p.k;
}

// Owns a compiled pattern and frees it only if the compilation succeeded. Instances stay behind
// unique_ptr and are passed by reference; a copy would free the same pattern twice.
struct TrePattern {
  regex_t re{};
  bool ok = false;
  explicit TrePattern(const std::string& s) {
    // REG_LITERAL makes the keyword plain text, so a dot in it matches a dot and not any
    // character.
    ok = tre_regncomp(&re, s.data(), s.size(), REG_LITERAL) == REG_OK;
  }
  ~TrePattern() {
    if (ok) tre_regfree(&re);
  }
};

bool TreFinds(const TrePattern& pattern, const Pair& p) {
  regaparams_t params;
  tre_regaparams_default(&params);
  // With every edit costing 1, the total cost is the number of edits, comparable with the engine's
  // errors. For k = 2, an insertion plus a substitution passes and a third edit fails.
  params.cost_ins = params.cost_del = params.cost_subst = 1;
  params.max_cost = params.max_err = p.k;
  params.max_ins = params.max_del = params.max_subst = p.k;
  regamatch_t match{};
  return tre_reganexec(&pattern.re, p.lineBytes.data(), p.lineBytes.size(), &match, params, 0) == REG_OK;
}

std::map<std::string, std::unique_ptr<TrePattern>>& Patterns() {
  static std::map<std::string, std::unique_ptr<TrePattern>> patterns;
  return patterns;
}

const TrePattern& PatternOf(const std::string& s) {
  // operator[] puts in an empty pointer on the first request, which is then filled, so each
  // distinct keyword is compiled once. The pattern's address stays the same as the map grows, so
  // callers may keep it.
  auto& p = Patterns()[s];
  if (!p) p = std::make_unique<TrePattern>(s);
  return *p;
}

void BM_FieldApproxSearch(benchmark::State& state) {
  const auto& pairs = Pairs();
  std::unique_ptr<MatchMatrix, void (*)(MatchMatrix*)> m(Field_AllocMatchMatrix(), Field_FreeMatchMatrix);
  if (pairs.empty() || !m) {
    state.SkipWithError("no pairs");
    return;
  }
  // The comparison runs once, ahead of the timed loop, even if the library calls the function
  // again.
  static bool printed = false;
  if (!printed) {
    printed = true;
    int agree = 0, engineFound = 0, treFound = 0;
    for (const Pair& p : pairs) {
      const bool a = EngineFinds(m.get(), p);
      const bool b = TreFinds(PatternOf(p.keywordBytes), p);
      // Agreement counts pairs that both find and pairs that both miss. Equal totals alone would
      // not show it, as the two could find different pairs.
      agree += a == b;
      engineFound += a;
      treFound += b;
    }
    std::printf("Approximate search: %zu keyword-line pairs, found by the engine %d, by TRE %d, agreement %.2f %%\n",
                pairs.size(), engineFound, treFound, 100.0 * agree / pairs.size());
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EngineFinds(m.get(), pairs[i]));
    i = (i + 1) % pairs.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per keyword and line");
}
BENCHMARK(BM_FieldApproxSearch);

void BM_TreApproxSearch(benchmark::State& state) {
  const auto& pairs = Pairs();
  if (pairs.empty()) {
    state.SkipWithError("no pairs");
    return;
  }
  // Compilation and map lookups are done here, so the loop times the search alone. Entry i belongs
  // to pair i.
  std::vector<const TrePattern*> patterns;
  for (const Pair& p : pairs) patterns.push_back(&PatternOf(p.keywordBytes));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TreFinds(*patterns[i], pairs[i]));
    i = (i + 1) % pairs.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per keyword and line");
}
BENCHMARK(BM_TreApproxSearch);

}  // namespace

BENCHMARK_MAIN();
