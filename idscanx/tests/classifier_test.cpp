/*
 * Checks how candidates are ranked and then corrected, using small hand-built models. Tests on the
 * Classifier fixture fill a TestModel, call Load, then classify solid-ink glyphs, so the distance
 * to a prototype is known in advance. The class array carries box and band values into a classify
 * call and candidate classes out of it, nearest first. The remaining tests pass class and distance
 * arrays straight to the correction functions and need no model.
 */
#include <gtest/gtest.h>

#include <vector>

#include "class_codes.h"
#include "classifier.h"
#include "glyph_rules.h"
#include "language_table.h"
#include "test_model.h"

using namespace idscanx;
using fixture::Around;
using fixture::TestModel;

namespace {

// Every glyph projects to 127s under the test model's zero matrix, so a
// prototype Around(a, n) lies at squared distance n * a * a.
std::vector<uint8_t> Ink(int w, int h) { return std::vector<uint8_t>(size_t(w * h), 1); }

struct Result {
  int n;
  // Input and output share this array: before the call slots 1, 3 and 4 hold band bottom, glyph
  // bottom and typical height; afterwards the first n slots hold classes, while later ones can
  // still show box values.
  uint16_t cls[10];
  uint16_t dist[10];
};

// A bandBottom of 0 ends the band at the glyph's own last row, so a glyph 20 high gets 19 in both
// slots; the tops stay 0.
Result General(int w, int h, uint16_t typical = 0, uint16_t bandBottom = 0) {
  Result r{};
  auto g = Ink(w, h);
  r.cls[1] = bandBottom ? bandBottom : uint16_t(h - 1);
  r.cls[3] = uint16_t(h - 1);
  r.cls[4] = typical;
  r.n = ClassifyGeneralGlyph(g.data(), w, h, r.cls, r.dist);
  return r;
}

class Classifier : public ::testing::Test {
 protected:
  // The classify calls take no model argument, so what Load installs is shared state and is
  // released before the next test loads its own.
  void TearDown() override { ReleaseModel(); }
};

TEST_F(Classifier, ClusterSearchRanksEmitsOncePerClassAndKeepsTies) {
  TestModel m;
  // Thirty prototypes of three classes; two at equal distance (classes 7, 5).
  for (int i = 0; i < 30; ++i) {
    m.protos.push_back(Around(20 + i));
    m.protoClass.push_back(int16_t(i % 3 == 0 ? 7 : i % 3 == 1 ? 5 : 9));
  }
  // Prototype 1, class 5, moves from 21 to 20 and so ties with prototype 0, class 7, at 400. Class
  // 9 comes nearest with prototype 2, at 22 * 22.
  m.protos[1] = Around(20);
  m.Load();
  Result r = General(30, 20);  // larger side > 16, smaller >= 8: full search
  ASSERT_EQ(r.n, 3);
  EXPECT_EQ(r.cls[0], 7) << "equal distances keep the order met";
  EXPECT_EQ(r.cls[1], 5);
  EXPECT_EQ(r.cls[2], 9);
  EXPECT_EQ(r.dist[0], OutputDistance(400));
  EXPECT_EQ(r.dist[2], OutputDistance(22 * 22));
}

TEST_F(Classifier, PresetSlotsAreNeverEmitted) {
  TestModel m;
  m.protos = {Around(30), Around(40)};
  m.protoClass = {11, 12};
  m.Load();
  // Two prototypes cannot fill ten slots, so a count above 2 would mean that leftover box values
  // had been taken for candidates.
  Result r = General(30, 20);
  ASSERT_EQ(r.n, 2);
  EXPECT_EQ(r.cls[0], 11);
  EXPECT_EQ(r.cls[1], 12);
}

TEST_F(Classifier, SmallGlyphsTakeTheirList) {
  TestModel m = fixture::MinimalModel();  // prototype i: class i, at 10 + i
  // -1 ends a list. Results are ranked by distance, not list order: list B names 25 first, but 24
  // lies at 34 and 25 at 35, so 24 wins.
  m.lists[size_t(ProtoList::A)] = {20, 21, -1};
  m.lists[size_t(ProtoList::B)] = {25, 24, -1};
  m.lists[size_t(ProtoList::C)] = {3, -1};
  m.lists[size_t(ProtoList::E)] = {4, -1};
  m.Load();
  struct Case {
    const char* what;
    int w, h;
    bool narrow;
    uint16_t first;
    int n;
  } cases[] = {
      {"20 x 6 general: list A", 20, 6, false, 20, 2},
      {"5 x 30 narrow: list B", 5, 30, true, 24, 2},
      {"30 x 20 general: full search", 30, 20, false, 0, 10},
  };
  for (const auto& c : cases) {
    Result r{};
    auto g = Ink(c.w, c.h);
    r.cls[1] = uint16_t(c.h - 1);
    r.cls[3] = uint16_t(c.h - 1);
    r.n = c.narrow ? ClassifyNarrowGlyph(g.data(), c.w, c.h, r.cls, r.dist)
                   : ClassifyGeneralGlyph(g.data(), c.w, c.h, r.cls, r.dist);
    EXPECT_EQ(r.n, c.n) << c.what;
    EXPECT_EQ(r.cls[0], c.first) << c.what;
  }
  // A small glyph whose top lies at or below the band middle: list C.
  Result r{};
  auto g = Ink(10, 6);
  // The band covers rows 0 to 29 and the glyph rows 20 to 25, with a typical height of 30.
  const uint16_t box[5] = {0, 29, 20, 25, 30};
  std::copy(box, box + 5, r.cls);
  ASSERT_EQ(ClassifyGeneralGlyph(g.data(), 10, 6, r.cls, r.dist), 1);
  EXPECT_EQ(r.cls[0], 3);
}

TEST_F(Classifier, NarrowSearchRescalesDistances) {
  TestModel m = fixture::MinimalModel();
  m.narrow = {Around(50), Around(60)};
  m.narrowClass = {int16_t(ClassOf('1')), int16_t(ClassOf('l'))};
  m.Load();
  // 10 x 30: h < 4w and w < 3h, taller than half the typical height, glyph
  // spanning the band: not small, so section 6 is searched.
  Result r{};
  auto g = Ink(10, 30);
  const uint16_t box[5] = {0, 29, 0, 29, 40};
  std::copy(box, box + 5, r.cls);
  const int n = ClassifyNarrowGlyph(g.data(), 10, 30, r.cls, r.dist);
  ASSERT_GE(n, 2);
  EXPECT_EQ(r.cls[0], ClassOf('1'));
  // The expected value multiplies by 5 before dividing by 12, so the integer division truncates
  // only once.
  EXPECT_EQ(r.dist[0], 5 * OutputDistance(2500) / 12);
}

TEST_F(Classifier, SingleBoxWritesWordsZeroToNineAndTwentyOn) {
  TestModel m;
  m.protos = {Around(30), Around(40)};
  m.protoClass = {11, 12};
  m.Load();
  uint16_t block[30];
  // Recognisable filler reveals which words the call writes.
  for (int i = 0; i < 30; ++i) block[i] = uint16_t(1000 + i);
  block[0] = 0, block[1] = 19, block[2] = 0, block[3] = 19, block[4] = 0;
  auto g = Ink(30, 20);
  ASSERT_EQ(ClassifySingleBox(30, block, 20, g.data()), 2);
  EXPECT_EQ(block[0], 11);
  EXPECT_EQ(block[1], 12);
  EXPECT_EQ(block[2], 0) << "past the count: box values stay";
  EXPECT_EQ(block[5], 1005);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(block[i], 1000 + i);
  EXPECT_EQ(block[20], OutputDistance(900));
  EXPECT_EQ(block[21], OutputDistance(1600));
}

TEST(LevelTwoPreference, LevelOneCandidateGetsFivePercentOff) {
  uint16_t cls[3] = {4000, 100, 4100};
  uint16_t dist[3] = {200, 205, 230};
  // 205 less five percent is 194.75, cut to 194, which beats 200, so the first two classes swap.
  // The distances keep their slots: 200 stays first and 194 second.
  PreferLevelOne(cls, dist, 3);
  EXPECT_EQ(cls[0], 100);
  EXPECT_EQ(cls[1], 4000);
  EXPECT_EQ(dist[0], 200);
  EXPECT_EQ(dist[1], 194);
  EXPECT_EQ(dist[2], 230);
  uint16_t levelOne[2] = {100, 200};
  uint16_t d2[2] = {200, 205};
  PreferLevelOne(levelOne, d2, 2);
  EXPECT_EQ(d2[1], 205) << "only after a level-2 first class";
}

TEST(GlyphRules, Table) {
  RunHistograms none;
  RunHistograms twoRuns;
  // The index is a number of ink runs and the value is how many rows (hh) or columns (vh) have it:
  // here eight rows with two runs.
  twoRuns.hh[2] = 8;
  RunHistograms vertical;
  vertical.vh[2] = 10;
  vertical.vh[3] = 10;
  RunHistograms emptyColumns;
  emptyColumns.vh[0] = 6;
  RunHistograms lGlyph;
  lGlyph.hh[0] = 4;
  lGlyph.vh[0] = 60;
  struct Case {
    const char* what;
    RunHistograms runs;
    int w, h, count;
    uint16_t in0, in1, out0, out1;
  } cases[] = {
      {"full stop with two-run rows", twoRuns, 10, 10, 2, kFullStop, 5, kIdeoFullStop, 5},
      {"full stop, vertical runs", vertical, 10, 10, 2, kFullStop, 5, kIdeoFullStop, 5},
      {"full stop alone", none, 10, 10, 2, kFullStop, 5, kFullStop, 5},
      {"comma with two-run rows", twoRuns, 10, 10, 2, kFullComma2, 5, kIdeoFullStop, 5},
      {"ellipsis with empty columns", emptyColumns, 30, 5, 2, kEllipsis, 5, kHanziOne, 5},
      {"apostrophe, two candidates", none, 5, 10, 2, kApostrophe, 77, 77, kApostrophe},
      {"apostrophe alone", none, 5, 10, 1, kApostrophe, 77, kApostrophe, 77},
      {"tall equals", none, 5, 10, 2, kEquals, 5, kFullColon, 5},
      {"wide equals", none, 10, 5, 2, kEquals, 5, kEquals, 5},
      {"plus", none, 10, 10, 2, kPlus, 5, kHanziTen, 5},
      {"C with three-run columns", vertical, 10, 10, 2, ClassOf('C'), 5, ClassOf('e'), 5},
      {"l with empty rows", lGlyph, 3, 20, 2, ClassOf('l'), 5, ClassOf('i'), 5},
      {"ascii comma", none, 3, 5, 2, kComma, 5, kFullComma, 5},
  };
  for (const auto& c : cases) {
    uint16_t cls[10] = {c.in0, c.in1, 0xFFFF};
    uint16_t dist[10] = {50, 60};
    EXPECT_EQ(ApplyGlyphRulesWith(c.runs, dist, c.count, c.w, c.h, cls), c.count) << c.what;
    EXPECT_EQ(cls[0], c.out0) << c.what;
    EXPECT_EQ(cls[1], c.out1) << c.what;
  }
  // Corner brackets: +20 on the first distance, then re-sorted.
  uint16_t cls[10] = {kCornerOpen, 8, 0xFFFF};
  uint16_t dist[10] = {50, 60};
  // 50 + 20 = 70 now exceeds 60, so class 8 moves to the front together with its distance.
  ApplyGlyphRulesWith(none, dist, 2, 10, 10, cls);
  EXPECT_EQ(cls[0], 8);
  EXPECT_EQ(dist[0], 60);
  EXPECT_EQ(cls[1], kCornerOpen);
  EXPECT_EQ(dist[1], 70);
}

TEST(ResortCandidates, StopsAtTheFirstEmptySlot) {
  uint16_t cls[10] = {1, 2, 3, 0xFFFF, 5};
  // The distance 1 behind the empty slot would sort first if the scan went past 0xFFFF.
  uint16_t dist[10] = {30, 10, 20, 0, 1};
  ResortCandidates(cls, dist);
  EXPECT_EQ(std::vector<uint16_t>(cls, cls + 5), (std::vector<uint16_t>{2, 3, 1, 0xFFFF, 5}));
  EXPECT_EQ(std::vector<uint16_t>(dist, dist + 5), (std::vector<uint16_t>{10, 20, 30, 0, 1}));
}

}  // namespace
