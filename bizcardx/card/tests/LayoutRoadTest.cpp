// The rendered card set through the card export with the trained model: the
// line images handed to recognition are compared with the rendered lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bizcardx/Card50.h"
#include "pipeline/Stages.h"
#include "testsupport/CardRenderer.h"
#include "win/codepage.h"

namespace {

// Runs rendered cards through the public export and checks what layout hands to later stages. The
// fixture swaps two stage table entries for recorders that copy their input into globals and then
// call the saved stage, while an observer keeps the one-bit recognition image. Run clears those
// recordings and processes one card; Compare then measures how much ink of each rendered line
// ended up in each recorded line image. Since the recordings are globals, they must be read before
// the next Run.
const std::string kModelDir = BIZCARDX_MODEL_DIR;

struct HandedLine {
  int16_t top, left, right, bottom;
  int16_t direction;
  std::vector<uint8_t> bits;
};

// Stage entries are plain functions with no room for a fixture pointer, so the recordings live at
// file scope.
std::vector<HandedLine> g_lines;
std::vector<uint8_t> g_rec;
int g_recW = 0;
int g_recH = 0;
std::vector<std::vector<cv::Rect>> g_rows;  // character boxes per classified row
CardStageTable g_saved;

// Copies each line image before passing the call on. A line's bits are stored along its reading
// direction, so a vertical line has rows as wide as its box is high. Edges are inclusive and rows
// are padded to whole bytes: a horizontal box from 10 to 29 is 20 pixels wide and takes 3 bytes a
// row.
int32_t RecordLines(CardRun& run, CharBuffer* result, uint8_t* orientation, int width, int height,
                    LineImage* lines, int count) {
  for (int i = 0; i < count; ++i) {
    const LineImage& l = lines[i];
    const bool vertical = l.direction != 0;
    const int bw = vertical ? l.bottom - l.top + 1 : l.right - l.left + 1;
    const int bh = vertical ? l.right - l.left + 1 : l.bottom - l.top + 1;
    // The initialiser follows the member order top, left, right, bottom, not the left, top order
    // of CardBox.
    HandedLine h{l.top, l.left, l.right, l.bottom, l.direction, {}};
    h.bits.assign(l.bits, l.bits + static_cast<size_t>((bw + 7) / 8) * bh);
    g_lines.push_back(std::move(h));
  }
  return g_saved.recogniseLines(run, result, orientation, width, height, lines, count);
}

int32_t RecordRows(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                   int16_t width, int16_t height, int32_t language) {
  for (int i = 0; result->chars != nullptr && i < result->count; ++i) {
    const CharRecord& c = result->chars[i];
    // Rows are indexed by number, so a number that no character carries leaves an empty entry,
    // which readers of g_rows must skip.
    if (c.row >= g_rows.size()) g_rows.resize(c.row + 1);
    g_rows[c.row].emplace_back(c.left, c.top, c.width, c.height);
  }
  return g_saved.classifyFields(result, fields, count, rect, width, height, language);
}

void KeepRecognition(const char* name, const uint8_t* pixels, int w, int h, int bits) {
  // The observer is told about other stages too; only the packed one-bit image matches the size
  // computed below.
  if (std::strcmp(name, "recognition") != 0 || bits != 1) return;
  g_rec.assign(pixels, pixels + static_cast<size_t>((w + 7) / 8) * h);
  g_recW = w;
  g_recH = h;
}

class LayoutRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    // The table must be copied before its entries are replaced, or the recorders would forward to
    // themselves without end.
    g_saved = Card_Stages();
    Card_Stages().recogniseLines = RecordLines;
    Card_Stages().classifyFields = RecordRows;
    Card_StageObserver = KeepRecognition;
  }
  void TearDown() override {
    Card_Stages() = g_saved;
    Card_StageObserver = nullptr;
    Card50_UnInitialize();
  }

  // Runs a card; returns the recognition scale.
  float Run(const cv::Mat& image) {
    g_lines.clear();
    g_rows.clear();
    g_rec.clear();
    fields_.assign(kCardMaxFields, CardField{});
    count_ = 0;
    uint8_t* out = nullptr;
    uint16_t ow = 0, oh = 0;
    int32_t angle = 0;
    float scale = 0;
    const int32_t rc = Card50_RecogniseSingleCardN(fields_.data(), &count_, &out, &ow, &oh, &angle,
                                                   &scale, image.data, image.cols, image.rows, 1);
    // The returned image can be the input itself, whose memory belongs to the cv::Mat and must not
    // be released here.
    if (out != image.data) Card50_FreeImage(out);
    // Layout is done either way: a card whose lines all read as noise ends
    // in the field stage.
    EXPECT_TRUE(rc == 0 || rc == kCardUnsupported) << rc;
    return scale;
  }

  // The records of the last card run.
  std::vector<CardField> fields_;
  uint16_t count_ = 0;
};

struct Match {
  std::vector<int> best;       // per rendered line: the line image holding most of its ink
  std::vector<bool> good;      // per rendered line
  std::vector<int> firstSeen;  // per rendered line: index of its best line image
};

// Ink of each rendered line per line image, through a label map of the
// rendered characters on the recognition image.
Match Compare(const cardtest::RenderedCard& card, float scale) {
  const int n = static_cast<int>(card.lines.size());
  // One entry per recognition pixel: the index of the rendered line it belongs to, or -1 for none.
  std::vector<int16_t> label(static_cast<size_t>(g_recW) * g_recH, -1);
  for (int t = 0; t < n; ++t)
    for (const cv::Rect& c : card.lines[t].chars) {
      // Character boxes are scaled to the recognition image, widened by 2 pixels and clamped. With
      // scale 0.5, a box at x 101 of width 20 covers columns 48 to 62.
      const int x0 = std::max(0, static_cast<int>(c.x * scale) - 2);
      const int y0 = std::max(0, static_cast<int>(c.y * scale) - 2);
      const int x1 = std::min(g_recW - 1, static_cast<int>((c.x + c.width) * scale) + 2);
      const int y1 = std::min(g_recH - 1, static_cast<int>((c.y + c.height) * scale) + 2);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) label[static_cast<size_t>(y) * g_recW + x] = static_cast<int16_t>(t);
    }
  const int stride = (g_recW + 7) / 8;
  // Counts only ink present in the recognition image, so ink lost before layout is not held
  // against it.
  std::vector<long> total(n, 0);
  for (int y = 0; y < g_recH; ++y)
    for (int x = 0; x < g_recW; ++x) {
      const int t = label[static_cast<size_t>(y) * g_recW + x];
      // The leftmost pixel is the highest bit: x = 10 is mask 0x20 of byte 1.
      if (t >= 0 && (g_rec[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x & 7)))) ++total[t];
    }
  const int m = static_cast<int>(g_lines.size());
  std::vector<std::vector<long>> held(m, std::vector<long>(n, 0));
  for (int i = 0; i < m; ++i) {
    const HandedLine& l = g_lines[i];
    const bool vertical = l.direction != 0;
    const int bw = vertical ? l.bottom - l.top + 1 : l.right - l.left + 1;
    const int bh = vertical ? l.right - l.left + 1 : l.bottom - l.top + 1;
    const int bs = (bw + 7) / 8;
    for (int r = 0; r < bh; ++r)
      for (int c = 0; c < bw; ++c) {
        if (!(l.bits[static_cast<size_t>(r) * bs + c / 8] & (0x80 >> (c & 7)))) continue;
        // Maps a line pixel back to the card. A vertical line is stored turned: its first row is
        // the rightmost column, and moving along a row goes down the card. With right 59 and top
        // 100, row 0, column 5 is pixel (59, 105).
        const int x = vertical ? l.right - r : l.left + c;
        const int y = vertical ? l.top + c : l.top + r;
        if (x < 0 || y < 0 || x >= g_recW || y >= g_recH) continue;
        const int t = label[static_cast<size_t>(y) * g_recW + x];
        if (t >= 0) ++held[i][t];
      }
  }
  Match out;
  out.best.assign(n, -1);
  out.good.assign(n, false);
  for (int t = 0; t < n; ++t) {
    long most = 0;
    for (int i = 0; i < m; ++i)
      if (held[i][t] > most) {
        most = held[i][t];
        out.best[t] = i;
      }
    // Whole means at least nine tenths of the ink: of 200 pixels, 180 pass and 179 do not.
    if (out.best[t] < 0 || total[t] == 0 || 10 * most < 9 * total[t]) continue;
    // The line image holds no other rendered line's ink (beyond stray edges).
    bool alone = true;
    // Up to a twentieth of another line's ink is tolerated: 10 pixels of a line of 200 pass, 11 do
    // not.
    for (int u = 0; u < n; ++u)
      if (u != t && 20 * held[out.best[t]][u] > total[u]) alone = false;
    out.good[t] = alone;
  }
  return out;
}

// Lines of these layouts must each arrive whole and alone; lines of other layouts count only
// towards the overall share.
bool OneColumn(const std::string& layout) {
  return layout == "left-column" || layout == "centred-name" || layout == "tight-pitch" ||
         layout == "chinese-latin-name" || layout == "spaced-name";
}

TEST_F(LayoutRoad, RenderedLinesArriveWholeAloneAndInReadingOrder) {
  const std::vector<cardtest::RenderedCard> set = cardtest::CardSet(1, 18);
  int lines = 0;
  int good = 0;
  std::string report;
  for (const cardtest::RenderedCard& card : set) {
    const float scale = Run(card.image);
    // Run empties g_rec but leaves its width and height, so Compare must not index it when no
    // image was recorded.
    ASSERT_FALSE(g_rec.empty());
    const Match m = Compare(card, scale);
    const std::string name = card.layout + (card.chinese ? "/zh" : "/en");
    for (size_t t = 0; t < card.lines.size(); ++t) {
      ++lines;
      good += m.good[t];
      if (!m.good[t]) report += name + ": \"" + card.lines[t].text + "\"\n";
      if (OneColumn(card.layout)) {
        EXPECT_TRUE(m.good[t]) << name << " line " << t << " " << card.lines[t].text;
      }
      if (card.lines[t].vertical && m.best[t] >= 0) {
        EXPECT_NE(g_lines[m.best[t]].direction, 0) << name << " line " << t;
      }
    }
    // The checks below expect rows from top to bottom, each read left to right, which does not
    // describe vertical columns.
    if (card.layout == "vertical-chinese") continue;
    // Reading order: a later line image never lies in an earlier row, and
    // one in the same row lies further right.
    for (size_t i = 0; i < g_lines.size(); ++i)
      for (size_t j = i + 1; j < g_lines.size(); ++j) {
        const HandedLine& a = g_lines[i];
        const HandedLine& b = g_lines[j];
        // Two lines share a row when they overlap by more than a third of the shorter one: with a
        // height of 30, 11 is enough and 10 is not. Boxes that lie apart give a negative overlap
        // and fail the test.
        const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
        const int shorter = std::min(a.bottom - a.top, b.bottom - b.top);
        EXPECT_FALSE(b.bottom < a.top) << name << " lines " << i << ", " << j;
        if (3 * overlap > shorter) {
          EXPECT_LT(a.left, b.left) << name << " lines " << i << ", " << j;
        }
      }
  }
  std::printf("rendered lines %d, whole and alone %d (%.1f %%)\n%s", lines, good,
              100.0 * good / std::max(lines, 1), report.c_str());
  EXPECT_GE(100 * good, 95 * lines);
}

TEST_F(LayoutRoad, SkewedAndTurnedCardsKeepTheirLineCount) {
  // The framed card is left out: a skewed frame leaves a corner that rule
  // removal does not take, and the line filter keeps it.
  for (const std::string& layout : cardtest::CardLayouts()) {
    if (layout == "framed-logo") continue;
    cardtest::RenderedCard card = cardtest::MakeLayoutCard(layout, layout.size() % 2 == 0, 5);
    Run(card.image);
    const size_t upright = g_lines.size();
    // The upright count is the yardstick for the variants below, so it is first checked against
    // the rendered truth.
    EXPECT_EQ(upright, card.lines.size()) << layout;
    // Pairs of skew in degrees and quarter turns; each variant changes just one of the two.
    for (const auto& [skew, turns] : {std::pair{1.0, 0}, std::pair{-1.0, 0}, std::pair{0.0, 1}}) {
      cardtest::CardScene scene = card.scene;
      scene.skewDegrees = skew;
      scene.quarterTurns = turns;
      // The same landscape card, turned on a portrait image.
      if (turns % 2 != 0) std::swap(scene.imageWidth, scene.imageHeight);
      Run(cardtest::RenderCard(scene));
      EXPECT_EQ(g_lines.size(), upright) << layout << " skew " << skew << " turns " << turns;
    }
  }
}

TEST_F(LayoutRoad, TwoColumnsReachClassificationAsSeparateRows) {
  const cardtest::RenderedCard card = cardtest::MakeLayoutCard("two-columns", true, 3);
  const float scale = Run(card.image);
  int leftEdge = INT32_MAX;
  int rightOfLeft = 0;
  for (const cardtest::TruthLine& t : card.lines) {
    // A line belongs to the column in which its ink starts.
    if (t.ink.x < card.image.cols / 2) {
      rightOfLeft = std::max(rightOfLeft, t.ink.x + t.ink.width);
    } else {
      leftEdge = std::min(leftEdge, t.ink.x);
    }
  }
  // The middle of the gutter, moved to recognition scale because the recorded boxes are in that
  // scale: edges at 400 and 500 with scale 0.5 give 225.
  const int split = static_cast<int>((rightOfLeft + leftEdge) / 2 * scale);
  int rows = 0;
  for (const std::vector<cv::Rect>& row : g_rows) {
    if (row.empty()) continue;
    ++rows;
    int left = INT32_MAX;
    int right = 0;
    for (const cv::Rect& c : row) {
      left = std::min(left, c.x);
      right = std::max(right, c.x + c.width);
    }
    // A row with characters on both sides of the gutter means that the columns were joined.
    EXPECT_FALSE(left < split && right > split) << "row from " << left << " to " << right;
  }
  // Without a minimum, the loop would also pass when no row was recorded.
  EXPECT_GE(rows, 6);
}

TEST_F(LayoutRoad, RecognisedLinesBecomeTypedRecords) {
  for (bool chinese : {false, true}) {
    cardtest::CardScene scene;
    if (chinese)
      scene.lines = {"\xe5\xbc\xa0\xe4\xbc\x9f", "\xe9\x94\x80\xe5\x94\xae\xe7\xbb\x8f\xe7\x90\x86",
                     "13900001111", "\xe5\x8c\x97\xe4\xba\xac\xe5\xb8\x82\xe6\x9c\x9d\xe9\x98\xb3\xe5\x8c\xba"};
    else
      scene.lines = {"Jane Doe", "Sales Manager", "55501002200", "Example Trading Ltd"};
    // A line of tildes stands for noise; no record may carry it through to the output.
    scene.lines.push_back("~~~~~~~~~~~~");
    Run(cardtest::RenderCard(scene));
    std::vector<std::pair<int, std::string>> records;  // type, UTF-8 text
    for (int i = 0; i < count_; ++i) {
      const CardField& f = fields_[static_cast<size_t>(i)];
      records.emplace_back(f.type, win::FromUtf16(reinterpret_cast<const char16_t*>(f.text), CP_UTF8));
    }
    ASSERT_FALSE(records.empty());
    std::string listed;
    for (const auto& [type, text] : records) listed += std::to_string(type) + " " + text + "\n";
    SCOPED_TRACE(listed);
    for (const auto& [type, text] : records) EXPECT_EQ(text.find("~~"), std::string::npos) << text;
    // Records must come ordered by type; equal types may follow each other.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    // An unlabelled digit line in a telephone's form is a phone; one of a
    // mobile's prefix a mobile.
    const int numberType = chinese ? 11 : 8;
    const auto number = std::find_if(records.begin(), records.end(),
                                     [&](const auto& r) { return r.first == numberType; });
    ASSERT_NE(number, records.end());
    EXPECT_EQ(number->second, chinese ? "13900001111" : "55501002200");
  }
}

}  // namespace
