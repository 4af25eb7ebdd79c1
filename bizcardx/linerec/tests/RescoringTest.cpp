// Rescoring of a band's candidates with the class bias and the word list,
// and the split of vertical groups.
#include <gtest/gtest.h>

#include "BandFixture.h"
#include "SyntheticModel.h"
#include "linerec/chinese/GlyphFeature.h"
#include "linerec/chinese/Rescoring.h"

namespace {

using linerectest::BandTest;

int Key(char16_t c) {
  const uint16_t v = ClassCodeTable[Card_ClassOfChar(c)];
  return ((v & 0xFF) - 0x80) * 256 + (v >> 8);
}

TEST_F(BandTest, WordPairsGainAndListsEndAtNoCandidate) {
  linerectest::SyntheticModel model;
  model.SetU16(kSectionWordIndex, Key(u'北'), 0);
  model.SetU16(kSectionWordPartners, 0, static_cast<uint16_t>(Key(u'京')));
  model.SetU16(kSectionWordPartners, 1, 0xFFFF);
  model.Section(kSectionClassBias)[Card_ClassOfChar(u'京')] = 30;
  ASSERT_TRUE(model.Bind());
  band.direction = 'H';
  SegCharResult a = Record(u'北', 0, 30, 200);
  SegCharResult b = Record(u'京', 35, 30, 200);
  SegCharResult c = Record(u'A', 70, 10, 200);  // single-byte codes have no words
  c.codes[1] = 0xFFFF;
  b.codes[2] = b.codes[0];  // a duplicate, kept once
  Place({a, b, c});
  Card_RescoreBand(band);
  const SegCharResult* r = band.records.get();
  EXPECT_EQ(r[0].distances[0], 50 - 8);
  EXPECT_EQ(r[1].distances[0], 50 - 10 - 8);
  EXPECT_EQ(r[1].codes[2], Card_ClassOfChar(u'了'));
  EXPECT_EQ(r[2].distances[0], 50);
  EXPECT_EQ(r[2].codes[1], 0xFFFF);
  EXPECT_EQ(r[2].indexInBand, 2);
}

// Three like glyphs in a row read 泵京泵; every glyph of the band is the one
// the prepared buffer holds, and the model's prototype 100, of 北, is that
// glyph.
class WordPartnerBand : public BandTest {
 protected:
  GlyphFeature ThreeLikeGlyphs(linerectest::SyntheticModel& model) {
    Region(110, 40);
    for (int x : {0, 35, 70}) Fill(x, x + 29, 5, 34);
    Profiled('H');
    GlyphFeature f{};
    Card_GlyphFeature(band.glyph, &f);
    std::copy_n(f.dims, 64, model.Prototype(100));
    model.SetU16(kSectionPrototypeCodes, 100, Card_ClassOfChar(u'北'));
    return f;
  }
  void PlaceTheirReading() {
    Place({Record(u'泵', 0, 30, 200), Record(u'京', 35, 30, 150), Record(u'泵', 70, 30, 200)});
  }
};

// The cluster search can miss a class whose prototype lies as near as the
// best candidate's: a word partner of a neighbour's reading is measured on
// the glyph itself, in either direction, and taken only when it comes out
// near the best candidate.
TEST_F(WordPartnerBand, MissedWordPartnersAreMeasuredOnTheGlyph) {
  linerectest::SyntheticModel model;
  model.SetU16(kSectionWordIndex, Key(u'北'), 0);
  model.SetU16(kSectionWordPartners, 0, static_cast<uint16_t>(Key(u'京')));
  model.SetU16(kSectionWordPartners, 1, 0xFFFF);
  model.SetU16(kSectionWordIndex, Key(u'京'), 2);
  model.SetU16(kSectionWordPartners, 2, static_cast<uint16_t>(Key(u'海')));
  model.SetU16(kSectionWordPartners, 3, 0xFFFF);
  // 海's prototype lies far from the glyph.
  const GlyphFeature f = ThreeLikeGlyphs(model);
  for (int d = 0; d < 64; ++d) model.Prototype(101)[d] = static_cast<uint8_t>((f.dims[d] + 128) % 256);
  model.SetU16(kSectionPrototypeCodes, 101, Card_ClassOfChar(u'海'));
  ASSERT_TRUE(model.Bind());
  PlaceTheirReading();
  Card_RescoreBand(band);
  EXPECT_EQ(Codes(), u"北京泵");
  const SegCharResult* r = band.records.get();
  EXPECT_EQ(r[0].distances[0], 1);  // a score under ten with its word
  EXPECT_EQ(std::count(r[2].codes, r[2].codes + 10, Card_ClassOfChar(u'海')), 0);
  // The list stays nine long: the farthest reading dropped out.
  EXPECT_NE(r[0].codes[8], 0xFFFF);
  EXPECT_EQ(r[0].codes[9], 0xFFFF);
}

// The word index is taken from the model bound now, even one bound again
// at the address of the one before: its missed partner 北 is found only
// once its word sections say so.
TEST_F(WordPartnerBand, AModelBoundAgainAtItsAddressIsIndexedAfresh) {
  linerectest::SyntheticModel model;
  ThreeLikeGlyphs(model);
  const auto read = [&] {
    EXPECT_TRUE(model.Bind());
    PlaceTheirReading();
    Card_RescoreBand(band);
    return Codes();
  };
  EXPECT_EQ(read(), u"泵京泵");
  model.SetU16(kSectionWordIndex, Key(u'北'), 0);
  model.SetU16(kSectionWordPartners, 0, static_cast<uint16_t>(Key(u'京')));
  model.SetU16(kSectionWordPartners, 1, 0xFFFF);
  EXPECT_EQ(read(), u"北京泵");
}

// A list that already holds a word with the neighbour (京的: 的 lies within
// the window of 泵) takes no missed partner, however near.
TEST_F(BandTest, NoMissedPartnerWhereTheListHoldsAWord) {
  linerectest::SyntheticModel model;
  model.SetU16(kSectionWordIndex, Key(u'京'), 0);
  model.SetU16(kSectionWordPartners, 0, static_cast<uint16_t>(Key(u'海')));
  model.SetU16(kSectionWordPartners, 1, static_cast<uint16_t>(Key(u'的')));
  model.SetU16(kSectionWordPartners, 2, 0xFFFF);
  Region(75, 40);
  for (int x : {0, 35}) Fill(x, x + 29, 5, 34);
  Profiled('H');
  GlyphFeature f{};
  Card_GlyphFeature(band.glyph, &f);
  std::copy_n(f.dims, 64, model.Prototype(100));
  model.SetU16(kSectionPrototypeCodes, 100, Card_ClassOfChar(u'海'));
  ASSERT_TRUE(model.Bind());
  Place({Record(u'京', 0, 30, 150), Record(u'泵', 35, 30, 200)});
  Card_RescoreBand(band);
  EXPECT_EQ(Codes(), u"京泵");
  EXPECT_EQ(std::count(band.records[1].codes, band.records[1].codes + 10, Card_ClassOfChar(u'海')), 0);
}

TEST(Rescoring, DedupeAndExchangeSort) {
  int codes[10] = {5, 7, 5, 9, -1}, raws[10] = {1, 2, 3, 4}, scores[10] = {10, 20, 5, 20};
  Card_DedupeCandidates(codes, raws, scores);
  EXPECT_EQ(codes[2], 9);
  EXPECT_EQ(codes[3], -1);
  Card_SortByScore(codes, scores, raws);
  // Equal scores change places.
  EXPECT_EQ(codes[0], 5);
  EXPECT_EQ(codes[1], 9);
  EXPECT_EQ(codes[2], 7);
}

TEST_F(BandTest, VerticalStrokeIsACommaAndStackedDigitsSplit) {
  Region(40, 100);
  Fill(10, 25, 5, 25);
  Fill(10, 25, 35, 55);
  Fill(10, 25, 65, 85);
  Profiled('V');
  SegCharResult stroke = Record(u'一', 0, 5);
  SegCharResult group = Record(u'嚷', 10, 16, 400);
  group.top = 5;
  group.height = 81;
  Say(10, 25, u'1', 100, false, 5);
  Say(10, 25, u'2', 100, false, 35);
  Say(10, 25, u'3', 100, false, 65);
  Place({stroke, group});
  Card_RescoreBand(band);
  EXPECT_EQ(Codes(), u",123");
  EXPECT_EQ(band.records[3].top, 5);
  EXPECT_EQ(band.records[3].height, 81);
  EXPECT_EQ(band.records[3].indexInBand, 3);
  band.bitmap = nullptr;
}

}  // namespace
