// Candidate shape rules on hand-set glyph records: the steps before the
// list, promotion, the case choice and a fixture per rule group.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "recog/ShapeRules.h"

namespace {

using sylla32::GlyphFeatureRecord;

// Runs the candidate shape rules on glyph records whose fields are set by hand, without any
// bitmap. Each test makes a fresh Shape, changes the few counts a rule looks at, calls Run with
// class codes and distances, and reads the rescored lists back from the same arrays. The edge
// tests take values on both sides of a threshold, so a shifted limit fails.
struct Shape {
  std::unique_ptr<sylla32::WorkContext> ctx = std::make_unique<sylla32::WorkContext>();
  std::unique_ptr<GlyphFeatureRecord> record = std::make_unique<GlyphFeatureRecord>();
  sylla32::LineSizes sizes{};
  int32_t codes[16];
  int32_t dists[16];
  Shape() {
    sizes.refAlong = sizes.refAcross = 30;
    sizes.halfAcross = sizes.halfAlong = 15;
    sizes.twoThirdsAcross = 20;
    // With -1 an untouched column or row differs from one whose ink starts at position 0.
    std::fill(std::begin(record->ColTop), std::end(record->ColTop), -1);
    std::fill(std::begin(record->RowLeft), std::end(record->RowLeft), -1);
  }
  GlyphFeatureRecord& r() { return *record; }
  // Only the code list gets an end mark; distances past the given ones stay unset and must not be
  // read. The mark needs a place too, so at most 15 codes fit.
  void Run(std::initializer_list<int> c, std::initializer_list<int> d, int w, int h) {
    int n = 0;
    for (int v : c) codes[n++] = v;
    codes[n] = -1;
    n = 0;
    for (int v : d) dists[n++] = v;
    sylla32::RescoreByShape(codes, dists, sizes, *record, w, h, ctx.get());
  }
};

TEST(ShapeRules, HiGivesHaBesideIt) {
  Shape s;
  // The partner class overwrites the neighbour's place, whichever side that is: 500 is replaced
  // behind 2342 in the first list and ahead of it in the second.
  s.Run({2342, 500}, {50, 60}, 28, 28);
  EXPECT_EQ(s.codes[0], 2342);
  EXPECT_EQ(s.codes[1], 2208);
  Shape t;
  t.Run({500, 2342}, {60, 50}, 28, 28);
  EXPECT_EQ(t.codes[0], 2208);
  Shape alone;  // nothing stands second: the list is not lengthened
  alone.Run({2342}, {50}, 28, 28);
  EXPECT_EQ(alone.codes[1], -1);
}

TEST(ShapeRules, NineWithAnOpenLowerHalfIsAQuestionMark) {
  // Three to nine empty rows from row 30 on turn 7247 into 7307; 2 and 10 are the first counts
  // outside that range on either side.
  for (const auto& [emptyRows, want] : {std::pair{2, 7247}, {3, 7307}, {9, 7307}, {10, 7247}}) {
    Shape s;
    std::fill(std::begin(s.r().RowCount), std::end(s.r().RowCount), 30);
    for (int r = 30; r < 30 + emptyRows; ++r) s.r().RowCount[r] = 0;
    s.Run({7247}, {50}, 10, 25);
    EXPECT_EQ(s.codes[0], want) << emptyRows;
  }
}

TEST(ShapeRules, FlatCommaBecomesAFullStop) {
  struct Case {
    int dist, upperRow, twoRunColumns;
    int wantCode, wantDist;
  };
  // The upper row must stay below 100 and the two-run columns below 5 for the change. A distance
  // of 50 comes down to 30, but 15 is already lower and is kept.
  for (const Case& c : {Case{50, 0, 0, 7303, 30}, Case{15, 0, 0, 7303, 15}, Case{50, 100, 0, 7302, 50},
                        Case{50, 99, 4, 7303, 30}, Case{50, 0, 5, 7302, 50}}) {
    Shape s;
    s.r().RowCount[9] = c.upperRow;
    s.r().ColRunHistogram[2] = c.twoRunColumns;
    s.Run({7302}, {c.dist}, 5, 5);
    EXPECT_EQ(s.codes[0], c.wantCode) << c.dist << " " << c.upperRow << " " << c.twoRunColumns;
    EXPECT_EQ(s.dists[0], c.wantDist);
  }
}

TEST(ShapeRules, VerticalPieceExchangesWidthAndHeight) {
  Shape h;
  h.Run({7239}, {50}, 40, 10);
  EXPECT_EQ(h.dists[0], 64);  // "1" as wide as high
  Shape v;
  // The same 40 x 10 piece now counts as 10 wide and 40 high, so the 14 added above for a wide "1"
  // does not apply.
  v.ctx->vertical = 1;
  v.Run({7239}, {50}, 40, 10);
  EXPECT_EQ(v.dists[0], 50);
}

TEST(ShapeRules, LetterCaseByTheHeight) {
  Shape s;
  const int Tc = s.sizes.twoThirdsAcross;
  // With Tc = 20 the limit lies between heights 22 and 23: up to 22 the small letter is chosen,
  // from 23 the capital, 26 classes lower. Some classes, such as 7248, come back unchanged, and so
  // does the end mark -1.
  EXPECT_EQ(sylla32::ChooseLetterCase(7250, s.sizes, 10, Tc + 2), 7276);
  EXPECT_EQ(sylla32::ChooseLetterCase(7250, s.sizes, 10, Tc + 3), 7250);
  EXPECT_EQ(sylla32::ChooseLetterCase(7299, s.sizes, 10, Tc + 3), 7273);
  EXPECT_EQ(sylla32::ChooseLetterCase(7248, s.sizes, 10, 1), 7248);
  EXPECT_EQ(sylla32::ChooseLetterCase(-1, s.sizes, 10, 1), -1);
  // The full rule pass must reach the same choice for a piece 22 high.
  s.Run({7250}, {50}, 12, Tc + 2);
  EXPECT_EQ(s.codes[0], 7276);
}

TEST(ShapeRules, PromotedCandidateTakesTheHeadDistance) {
  // A head distance of 90 becomes 40, while 1090 and 30 come out as they went in.
  for (const auto& [head, want] : {std::pair{90, 40}, {1090, 1090}, {30, 30}}) {
    Shape s;
    for (int r = 0; r < 64; ++r) s.r().RowCount[r] = r <= 31 ? 10 : 0;  // no empty top rows
    s.Run({7283, 500, 7302}, {head, 95, 97}, 10, 10);                     // j, then a comma at place 2
    EXPECT_EQ(s.codes[0], 7302) << head;
    // Only the codes of places 0 and 2 change over; the distance 97 stays at place 2 instead of
    // travelling with the comma.
    EXPECT_EQ(s.codes[2], 7283);
    EXPECT_EQ(s.dists[0], want);
    EXPECT_EQ(s.dists[2], 97);
  }
}

TEST(ShapeRules, HanjaHeadLowersASyllableSecond) {
  Shape a;
  // Class 2350 is the last head that leaves the second distance alone; from 2351 the 100 becomes
  // 80. With a single candidate, place 1 must still hold the end mark.
  a.Run({2350, 0}, {50, 100}, 28, 28);
  EXPECT_EQ(a.dists[1], 100);
  Shape b;
  b.Run({2351, 0}, {50, 100}, 28, 28);
  EXPECT_EQ(b.dists[1], 80);
  Shape c;
  c.Run({2351}, {50}, 28, 28);
  EXPECT_EQ(c.codes[1], -1);
}

TEST(ShapeRules, RuleGroups) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    int w, h;
    std::function<void(GlyphFeatureRecord&)> glyph;
    int wantCode, wantDist;
  };
  // Each row names the codes, the piece size and the one change to the record that its rule needs;
  // the wanted distance is measured against a start of 50 for every candidate. A row with an empty
  // function depends on size alone.
  const Case cases[] = {
      {"small square is a dot", {7395}, 5, 5, [](GlyphFeatureRecord&) {}, 7303, 50},
      {"short double bar is a quote", {7332}, 5, 10, [](GlyphFeatureRecord&) {}, 7338, 50},
      {"wide two-run dash is an equals sign", {7327}, 40, 5,
       [](GlyphFeatureRecord& r) { r.ColRunHistogram[2] = 41; }, 7363, 40},
      {"angle bracket with a double one behind", {7348, 500, 7420}, 10, 25,
       [](GlyphFeatureRecord& r) { r.RowRunHistogram[2] = 2; }, 7420, 50},
      {"an with a low right end is in", {1355}, 28, 28,
       [](GlyphFeatureRecord& r) {
         // The column is given both a count and a top, since its ColTop would otherwise still be
         // -1.
         r.ColCount[40] = 10;
         r.ColTop[40] = 50;
       },
       1549, 20},
      {"deut with many six-run columns is deul", {541}, 28, 28,
       [](GlyphFeatureRecord& r) { r.ColRunHistogram[6] = 6; }, 542, 64},  // +14: no ㄷ strokes
      {"geul without empty rows", {152}, 28, 28,
       [](GlyphFeatureRecord& r) { std::fill(std::begin(r.RowCount), std::end(r.RowCount), 10); }, 152, 80},
  };
  for (const Case& c : cases) {
    Shape s;
    c.glyph(s.r());
    int n = 0;
    for (int v : c.codes) {
      s.codes[n] = v;
      s.dists[n++] = 50;
    }
    s.codes[n] = -1;
    // Called directly because Run takes initializer lists, which cannot be made from the vectors
    // of a case.
    sylla32::RescoreByShape(s.codes, s.dists, s.sizes, s.r(), c.w, c.h, s.ctx.get());
    EXPECT_EQ(s.codes[0], c.wantCode) << c.name;
    EXPECT_EQ(s.dists[0], c.wantDist) << c.name;
  }
}

}  // namespace
