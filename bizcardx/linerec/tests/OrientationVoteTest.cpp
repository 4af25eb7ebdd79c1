// The orientation vote on drawn lines with scripted classifiers: each piece
// is a framed square with one quarter filled, read well only when that
// quarter is top left.
#include <gtest/gtest.h>

#include <vector>

#include "latin/PassState.h"
#include "bizcardx/Card50.h"
#include "linerec/LineRecognition.h"
#include "linerec/OrientationVote.h"
#include "linerec/chinese/ClassTables.h"
#include "seam/EngineState.h"

namespace {

enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft, kBlank };

// Heaviest quarter of a w x h image read through get(x, y).
template <typename Get>
bool TopLeftHeaviest(int w, int h, Get get) {
  // The quarters are counted as top left, top right, bottom left, bottom right, which is not the
  // order of Corner. The comparisons are strict, so a blank or evenly filled image does not count
  // as upright.
  int q[4] = {0, 0, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (get(x, y)) ++q[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
  return q[0] > q[1] && q[0] > q[2] && q[0] > q[3];
}

// The classifiers are plain functions without a test object to read from, so the class they report
// is set here. SetUp puts it back to 100 before each test.
uint16_t g_hanziClass = 100;

// Takes a 64 x 64 glyph with one byte per pixel. A smaller distance is a better reading: 150 when
// the filled quarter is top left, 600 in the other turns.
void ScriptedHanzi(const uint8_t* glyph, uint16_t* cls, uint16_t* distance) {
  *cls = g_hanziClass;
  *distance = TopLeftHeaviest(64, 64, [&](int x, int y) { return glyph[y * 64 + x] != 0; }) ? 150
                                                                                             : 600;
}

// The Latin counterpart gets the piece as packed bits at its own size, so it works out the stride
// itself. It reports 'R' whatever it sees; only the distance tells the turns apart.
void ScriptedLatin(LatinRunContext&, const uint8_t* bits, int w, int h, uint16_t* code, uint16_t* distance) {
  const int stride = (w + 7) / 8;
  *code = 'R';
  *distance = TopLeftHeaviest(w, h, [&](int x, int y) {
                return (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
              })
                  ? 50
                  : 300;
}

// A line of 30 x 30 pieces 40 columns apart, in one text row or two.
struct DrawnLine {
  static constexpr int kLength = 200;
  std::vector<uint8_t> bits;
  std::vector<LinePiece> pieces;
  LineImage line{};
  int thickness;
  DrawnLine(const std::vector<Corner>& corners, int vertical, int textRows = 1) {
    // A margin of 2, a 30-row piece and a margin of 2 make 34. A second text row starts 40 lower,
    // at row 42, and gives 74.
    thickness = textRows == 1 ? 34 : 74;
    bits.assign(static_cast<size_t>(thickness) * (kLength / 8), 0);
    for (int row = 0; row < textRows; ++row)
      for (size_t k = 0; k < corners.size(); ++k) Piece(corners[k], 40 * static_cast<int>(k) + 2, 2 + 40 * row);
    line.direction = static_cast<int16_t>(vertical);
    line.left = 0, line.top = 0;
    if (vertical) {
      line.right = static_cast<int16_t>(thickness - 1);
      line.bottom = kLength - 1;
    } else {
      line.right = kLength - 1;
      line.bottom = static_cast<int16_t>(thickness - 1);
    }
    // The line points into this object's own bits, so a copied DrawnLine would still refer to the
    // pixels of the one it was copied from.
    line.bits = bits.data();
  }
  void Set(int x, int y) { bits[static_cast<size_t>(y) * (kLength / 8) + x / 8] |= 0x80 >> (x % 8); }
  void Piece(Corner c, int left, int top) {
    LinePiece p{};
    p.left = static_cast<int16_t>(left), p.right = static_cast<int16_t>(left + 29);
    p.top = static_cast<int16_t>(top), p.bottom = static_cast<int16_t>(top + 29);
    p.width = p.height = 30;
    p.density = 100;
    pieces.push_back(p);
    // The piece is already recorded at this point, so a blank one has a full-sized box and no ink.
    if (c == kBlank) return;
    // The frame puts ink on all four sides, so the inked area measures 30 x 30 whichever quarter
    // is filled. Without it the ink would shrink to the 15 x 15 quarter and its corner could no
    // longer be told.
    for (int i = 0; i < 30; ++i) {
      Set(left + i, top), Set(left + i, top + 29), Set(left, top + i), Set(left + 29, top + i);
    }
    const int x0 = c == kTopRight || c == kBottomRight ? 15 : 0;
    const int y0 = c == kBottomLeft || c == kBottomRight ? 15 : 0;
    for (int y = y0; y < y0 + 15; ++y)
      for (int x = x0; x < x0 + 15; ++x) Set(left + x, top + y);
  }
};

class OrientationVote : public ::testing::Test {
 protected:
  // The run is constructed from latin, and members are constructed in the order they are declared,
  // so latin has to come first.
  LatinRunContext latin;
  CardRun run{latin};

 protected:
  void SetUp() override {
    // The classifier table is shared by the whole program, so TearDown must restore the defaults
    // or later tests would run on the scripted ones.
    Card_OrientationClassifiers() = {&ScriptedHanzi, &ScriptedLatin};
    run.settings.scriptMode = 0;
    run.script = 255;
    g_hanziClass = 100;
  }
  void TearDown() override { Card_OrientationClassifiers() = Card_DefaultOrientationClassifiers(); }
  // The vote over the line and a second line without pieces.
  uint8_t Vote(DrawnLine& l) {
    std::vector<LineImage> lines = {l.line, l.line};
    LinePieceSpan spans[2] = {{0, static_cast<int16_t>(l.pieces.size()), 0}, {0, 0, 0}};
    const int32_t order[2] = {0, 1};
    // 77 is neither a turn from 0 to 3 nor the undecided 255, so a vote that never writes its
    // result shows up.
    uint8_t orientation = 77;
    EXPECT_EQ(Card_VoteOrientation(run, lines.data(), order, 2, l.pieces.data(), spans, &orientation), 0);
    return orientation;
  }
};

// Each turn is clockwise, so the expected value is the number of turns that bring the filled
// quarter to the top left: one from bottom left, two from bottom right, three from top right. In a
// vertical line the extra turn first moves top left to top right, which leaves three.
TEST_F(OrientationVote, TwoConfidentReadingsDecideTheTurnTheyWereReadIn) {
  struct Case {
    Corner corner;
    int vertical;
    uint8_t expected;
  } cases[] = {
      {kTopLeft, 0, 0},  {kBottomLeft, 0, 1}, {kBottomRight, 0, 2}, {kTopRight, 0, 3},
      // A vertical line's glyph takes one quarter turn before turn 0.
      {kBottomLeft, 1, 0}, {kTopLeft, 1, 3},
  };
  for (const Case& c : cases) {
    DrawnLine l(std::vector<Corner>(4, c.corner), c.vertical);
    EXPECT_EQ(Vote(l), c.expected) << c.corner << " " << c.vertical;
  }
}

TEST_F(OrientationVote, UprightHanziCostsOneClassificationAndTurnTwoFour) {
  DrawnLine l({kTopLeft, kTopLeft, kTopLeft, kTopLeft}, 0);
  TurnResult t{};
  uint8_t glyph[64 * 64] = {};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) glyph[y * 64 + x] = 1;
  EXPECT_EQ(Card_ClassifyTurnsChinese(glyph, 0, &t), 1);
  EXPECT_EQ(t.distance[1], 0xFFFF);
  // Only a good reading in turn 0 ends the search early. With the bottom right filled, turn 2
  // reads well, yet all four turns are classified before the best is chosen. The loop writes every
  // pixel, so nothing of the first glyph remains.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) glyph[y * 64 + x] = x >= 32 && y >= 32;
  EXPECT_EQ(Card_ClassifyTurnsChinese(glyph, 0, &t), 4);
  EXPECT_EQ(t.best, 2);
}

TEST_F(OrientationVote, LinesThatCannotVoteLeaveItUndecided) {
  DrawnLine twoRows({kTopLeft, kTopLeft, kTopLeft, kTopLeft}, 0, 2);
  EXPECT_EQ(Vote(twoRows), 255);
  g_hanziClass = 2308;  // 日 reads the same in every turn
  DrawnLine blind({kTopLeft, kTopLeft, kTopLeft, kTopLeft}, 0);
  EXPECT_EQ(Vote(blind), 255);
  g_hanziClass = 100;
  DrawnLine narrow({kTopLeft, kTopLeft, kTopLeft, kTopLeft}, 0);
  // The pixels and box edges still show upright 30 x 30 pieces, which would vote 0; it is the
  // width and height fields of 9 that keep them out. The class is set back to 100 first so that it
  // cannot be the cause.
  for (LinePiece& p : narrow.pieces) p.width = 9, p.height = 9;
  EXPECT_EQ(Vote(narrow), 255);
}

TEST_F(OrientationVote, APieceThatCannotBeNormalisedIsSkipped) {
  DrawnLine l({kBlank, kBottomRight, kBottomRight, kBottomRight}, 0);
  l.pieces[0].density = 200;  // picked first
  EXPECT_EQ(Vote(l), 2);
  // The mark is written to the caller's pieces, which shows that the blank piece was tried and
  // passed over; the three others then decide for turn 2.
  EXPECT_EQ(l.pieces[0].tested, 1);
}

// The results match the hanzi case: the first quarter turn of a vertical line takes top left to
// top right, three turns from upright, and bottom right to bottom left, one turn from upright.
TEST_F(OrientationVote, VerticalLatinLineVotesThreeOrOne) {
  run.settings.scriptMode = 16;
  DrawnLine upright({kTopLeft, kTopLeft, kTopLeft, kTopLeft}, 1);
  EXPECT_EQ(Vote(upright), 3);
  DrawnLine turned({kBottomRight, kBottomRight, kBottomRight, kBottomRight}, 1);
  EXPECT_EQ(Vote(turned), 1);
  // A Chinese reading of a turn-telling letter moves the line to the Latin classifier.
  run.settings.scriptMode = 0;
  g_hanziClass = AsciiClass('R');
  DrawnLine letters({kTopLeft, kTopLeft, kTopLeft, kTopLeft}, 0);
  EXPECT_EQ(Vote(letters), 0);
}

TEST(OrientationPieces, TypicalSizesAndPicking) {
  std::vector<LinePiece> p(5);
  // The 60 comes first and does not set the limit, but it is still averaged. The limit of 16 drops
  // the 10, and the sum 32 + 60 + 30 + 32 + 28 = 182 over 5 is rounded up to 37.
  const int heights[5] = {60, 30, 32, 10, 28};
  for (int i = 0; i < 5; ++i) p[i].height = static_cast<int16_t>(heights[i]), p[i].width = 30;
  // Tallest after the first is 32: pieces of 16 or more count, with 32 once more.
  EXPECT_EQ(Card_TypicalPieceHeight(p.data(), 5), (32 + 60 + 30 + 32 + 28 + 4) / 5);
  int width = 0;
  EXPECT_EQ(Card_TypicalPieceWidth(&width, p.data(), 5, 30), 0);
  EXPECT_EQ(width, 30);
  for (int i = 0; i < 5; ++i) p[i].density = static_cast<int16_t>(i == 3 ? 50 : 10);
  uint16_t order[5];
  Card_OrderPiecesByDensity(order, p.data(), 5);
  EXPECT_EQ(order[0], 3);
  EXPECT_EQ(order[1], 0);  // equal densities keep their order
  EXPECT_EQ(order[4], 4);
}

TEST(OrientationPieces, PieceBitmapCopyAndTurn) {
  // Columns 7 to 15 are nine pixels, so each copied row takes two bytes and moves left by 7 bits.
  // Row 1 has columns 8 to 15 set, which leaves its first pixel clear and gives 0x7F, then 0x80.
  uint8_t line[4 * 3] = {0x01, 0x80, 0, 0, 0, 0xFF, 0, 0, 0x01, 0, 0, 0};
  uint8_t room[kLatinPieceRoom];
  ASSERT_EQ(Card_CopyPieceBitmap(room, line, 4, 7, 15, 0, 2), 0);
  EXPECT_EQ(room[0], 0xC0);  // columns 7 and 8
  EXPECT_EQ(room[2], 0x7F);
  EXPECT_EQ(room[4], 0x80);
  // A 100 x 100 piece packs into 13 bytes a row, 1300 in all, and is accepted. At 120 columns it
  // needs 15 bytes a row, 1500 in all, and is refused.
  std::vector<uint8_t> wide(16 * 100, 0);
  EXPECT_EQ(Card_CopyPieceBitmap(room, wide.data(), 16, 0, 99, 0, 99), 0);
  EXPECT_EQ(Card_CopyPieceBitmap(room, wide.data(), 16, 0, 119, 0, 99), kCardBadArgument);
  uint8_t glyph[64 * 64] = {};
  // The top left pixel must land at index 63, the end of the first row. That makes the quarter
  // turn clockwise, the direction on which the expected turns of the vote tests rest.
  glyph[0] = 1;
  Card_TurnGlyphQuarter(glyph);
  EXPECT_EQ(glyph[63], 1);
}

}  // namespace
