#include <gtest/gtest.h>

#include "class_codes.h"
#include "dotted_lookalikes.h"
#include "line_fixture.h"

using namespace idscanx;
using fixture::Bitmap;

namespace {

// A 厂 of 40 x 40 at column 10, row 10 of the image: a bar 4 rows thick
// from its top row, a stem down its left side; `bar` rows below the top.
Bitmap PlainGlyph(int bar = 0) {
  Bitmap b(60, 60);
  b.Fill(10, 10 + bar, 49, 13 + bar);
  b.Fill(12, 10 + bar, 15, 49);
  return b;
}

CharRecord RecordOf(uint16_t first, uint16_t second = kNoClass) {
  CharRecord r{};
  r.left = 10, r.top = 10, r.width = 40, r.height = 40;
  for (int k = 0; k < kMaxCandidates; ++k) r.codes[k] = kNoClass, r.distances[k] = 0;
  r.codes[0] = first, r.distances[0] = 50;
  r.codes[1] = second, r.distances[1] = second == kNoClass ? 0 : 60;
  return r;
}

}  // namespace

TEST(DottedLookAlikes, AMarkAboveTheTopBarOnly) {
  struct Case {
    const char* what;
    int bar;              // rows of the bar below the glyph's top
    int markLeft, markW;  // the mark over the bar, columns from the glyph's left
    int gap;              // blank rows between the mark and the bar
    bool mark;
  };
  const Case cases[] = {
      {"plain bar on top", 0, 0, 0, 0, false},
      {"dot joined to the bar", 6, 22, 5, 0, true},
      {"dot a row short of the bar", 6, 22, 5, 1, true},
      {"mark too low to be a dot", 3, 22, 5, 0, false},
      {"serif at the bar's end", 6, 35, 5, 0, false},
      {"wide stroke over the bar", 6, 8, 20, 0, false},
  };
  for (const Case& c : cases) {
    Bitmap b = PlainGlyph(c.bar);
    if (c.markW > 0) b.Fill(10 + c.markLeft, 10, 10 + c.markLeft + c.markW - 1, 10 + c.bar - 1 - c.gap);
    EXPECT_EQ(HasMarkAboveTopBar(b.px.data(), b.width, 10, 10, 40, 40), c.mark) << c.what;
  }
}

TEST(DottedLookAlikes, TheMarkTurnsThePlainReadingDotted) {
  const int plain = ClassOfUnit(u'\u5382'), dotted = ClassOfUnit(u'\u5E7F');  // 厂 广
  Bitmap withDot = PlainGlyph(6);
  withDot.Fill(32, 10, 36, 16);
  const Bitmap without = PlainGlyph();
  // Dotted behind the plain reading, or not among the candidates at all.
  for (uint16_t second : {uint16_t(dotted), kNoClass}) {
    CharRecord r = RecordOf(uint16_t(plain), second);
    ReadDottedLookAlikes(&r, 1, withDot.px.data(), withDot.width);
    EXPECT_EQ(r.codes[0], dotted);
    EXPECT_EQ(r.distances[0], 50);
    EXPECT_EQ(r.codes[1], plain);
    EXPECT_EQ(r.codes[2], kNoClass);
  }
  CharRecord r = RecordOf(uint16_t(plain), uint16_t(dotted));
  ReadDottedLookAlikes(&r, 1, without.px.data(), without.width);
  EXPECT_EQ(r.codes[0], plain);
  // Only the plain member of a pair changes.
  r = RecordOf(uint16_t(ClassOfUnit(u'\u5927')));  // 大
  ReadDottedLookAlikes(&r, 1, withDot.px.data(), withDot.width);
  EXPECT_EQ(r.codes[0], ClassOfUnit(u'\u5927'));
}
