// Rescoring of a band's candidates with the class bias and the word list,
// and the split of vertical groups.
#include <gtest/gtest.h>

#include "BandFixture.h"
#include "SyntheticModel.h"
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
  Card_Band->direction = 'H';
  SegCharResult a = Record(u'北', 0, 30, 200);
  SegCharResult b = Record(u'京', 35, 30, 200);
  SegCharResult c = Record(u'A', 70, 10, 200);  // single-byte codes have no words
  c.codes[1] = 0xFFFF;
  b.codes[2] = b.codes[0];  // a duplicate, kept once
  Place({a, b, c});
  Card_RescoreBand();
  const SegCharResult* r = Card_Band->records.get();
  EXPECT_EQ(r[0].distances[0], 50 - 8);
  EXPECT_EQ(r[1].distances[0], 50 - 10 - 8);
  EXPECT_EQ(r[1].codes[2], Card_ClassOfChar(u'了'));
  EXPECT_EQ(r[2].distances[0], 50);
  EXPECT_EQ(r[2].codes[1], 0xFFFF);
  EXPECT_EQ(r[2].indexInBand, 2);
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
  Card_RescoreBand();
  EXPECT_EQ(Codes(), u",123");
  EXPECT_EQ(Card_Band->records[3].top, 5);
  EXPECT_EQ(Card_Band->records[3].height, 81);
  EXPECT_EQ(Card_Band->records[3].indexInBand, 3);
  Card_Band->bitmap = nullptr;
}

}  // namespace
