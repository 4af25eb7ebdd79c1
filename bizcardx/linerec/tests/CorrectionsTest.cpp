// Character corrections by shape, at emission, by symbol context and by
// neighbouring pairs over the band.
#include <gtest/gtest.h>

#include "BandFixture.h"
#include "linerec/chinese/Corrections.h"
#include "linerec/chinese/CorrectionTables.h"

namespace {

using linerectest::BandTest;
using linerectest::Reading;

class Corrections : public BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    ChineseBandState& b = band;
    b.height = 30;
    b.textHeight = 30;
    b.typicalHeight = 30;
    b.smallHeight = 21;
    b.direction = 'H';
  }
  // Emits c after the placed records; the band's text afterwards.
  std::u16string Emit(SegCharResult c) {
    ChineseBandState& b = band;
    if (Card_RulesAtEmission(band, c, 5, 34)) b.records[b.recordCount++] = c;
    return Codes();
  }
};

TEST_F(Corrections, ShapeRules) {
  struct Case {
    char16_t read;
    int w, top, bottom, h;
    char16_t want;
  } cases[] = {
      {u'一', 25, 10, 12, 3, u'-'},  // a flat stroke above the lowest third
      {u'一', 25, 25, 27, 3, u'一'},
      {u'|', 20, 10, 14, 5, u'-'},
      {u'|', 4, 5, 34, 30, u'l'},
      {u':', 20, 5, 16, 12, u'二'},
      {u'+', 20, 5, 24, 20, u'十'},
      {u'柬', 30, 5, 34, 30, u'东'},
      {u'\'', 4, 20, 26, 7, u','},
      {u't', 8, 16, 24, 9, u':'},
  };
  for (const Case& c : cases) {
    CandidateSet cs = Reading(c.read, 100);
    Card_FixByGeometry(band, &cs, c.w, c.top, c.bottom, c.h);
    EXPECT_EQ(cs.codes[0], Card_ClassOfChar(c.want)) << static_cast<int>(c.read);
  }
  // 巾 before 中 among the first three gives way, raws following.
  CandidateSet cs = Reading(u'巾', 100);
  cs.codes[2] = cs.rawCodes[2] = Card_ClassOfChar(u'中');
  Card_FixByGeometry(band, &cs, 30, 5, 34, 30);
  EXPECT_EQ(cs.codes[0], Card_ClassOfChar(u'中'));
  EXPECT_EQ(cs.rawCodes[0], Card_ClassOfChar(u'中'));
  EXPECT_EQ(cs.codes[2], Card_ClassOfChar(u'巾'));
}

TEST_F(Corrections, FewStrokesPushGapBackSaturating) {
  std::fill_n(band.glyph, 64 * 64, 0);
  CandidateSet cs = Reading(u'间', 32750);
  Card_FixByGeometry(band, &cs, 30, 5, 34, 30);
  EXPECT_EQ(cs.distances[0], 32767);
  // Five bars: five strokes, the reading stays.
  for (int bar = 0; bar < 5; ++bar)
    for (int y = 4 + 9 * bar; y < 7 + 9 * bar; ++y) std::fill_n(band.glyph + y * 64 + 5, 50, 1);
  int profile[64];
  Card_RowProfileOfGlyph(band.glyph, profile);
  Card_SmoothRowProfile(profile);
  Card_SmoothRowProfile(profile);
  EXPECT_EQ(Card_CountStrokePeaks(profile), 5);
}

TEST_F(Corrections, MergesAtEmission) {
  Place({Record(u'(', 10, 5)});
  EXPECT_EQ(Emit(Record(u')', 20, 5)), u"0");
  EXPECT_EQ(band.records[0].width, 15);
  Place({Record(u'P', 10, 8)});
  EXPECT_EQ(Emit(Record(u'艮', 20, 20)), u"限");
  EXPECT_EQ(band.records[0].rawCodes[0], 0xFFFF);
  Place({Record(u'.', 10, 3)});
  EXPECT_EQ(Emit(Record(u'.', 15, 3)), u":");
  EXPECT_EQ(band.records[0].width, 3);
  // A stray piece between 电 and 话 gives way.
  Place({Record(u'电', 0, 30), Record(u'1', 35, 5)});
  EXPECT_EQ(Emit(Record(u'话', 45, 30)), u"电话");
  EXPECT_EQ(band.records[1].left, 45);
  Place({Record(u'E', 0, 10), Record(u'D', 12, 10)});
  EXPECT_EQ(Emit(Record(u'刷', 30, 30)), u"印刷");
  EXPECT_EQ(band.records[0].width, 22);
}

TEST_F(Corrections, PairRulesAtEmission) {
  Place({Record(u'第', 0, 30)});
  EXPECT_EQ(Emit(Record(u'l', 35, 5)), u"第1");
  Place({Record(u'经', 0, 30)});
  EXPECT_EQ(Emit(Record(u'坪', 35, 30)), u"经理");
  // 北 then a reading with 京 second: 京 is promoted and a fifth nearer.
  Place({Record(u'北', 0, 30)});
  SegCharResult c = Record(u'泉', 35, 30, 100);
  c.codes[3] = Card_ClassOfChar(u'京');
  EXPECT_EQ(Emit(c), u"北京");
  const SegCharResult& r = band.records[1];
  EXPECT_EQ(r.distances[0], 80);
  EXPECT_EQ(r.codes[3], Card_ClassOfChar(u'泉'));
  EXPECT_EQ(r.rawCodes[3], Card_ClassOfChar(u'泉'));
  EXPECT_EQ(r.rawCodes[0], 0xFFFF);
  // The letter case of a symbol by its height.
  Place({Record(u'中', 0, 30)});
  SegCharResult small = Record(u'C', 35, 10);
  small.height = 12;
  EXPECT_EQ(Emit(small), u"中c");
  EXPECT_EQ(Emit(Record(u'x', 50, 20)), u"中cX");
}

TEST_F(Corrections, SymbolContext) {
  struct Case {
    const char16_t* read;
    const char16_t* want;
  } cases[] = {{u"2l3", u"213"}, {u"2I3", u"213"}, {u"a1b", u"alb"}, {u"A1B", u"AlB"},
               {u"1o2", u"102"}, {u"3B4", u"384"}, {u"DP1", u"DPI"}, {u"a0b", u"aob"}};
  for (const Case& c : cases) {
    Place({Record(c.read[0], 0, 10), Record(c.read[1], 12, 10), Record(c.read[2], 24, 10)});
    Card_FixSymbolContext(band);
    EXPECT_EQ(Codes(), c.want);
    EXPECT_EQ(band.records[1].rawCodes[0], band.records[1].codes[0]);
  }
}

TEST_F(Corrections, BandPairs) {
  Place({Record(u'科', 0, 30), Record(u'畏', 35, 30)});
  Card_FixBandPairs(band);
  EXPECT_EQ(Codes(), u"科长");
  Place({Record(u'邮', 0, 30), Record(u'缠', 35, 30)});
  Card_FixBandPairs(band);
  EXPECT_EQ(Codes(), u"邮编");
  Place({Record(u'中', 0, 30), Record(u'图', 35, 30)});
  Card_FixBandPairs(band);
  EXPECT_EQ(Codes(), u"中国");
  Place({Record(u'咖', 0, 30)});
  Card_FixBandPairs(band);
  EXPECT_EQ(band.records[0].distances[1], 101);
  // In vertical text a bar between two hanzi is the stroke 一.
  band.direction = 'V';
  Place({Record(u'中', 0, 30), Record(u'|', 35, 30), Record(u'国', 70, 30)});
  Card_FixBandPairs(band);
  EXPECT_EQ(Codes(), u"中一国");
}

// Every character a rule names has a class of its own.
TEST(CorrectionTables, EveryRuleCharacterHasAClass) {
  std::u16string missing;
  auto check = [&](const char16_t* s) {
    for (; *s != 0; ++s)
      if (Card_ClassOfChar(*s) == kNoClass) missing += *s;
  };
  for (const PairRewrite& e : Card_EmissionPairs()) check(e.from), check(e.to);
  for (const PairRewrite& e : Card_BandPairs()) check(e.from), check(e.to);
  for (const char16_t* w : Card_PromoteFirstPairs()) check(w);
  for (const char16_t* w : Card_PromoteSecondPairs()) check(w);
  check(u"邨栢慤塲枓鼂鴂");
  EXPECT_TRUE(missing.empty()) << missing.size();
}

}  // namespace
