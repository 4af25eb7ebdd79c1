// The orientation vote on rendered Chinese cards and on Latin cards (read
// in a Latin language, so the vote runs the Latin classifier) in four
// quarter turns: right turns and vote time per card, beside Tesseract's
// orientation detection (osd) on the same images.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bizcardx/Card50.h"
#include "linerec/LineRecognition.h"
#include "testsupport/CardRenderer.h"

namespace {

// Renders each card text in four turns, puts every image through the recogniser and counts how
// often its orientation vote and Tesseract's are right. ReportOrientationOf swaps the
// voteOrientation entry of the stage table for TimedVote, which passes the call on to the saved
// entry and leaves the result and the time in globals. ReadCard drops the recogniser's own outputs
// and returns that result. The table is saved before the swap and put back before the engine is
// uninitialised.
struct TurnedCard {
  cv::Mat image;
  int turns;  // clockwise quarter turns the card was captured in
};

// Takes at most eight layouts in four turns each, so no more than 32 images. They are rendered on
// the first call and kept.
const std::vector<TurnedCard>& Cards() {
  static const std::vector<TurnedCard> cards = [] {
    std::vector<TurnedCard> out;
    const auto& layouts = cardtest::CardLayouts();
    for (size_t i = 0; i < layouts.size() && i < 8; ++i) {
      cardtest::CardScene scene = cardtest::MakeLayoutCard(layouts[i], true, 7 + static_cast<unsigned>(i)).scene;
      for (int t = 0; t < 4; ++t) {
        scene.quarterTurns = t;
        out.push_back({cardtest::RenderCardWithTruth(scene).image, t});
      }
    }
    return out;
  }();
  return cards;
}

const std::vector<TurnedCard>& LatinCards() {
  static const std::vector<TurnedCard> cards = [] {
    const std::vector<std::vector<std::string>> texts = {
        {"John Smith", "Sales Manager", "Tel 555 0100 2200", "www.example.com", "Example Trading Ltd"},
        {"Mary Jones", "Chief Engineer", "mary.jones@example.org", "Fax 555 0199", "Northwind Systems"},
        {"Peter Brown", "Director", "Phone +44 20 7946 0000", "peter@brown-design.co.uk", "Brown Design"},
        {"Anna Lee", "Account Manager", "Mobile 0400 123 456", "www.lee-partners.com", "Lee and Partners"},
    };
    std::vector<TurnedCard> out;
    for (const auto& lines : texts) {
      cardtest::CardScene scene;
      scene.lines = lines;
      scene.textPixels = 40;
      for (int t = 0; t < 4; ++t) {
        scene.quarterTurns = t;
        cardtest::CardScene turned = scene;
        // Turns 1 and 3 lay the card on its side, so width and height change places. The swap is
        // made on a copy, because turn 2 would otherwise start from the swapped sizes of turn 1.
        if (t % 2 != 0) std::swap(turned.imageWidth, turned.imageHeight);
        out.push_back({cardtest::RenderCard(turned), t});
      }
    }
    return out;
  }();
  return cards;
}

// Holds the original stages during the swap. TimedVote must call through it, since a call through
// the live table would come straight back to TimedVote.
LineStageTable g_saved;
uint8_t g_voted = 255;
double g_voteSeconds = 0;

int32_t TimedVote(CardRun& run, LineImage* lines, const int32_t* order, int n, LinePiece* pieces,
                  const LinePieceSpan* spans, uint8_t* orientation) {
  const auto t0 = std::chrono::steady_clock::now();
  const int32_t rc = g_saved.voteOrientation(run, lines, order, n, pieces, spans, orientation);
  g_voteSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  g_voted = *orientation;
  return rc;
}

uint8_t ReadCard(const cv::Mat& image) {
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0, ow = 0, oh = 0;
  uint8_t* out = nullptr;
  int32_t angle = 0;
  float scale = 0;
  // 255 stands for no decision. With this reset, a card whose reading ends before the vote counts
  // as undecided and does not take over the previous card's result.
  g_voted = 255;
  Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale, image.data,
                              image.cols, image.rows, 1);
  // The output picture can be the input buffer itself, which belongs to the cv::Mat, so just a
  // separate one is handed back to the library.
  if (out != nullptr && out != image.data) Card50_FreeImage(out);
  return g_voted;
}

}  // namespace

void ReportOrientationOf(const char* what, const std::vector<TurnedCard>& cards, int language) {
  Card50_SetLang(language);
  if (Card50_Initialize(BIZCARDX_MODEL_DIR, nullptr, nullptr, nullptr, nullptr) != 0) return;
  g_saved = Card_LineStages();
  Card_LineStages().voteOrientation = TimedVote;
  tesseract::TessBaseAPI osd;
  const bool haveOsd = osd.Init(nullptr, "osd") == 0;
  if (haveOsd) osd.SetPageSegMode(tesseract::PSM_OSD_ONLY);
  int right[4] = {}, undecided[4] = {}, tessRight[4] = {}, seen[4] = {};
  double tessSeconds = 0;
  g_voteSeconds = 0;
  for (const TurnedCard& c : cards) {
    const uint8_t voted = ReadCard(c.image);
    ++seen[c.turns];
    // A right vote is the rest of the full circle: a card captured at turn 1 needs 3, one at turn
    // 3 needs 1, and the modulo makes 4 into 0 for an upright card. 255 matches none of these.
    right[c.turns] += voted == (4 - c.turns) % 4;
    undecided[c.turns] += voted == 255;
    // Without the osd data the vote is still measured; Tesseract's column and the ratio are then
    // printed as 0.
    if (!haveOsd) continue;
    const auto t0 = std::chrono::steady_clock::now();
    osd.SetImage(c.image.data, c.image.cols, c.image.rows, 1, static_cast<int>(c.image.step));
    osd.SetSourceResolution(300);
    int degrees = -1;
    float confidence = 0, scriptConfidence = 0;
    const char* script = nullptr;
    // Tesseract reports the clockwise turn of the input.
    if (osd.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence))
      tessRight[c.turns] += degrees == 90 * c.turns;
    tessSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Card_LineStages() = g_saved;
  Card50_UnInitialize();
  Card50_SetLang(0);
  const double n = static_cast<double>(cards.size());
  std::printf("orientation vote, %s (%zu images)\n", what, cards.size());
  std::printf("%-6s %6s %8s %10s %10s\n", "turn", "cards", "vote ok", "undecided", "osd ok");
  for (int t = 0; t < 4; ++t)
    std::printf("%-6d %6d %8d %10d %10d\n", t, seen[t], right[t], undecided[t], tessRight[t]);
  std::printf("vote %.2f ms/card, osd %.2f ms/card (ratio %.4f)\n", 1000 * g_voteSeconds / n,
              1000 * tessSeconds / n, tessSeconds > 0 ? g_voteSeconds / tessSeconds : 0.0);
  std::fflush(stdout);
}

void ReportOrientation() {
  ReportOrientationOf("rendered Chinese cards", Cards(), 0);
  ReportOrientationOf("rendered Latin cards, English", LatinCards(), 16);
}
