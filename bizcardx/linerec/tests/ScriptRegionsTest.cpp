// Script regions of a line on drawn lines of boxes: the card-script and
// density shortcuts, phrases, the colon between a label and a number, and
// the joins.
#include <gtest/gtest.h>

#include <vector>

#include "CharRows.h"
#include "linerec/LinePieces.h"
#include "linerec/ScriptRegions.h"
#include "seam/EngineState.h"

namespace {

using linerectest::ScriptWords;

// A horizontal line of solid boxes, cut into pieces as the driver cuts it.
struct DrawnLine {
  int length, thickness;
  std::vector<uint8_t> bits;
  LineImage line{};
  std::vector<LinePiece> pieces = std::vector<LinePiece>(kPieceRoom);
  LinePieceSpan span{};
  std::vector<ScriptRegion> regions = std::vector<ScriptRegion>(kRegionRoom);
  int count = 0;

  DrawnLine(int l, int t) : length(l), thickness(t), bits(static_cast<size_t>((l + 7) / 8 * t)) {}
  void Box(int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) bits[y * ((length + 7) / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  // Boxes of the given widths and heights side by side, bottoms aligned.
  int Run(int x, const std::vector<std::pair<int, int>>& sizes, int gap, int bottom) {
    for (auto [w, h] : sizes) {
      Box(x, x + w - 1, bottom - h + 1, bottom);
      x += w + gap;
    }
    return x;
  }
  int32_t Find(const CardRun& run, int densityOverride = -1) {
    line = {0, 0, static_cast<int16_t>(length - 1), static_cast<int16_t>(thickness - 1), 0, 0, bits.data()};
    int32_t order = 0;
    EXPECT_GE(Card_CutLinesIntoPieces(pieces.data(), &order, &span, &line, 1), 0);
    if (densityOverride >= 0) span.density = static_cast<int16_t>(densityOverride);
    return Card_FindScriptRegions(run, regions.data(), &count, &line, pieces.data(), &span, length, thickness, 0);
  }
};

// Whole lines by card script and density.
TEST(ScriptRegions, WholeLineShortcuts) {
  struct Case {
    int mode, card, density, rows;
    int16_t kind;
  } cases[] = {
      {0, 16, 100, 1, kRegionLatin},     // a card judged Latin
      {0, 16, 450, 1, kRegionDenseLatin},
      {16, 16, 450, 1, kRegionLatin},    // the language itself is Latin
      {0, 255, 301, 1, kRegionChinese},  // dense
      {0, 255, 100, 2, kRegionChinese},  // two text rows
  };
  for (const Case& c : cases) {
    ScriptWords words(c.mode, c.card);
    DrawnLine d(400, c.rows == 2 ? 80 : 40);
    for (int r = 0; r < c.rows; ++r) d.Run(10, {{14, 30}, {6, 30}, {14, 20}, {14, 20}, {14, 30}}, 3, 34 + 40 * r);
    ASSERT_EQ(d.Find(words.run, c.density), 0);
    ASSERT_EQ(d.count, 1) << c.density;
    EXPECT_EQ(d.regions[0].kind, c.kind) << c.mode << " " << c.density;
    EXPECT_EQ(d.regions[0].right, 399);
    EXPECT_EQ(d.regions[0].bottom, d.thickness - 1);
    if (c.card == 255) {
      EXPECT_EQ(d.line.rowCount, c.rows);
    }
  }
}

// Pieces judged Latin (a row under 12 rows high) stay Latin only while the
// line's density is low.
TEST(ScriptRegions, AllLatinDenseLineIsChinese) {
  ScriptWords words(0, 255);
  for (auto [density, kind] : {std::pair{250, kRegionChinese}, std::pair{150, kRegionLatin}}) {
    DrawnLine d(300, 30);
    d.Run(10, {{9, 10}, {8, 10}, {9, 10}, {8, 10}, {9, 10}}, 2, 20);
    ASSERT_EQ(d.Find(words.run, density), 0);
    ASSERT_EQ(d.count, 1);
    EXPECT_EQ(d.regions[0].kind, kind) << density;
  }
}

// 电话：010-6543 2100 drawn as two hanzi, a colon and digits of varied
// widths: the colon followed by the widest gap splits label and number.
TEST(ScriptRegions, LabelColonAndNumberJudgedApart) {
  ScriptWords words(0, 255);
  DrawnLine d(460, 40);
  int x = d.Run(10, {{30, 30}, {30, 30}}, 4, 34);
  d.Box(x + 2, x + 5, 12, 15);  // the colon's two dots
  d.Box(x + 2, x + 5, 24, 27);
  const int colonRight = x + 5;
  x += 14;
  const int digitsLeft = x;
  d.Run(x, {{16, 30}, {7, 30}, {16, 30}, {10, 3}, {16, 30}, {16, 30}, {17, 30}, {16, 30}, {16, 30}, {7, 30}, {16, 30}, {16, 30}},
        4, 34);
  ASSERT_EQ(d.Find(words.run), 0);
  ASSERT_EQ(d.count, 2);
  EXPECT_EQ(d.regions[0].kind, kRegionChinese);
  EXPECT_EQ(d.regions[0].right, colonRight);
  EXPECT_EQ(d.regions[0].lastPiece, 2);
  EXPECT_EQ(d.pieces[2].kind, kPieceColon);
  EXPECT_EQ(d.regions[1].kind, kRegionLatin);
  EXPECT_EQ(d.regions[1].left, digitsLeft);
  EXPECT_EQ(d.regions[1].firstPiece, 3);
  EXPECT_EQ(d.regions[1].right, 459);
}

// 分机 8021 on a photo: two hanzi beside four digits, the typical glyph
// a digit and one digit grown by the blur past matching it. The hanzi,
// square and a third taller than the digits, do not make the run Latin,
// nor does one in two pieces that together fill a square (邮 of 邮编
// 100080 in a Song face); tall pieces that are not square still do.
TEST(ScriptRegions, HanziBesideMoreDigitsKeepTheRunChinese) {
  const struct {
    std::vector<std::pair<int, int>> sizes;  // width, height
    int gap;
    int kind;
  } cases[] = {
      {{{36, 35}, {37, 36}, {17, 30}, {18, 26}, {17, 27}, {14, 27}}, 9, kRegionChinese},
      {{{22, 35}, {24, 36}, {17, 30}, {18, 26}, {17, 27}, {14, 27}}, 9, kRegionLatin},
      {{{15, 24}, {10, 24}, {26, 27}, {8, 19}, {13, 18}, {14, 18}, {14, 18}, {14, 18}, {13, 19}}, 2, kRegionChinese},
  };
  for (const auto& c : cases) {
    std::vector<LinePiece> pieces;
    int x = 80;
    for (auto [w, h] : c.sizes) {
      LinePiece p{};
      p.left = static_cast<int16_t>(x);
      p.right = static_cast<int16_t>(x + w - 1);
      p.bottom = 76;
      p.top = static_cast<int16_t>(77 - h);
      p.width = static_cast<int16_t>(w);
      p.height = static_cast<int16_t>(h);
      pieces.push_back(p);
      x += w + c.gap;
    }
    int kind = -1, tw = 0, th = 0;
    ASSERT_EQ(Card_JudgeRunScript(&kind, &tw, &th, pieces.data(), 0, static_cast<int>(pieces.size()) - 1), 0);
    EXPECT_EQ(kind, c.kind) << c.sizes[0].first;
  }
}

// A last phrase narrower than twice its height joins the one before.
TEST(ScriptRegions, ShortLastPhraseJoins) {
  for (int tail : {1, 3}) {
    DrawnLine d(10 + 5 * 34 + 50 + tail * 34 - 4, 40);
    const int x = d.Run(10, {{30, 30}, {30, 30}, {30, 30}, {30, 30}, {30, 30}}, 4, 34);
    d.Run(x - 4 + 50, std::vector<std::pair<int, int>>(static_cast<size_t>(tail), {30, 30}), 4, 34);
    int32_t order = 0;
    d.line = {0, 0, static_cast<int16_t>(d.length - 1), 39, 0, 0, d.bits.data()};
    ASSERT_EQ(Card_CutLinesIntoPieces(d.pieces.data(), &order, &d.span, &d.line, 1), 0);
    int n = 0;
    ASSERT_EQ(Card_CutLineIntoPhrases(d.regions.data(), &n, d.bits.data(), d.length, &d.span, d.pieces.data(), 0, 40), 0);
    if (tail == 1) {
      ASSERT_EQ(n, 1);
      EXPECT_EQ(d.regions[0].lastPiece, 5);
      EXPECT_EQ(d.regions[0].right, d.length - 1);
    } else {
      ASSERT_EQ(n, 2);
      EXPECT_EQ(d.regions[0].lastPiece, 4);
      EXPECT_EQ(d.regions[1].firstPiece, 5);
      EXPECT_EQ(d.regions[1].left, x - 4 + 50);
    }
  }
}

// A large name followed by a smaller title splits where the height changes.
TEST(ScriptRegions, PhraseSplitWhereTextHeightChanges) {
  DrawnLine d(600, 70);
  int x = d.Run(10, {{56, 56}, {56, 56}, {56, 56}}, 6, 66);
  const int titleLeft = x + 24;
  d.Run(titleLeft, {{28, 28}, {28, 28}, {28, 28}, {28, 28}, {28, 28}}, 4, 66);
  int32_t order = 0;
  d.line = {0, 0, 599, 69, 0, 0, d.bits.data()};
  ASSERT_EQ(Card_CutLinesIntoPieces(d.pieces.data(), &order, &d.span, &d.line, 1), 0);
  ScriptRegion in{d.pieces[0].top, 0, 599, 66, 0, 0, 7, 0};
  int n = 1;
  std::vector<ScriptRegion> out(kRegionRoom);
  Card_SplitPhrasesBySize(out.data(), &n, &in, d.pieces.data());
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].lastPiece, 2);
  EXPECT_EQ(out[1].firstPiece, 3);
  EXPECT_EQ(out[1].left, titleLeft);
  EXPECT_EQ(out[1].top, 66 - 27);
}

// Joins: a mark goes into its neighbour, Chinese beside Latin stays apart.
TEST(ScriptRegions, NeighboursOfOneScriptJoin) {
  std::vector<ScriptRegion> r = {
      {5, 0, 99, 34, 0, 0, 3, kRegionChinese},
      {20, 100, 110, 25, 0, 4, 4, kRegionMark},
      {5, 111, 300, 34, 0, 5, 9, kRegionChinese},
      {8, 301, 500, 30, 0, 10, 15, kRegionLatin},
  };
  int n = 4;
  Card_JoinScriptRegions(r.data(), &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(r[0].kind, kRegionChinese);
  EXPECT_EQ(r[0].left, 0);
  EXPECT_EQ(r[0].right, 300);
  EXPECT_EQ(r[0].firstPiece, 0);
  EXPECT_EQ(r[1].kind, kRegionLatin);
}

}  // namespace
