#include <gtest/gtest.h>

#include <vector>

#include "class_codes.h"
#include "classifier.h"
#include "line_classify.h"
#include "language_table.h"
#include "test_model.h"

using namespace idscanx;
using fixture::Around;
using fixture::TestModel;

namespace {

constexpr uint16_t kZhong = 3600;  // a level-1 hanzi

CharRecord Record(int left, int top, int w, int h, std::vector<uint16_t> codes = {},
                  std::vector<uint16_t> dist = {}) {
  CharRecord r{};
  r.lineTop = 0;
  r.lineHeight = 30;
  r.left = uint16_t(left);
  r.top = uint16_t(top);
  r.width = uint16_t(w);
  r.height = uint16_t(h);
  for (int k = 0; k < 10; ++k) {
    r.codes[k] = size_t(k) < codes.size() ? codes[size_t(k)] : kNoClass;
    r.distances[k] = size_t(k) < dist.size() ? dist[size_t(k)] : 0;
  }
  return r;
}

// A line image with every pixel ink.
struct Line {
  int stride = 200, rows = 40;
  std::vector<uint8_t> px = std::vector<uint8_t>(size_t(200 * 40), 1);
};

class LineClassification : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseModel(); }
};

TEST_F(LineClassification, RefusesEmptyLines) {
  fixture::MinimalModel().Load();
  Line l;
  CharRecord r = Record(0, 0, 0, 20);
  EXPECT_EQ(ClassifyLineRecords(&r, l.px.data(), l.stride, 1, 0), -1);
  EXPECT_EQ(ClassifyLineRecords(&r, l.px.data(), l.stride, 0, 0), -1);
  r = Record(0, 0, 20, 0);
  EXPECT_EQ(ClassifyLineRecords(&r, l.px.data(), l.stride, 1, 0), -1);
}

TEST_F(LineClassification, MetricsOfARegularLine) {
  std::vector<CharRecord> rs;
  for (int i = 0; i < 6; ++i) rs.push_back(Record(i * 30, 0, 24, 24));
  const LineMetrics m = MeasureLineMetrics(rs.data(), int(rs.size()));
  EXPECT_EQ(m.typicalHeight, 24 * 11 / 12);
  // m = max(2b/3, widest) = 24; (6 x 24 - 24 + 24) / 5.
  EXPECT_EQ(m.typicalWidth, (6 * 24 - 24 + 24) / 5);
}

TEST_F(LineClassification, ModeZeroKeepsReadHanziAndModeOneRereads) {
  TestModel m = fixture::MinimalModel();
  m.lists[size_t(ProtoList::Field1)] = {2, -1};
  m.Load();
  Line l;
  for (int mode : {0, 1}) {
    CharRecord r[2] = {Record(0, 0, 24, 24, {kZhong}, {40}), Record(30, 0, 24, 24, {kZhong}, {40})};
    ASSERT_EQ(ClassifyLineRecords(r, l.px.data(), l.stride, 2, mode), 2);
    if (mode == 0) {
      EXPECT_EQ(r[0].codes[0], kZhong);
      EXPECT_EQ(r[0].distances[0], 40);
    } else {
      EXPECT_EQ(r[0].codes[0], 2);
      EXPECT_EQ(r[0].codes[1], kNoClass);
    }
  }
}

TEST_F(LineClassification, TinyMarksInDigitModes) {
  fixture::MinimalModel().Load();
  Line l;
  struct Case {
    int mode, w, h;
    uint16_t cls;
  } cases[] = {{1, 5, 5, kDot}, {1, 13, 5, kDash}, {1, 12, 5, kDot}, {3, 13, 5, kDash},
               {2, 13, 5, kNoClass}};  // mode 2: no tiny-mark test, empty list
  for (const auto& c : cases) {
    CharRecord r = Record(0, 10, c.w, c.h);
    ClassifyLineRecords(&r, l.px.data(), l.stride, 1, c.mode);
    EXPECT_EQ(r.codes[0], c.cls) << c.mode << " " << c.w;
    if (c.cls != kNoClass) {
      EXPECT_EQ(r.distances[0], 1);
      EXPECT_EQ(r.codes[1], kNoClass);
    }
  }
}

TEST_F(LineClassification, CandidatesMoreThanTwentyBehindAreCut) {
  TestModel m;
  // Output distances 100, 115 and 121 (squared 124², 2 x 94², 3 x 79²).
  m.protos = {Around(124, 1), Around(94, 2), Around(79, 3)};
  m.protoClass = {1, 2, 3};
  m.lists[size_t(ProtoList::Field1)] = {0, 1, 2, -1};
  m.Load();
  Line l;
  CharRecord r = Record(0, 0, 20, 24);
  ClassifyLineRecords(&r, l.px.data(), l.stride, 1, 1);
  EXPECT_EQ(r.codes[0], 1);
  EXPECT_EQ(r.distances[0], 100);
  EXPECT_EQ(r.codes[1], 2);
  EXPECT_EQ(r.distances[1], 115);
  EXPECT_EQ(r.codes[2], kNoClass);
}

TEST_F(LineClassification, PairBonusOncePerCandidate) {
  const uint16_t a = 100, x = 101, b = 200, y = 201;
  TestModel m = fixture::MinimalModel();
  m.pairs = {{a, b}, {x, b, y}};
  m.Load();
  CharRecord r[2] = {Record(0, 0, 24, 24, {a, x}, {50, 60}), Record(30, 0, 24, 24, {b, y}, {50, 55})};
  RunPairPass(r, 2);
  EXPECT_EQ(r[0].distances[0], 41);
  EXPECT_EQ(r[0].distances[1], 51);
  EXPECT_EQ(r[1].codes[0], b);
  EXPECT_EQ(r[1].distances[0], 41) << "b matched twice, bonus once";
  EXPECT_EQ(r[1].distances[1], 46);
  EXPECT_TRUE(MayFollow(x, y));
  EXPECT_FALSE(MayFollow(y, x));
}

TEST_F(LineClassification, ContextRules) {
  fixture::MinimalModel().Load();
  // 曰 after the digit 1, as tall as wide, reads 日.
  {
    CharRecord r[2] = {Record(0, 0, 10, 20, {ClassOf('1')}, {30}),
                       Record(15, 0, 20, 20, {kHanziYue}, {30})};
    ApplyContextRules(r, 2, 22);
    EXPECT_EQ(r[1].codes[0], kHanziRi);
  }
  // A small o between two hanzi: +20 on its o candidate, first class 。.
  {
    CharRecord r[3] = {Record(0, 0, 30, 30, {kZhong}, {30}),
                       Record(35, 18, 12, 12, {ClassOf('o'), ClassOf('0')}, {30, 45}),
                       Record(50, 0, 30, 30, {kZhong}, {30})};
    ApplyContextRules(r, 3, 30);
    EXPECT_EQ(r[1].codes[0], kIdeoFullStop);
    EXPECT_EQ(r[1].distances[0], 50);
  }
  // The look-alikes of 的 fold into it; ≠ becomes 子; l between digits 1.
  {
    CharRecord r[4] = {Record(0, 0, 20, 20, {kDeLookalike1}, {30}),
                       Record(30, 0, 20, 20, {kNotEqual}, {30}),
                       Record(60, 0, 10, 20, {ClassOf('2')}, {30}),
                       Record(80, 0, 4, 20, {ClassOf('l')}, {30})};
    ApplyContextRules(r, 4, 22);
    EXPECT_EQ(r[0].codes[0], kHanziDe);
    EXPECT_EQ(r[1].codes[0], kHanziZi);
    EXPECT_EQ(r[3].codes[0], ClassOf('1'));
  }
  // Address classes lose 20; a level-2 class gains 5 and is re-sorted.
  {
    CharRecord r = Record(0, 0, 20, 20, {4000, 2444}, {30, 40});
    ApplyContextRules(&r, 1, 22);
    EXPECT_EQ(r.codes[0], 2444);
    EXPECT_EQ(r.distances[0], 20);
    EXPECT_EQ(r.codes[1], 4000);
    EXPECT_EQ(r.distances[1], 35);
  }
  // A corner bracket as wide as two thirds of the characters' height gains
  // 20 and goes behind the hanzi it is drawn like; a narrower one keeps its
  // place.
  {
    const uint16_t bracket = uint16_t(ClassOfUnit(u'\u300C')), chan = uint16_t(ClassOfUnit(u'\u5382'));
    CharRecord r[2] = {Record(0, 0, 16, 22, {bracket, chan}, {50, 63}),
                       Record(30, 0, 12, 22, {bracket, chan}, {50, 63})};
    ApplyContextRules(r, 2, 22);
    EXPECT_EQ(r[0].codes[0], chan);
    EXPECT_EQ(r[0].distances[1], 70);
    EXPECT_EQ(r[1].codes[0], bracket);
    EXPECT_EQ(r[1].distances[0], 50);
  }
  // The bonus re-sorts a record it gave to a later candidate: 市 (2491) 42
  // behind 中 33 comes first at 22; one that stays behind keeps its place.
  {
    CharRecord r[2] = {Record(0, 0, 20, 20, {kZhong, 2491}, {33, 42}),
                       Record(30, 0, 20, 20, {kZhong, 2491}, {10, 40})};
    ApplyContextRules(r, 2, 22);
    EXPECT_EQ(r[0].codes[0], 2491);
    EXPECT_EQ(r[0].distances[0], 22);
    EXPECT_EQ(r[0].codes[1], kZhong);
    EXPECT_EQ(r[1].codes[0], kZhong);
    EXPECT_EQ(r[1].distances[1], 20);
  }
  // 巿 (7655) reads as the 市 it is drawn like, address bonus included; a
  // record holding both keeps one 市, in the earlier slot.
  {
    CharRecord r = Record(0, 0, 20, 20, {7655, kZhong}, {33, 45});
    ApplyContextRules(&r, 1, 22);
    EXPECT_EQ(r.codes[0], 2491);
    EXPECT_EQ(r.distances[0], 13);
    EXPECT_EQ(r.codes[1], kZhong);
    CharRecord both = Record(0, 0, 20, 20, {7655, kZhong, 2491}, {33, 40, 45});
    ApplyContextRules(&both, 1, 22);
    EXPECT_EQ(both.codes[0], 2491);
    EXPECT_EQ(both.distances[0], 13);
    EXPECT_EQ(both.codes[1], kZhong);
    EXPECT_EQ(both.codes[2], kNoClass);
    // So does the radical 疒 as the 广 it is drawn like, 厂 kept behind it.
    const uint16_t chan = uint16_t(ClassOfUnit(u'\u5382')), guang = uint16_t(ClassOfUnit(u'\u5E7F'));
    CharRecord radical = Record(0, 0, 20, 20, {uint16_t(ClassOfUnit(u'\u7592')), chan, guang}, {56, 62, 67});
    ApplyContextRules(&radical, 1, 22);
    EXPECT_EQ(radical.codes[0], guang);
    EXPECT_EQ(radical.distances[0], 56);
    EXPECT_EQ(radical.codes[1], chan);
    EXPECT_EQ(radical.codes[2], kNoClass);
  }
}

TEST(LetterCase, SmallFormsByHeight) {
  struct Case {
    char in;
    int h, w;
    char out;
  } cases[] = {{'C', 10, 10, 'c'}, {'c', 21, 14, 'C'}, {'S', 21, 14, 'S'}, {'s', 21, 14, 'S'}, {'x', 20, 14, 'x'},
               {'W', 12, 14, 'w'}, {'o', 22, 14, 'O'}, {'O', 12, 22, 'o'}, {'O', 14, 12, 'o'}};
  for (const auto& c : cases)
    EXPECT_EQ(ApplyLetterCase(ClassOf(c.in), c.h, c.w, 30), ClassOf(c.out)) << c.in << c.h;
  EXPECT_EQ(ApplyLetterCase(kZhong, 5, 5, 30), kZhong);
}

}  // namespace
