// The Chinese recogniser's region entry, column segmentation and
// segmentation search on drawn bands with readings scripted by column span.
#include <gtest/gtest.h>

#include <algorithm>

#include "BandFixture.h"
#include "linerec/chinese/RegionRecognition.h"

namespace {

using linerectest::BandTest;
using linerectest::Reading;

// Rows 5..34 of a region 40 rows high: characters 30 rows tall.
constexpr int kTop = 5, kBottom = 34;

TEST_F(BandTest, BandsAreAtLeastFifteenRowsAndThinRowsJoinOnlyNarrowRegions) {
  BandRecord bands[kBandRoom];
  Region(60, 60);
  Fill(2, 50, 2, 15);    // 14 rows: no band
  Fill(2, 50, 30, 50);   // 21 rows
  EXPECT_EQ(Card_SplitRegionIntoBands(bits_.data(), width_, height_, bands), 1);
  EXPECT_EQ(bands[0].top, 30);
  EXPECT_EQ(bands[0].right, 59);
  // Two blocks joined by rows of one pixel: one band in a region under 10
  // bytes a row, two bands in a wider one.
  for (int w : {60, 100}) {
    Region(w, 60);
    Fill(2, 40, 2, 20);
    for (int y = 21; y < 25; ++y) Set(10, y);
    Fill(2, 40, 25, 45);
    EXPECT_EQ(Card_SplitRegionIntoBands(bits_.data(), width_, height_, bands), w == 60 ? 1 : 2) << w;
  }
}

TEST_F(BandTest, ProfilesRunsAndExtentsOfACleanedBand) {
  Region(40, 30);
  Fill(2, 9, 5, 24);
  Set(10, 12);  // a bump on the block's right edge: gone before the profiles
  Set(20, 7);   // a run of one pixel
  Fill(30, 35, 5, 24);
  ChineseBandState& b = band;
  b.bitmap = bits_.data();
  b.stride = 5;
  b.width = 40;
  b.height = 30;
  Card_CleanBandNoise(band, 40, 30);
  Card_RowProfile(band, 30);
  Card_ColumnInkCounts(band, 40, 30);
  Card_ColumnExtents(band, 40);
  Card_InkColumnRange(band, 40);
  Card_FindColumnRuns(band, 40);
  ASSERT_EQ(b.runCount, 3);
  EXPECT_EQ(b.ColInk[10], 0);
  EXPECT_EQ(b.textTop, 5);
  EXPECT_EQ(b.textHeight, 20);
  EXPECT_EQ(b.inkLeft, 2);
  EXPECT_EQ(b.inkRight, 35);
  EXPECT_EQ(b.RunGap[0], 2);
  EXPECT_EQ(b.RunWidth[1], 1);
  EXPECT_EQ(b.RunWidth[3], 255);  // sentinels
  EXPECT_EQ(b.RunGap[5], 60);
  EXPECT_EQ(Card_RunVerticalExtent(band, b.RunEnd[0], b.RunStart[0], 0), 20);
  EXPECT_EQ(Card_RunVerticalExtent(band, 20, 20, 1), 1);
  EXPECT_EQ(b.RunTop[1], 0);
  EXPECT_EQ(b.RunBottom[1], 0);
  EXPECT_EQ(Card_ColumnRangeEmpty(band, 0, 20, b.bitmap, 6), 1);
  EXPECT_EQ(Card_ColumnRangeEmpty(band, 0, 20, b.bitmap, 7), 0);
  EXPECT_EQ(Card_ColumnRangeEmpty(band, 5, 20, b.bitmap, 4), 0);
  b.bitmap = nullptr;
}

TEST_F(BandTest, SpursAreJudgedOnTheBandAsItWas) {
  // Two pixels on top of a bar: each has the three below as its only
  // neighbours only while the other is there, so neither is cleared.
  Region(16, 8);
  Fill(1, 14, 4, 4);
  Set(5, 3);
  Set(6, 3);
  Set(10, 3);  // alone on the bar: cleared
  ChineseBandState& b = band;
  b.bitmap = bits_.data();
  b.stride = 2;
  b.width = 16;
  b.height = 8;
  Card_CleanBandNoise(band, 16, 8);
  EXPECT_NE(bits_[3 * 2] & (0x80 >> 5), 0);
  EXPECT_NE(bits_[3 * 2] & (0x80 >> 6), 0);
  EXPECT_EQ(bits_[3 * 2 + 1] & (0x80 >> 2), 0);
  b.bitmap = nullptr;
}

TEST_F(BandTest, ABandOfOneWideRunGivesNoRecord) {
  Region(120, 40);
  Fill(5, 104, kTop, kBottom);
  EXPECT_EQ(Read(), u"");
}

TEST_F(BandTest, LeftRightCharacterIsOneRecordOverBothRuns) {
  Region(130, 40);
  Fill(10, 39, kTop, kBottom);
  Fill(50, 61, kTop, kBottom);
  Fill(65, 79, kTop, kBottom);
  Fill(90, 119, kTop, kBottom);
  Say(10, 39, u'有', 100);
  Say(50, 79, u'限', 120);
  Say(90, 119, u'公', 100);
  EXPECT_EQ(Read(), u"有限公");
  EXPECT_EQ(out_[1].runCount, 2u);
  EXPECT_EQ(out_[1].left, 50);
  EXPECT_EQ(out_[1].width, 30);
  EXPECT_EQ(out_[1].bandCount, 3);
  EXPECT_EQ(out_[2].indexInBand, 2);
}

// The halves of a left-right character that stand apart, each read well as
// a Latin letter or a digit: the pair's own reading decides.
TEST_F(BandTest, HalvesThatFillOneCellJoinWhenThePairReadsWell) {
  struct Case {
    char16_t left, right;
    int pairDistance;
    const char16_t* want;
  } cases[] = {
      {u'd', u'L', 100, u"有北公"},  // score 25
      {u'd', u'L', 200, u"有dL公"},  // score 50: two letters
      {u'1', u'0', 100, u"有10公"},  // two digits stay digits
  };
  for (const Case& c : cases) {
    Region(130, 40);
    Fill(10, 39, kTop, kBottom);
    Fill(50, 61, kTop, kBottom);
    Fill(66, 79, kTop, kBottom);
    Fill(90, 119, kTop, kBottom);
    linerectest::Script().clear();
    Say(10, 39, u'有', 80);
    Say(50, 61, c.left, 60);
    Say(50, 61, c.left, 60, true);
    Say(66, 79, c.right, 60);
    Say(66, 79, c.right, 60, true);
    Say(50, 79, u'北', c.pairDistance);
    Say(90, 119, u'公', 80);
    EXPECT_EQ(Read(), c.want) << c.pairDistance << " " << static_cast<char>(c.left);
  }
}

// A run whose halves both read as round letters or digits is cut in two,
// unless the whole run reads well as one hanzi.
TEST_F(BandTest, RoundHalvesSplitARunOnlyWhenItReadsAsNoHanzi) {
  for (const int wholeDistance : {100, 200}) {  // scores 25 and 50
    Region(130, 40);
    Fill(10, 39, kTop, kBottom);
    Fill(50, 63, kTop, kBottom);
    Fill(64, 65, 19, 20);  // the waist the cut goes through
    Fill(66, 79, kTop, kBottom);
    Fill(90, 119, kTop, kBottom);
    linerectest::Script().clear();
    Say(10, 39, u'有', 80);
    Say(50, 64, u'0', 60, true);
    Say(66, 79, u'0', 60, true);
    Say(50, 79, u'蜀', wholeDistance);
    Say(90, 119, u'公', 80);
    const std::u16string text = Read();
    if (wholeDistance == 100) {
      EXPECT_EQ(text, u"有蜀公");
    } else {
      ASSERT_EQ(count_, 4);
      EXPECT_EQ(out_[1].left, 50);
      EXPECT_EQ(out_[2].left, 66);
    }
  }
}

// A left part read as ')' stands alone, unless it reads better with the
// next run as one hanzi (the 氵 of 湖).
TEST_F(BandTest, APartReadAsAClosingBracketJoinsTheHanziItReadsBetterIn) {
  struct Case {
    int pairDistance;
    const char16_t* want;
  } cases[] = {{128, u"有湖公"}, {400, u"有)嚷公"}};  // pair scores 32 and 100, ')' 47
  for (const Case& c : cases) {
    Region(130, 40);
    Fill(10, 39, kTop, kBottom);
    Fill(50, 61, kTop, kBottom);
    Fill(64, 79, kTop, kBottom);
    Fill(90, 119, kTop, kBottom);
    linerectest::Script().clear();
    Say(10, 39, u'有', 80);
    Say(50, 61, u')', 235);
    Say(50, 79, u'湖', c.pairDistance);
    Say(90, 119, u'公', 80);
    EXPECT_EQ(Read(), c.want) << c.pairDistance;
  }
}

TEST_F(BandTest, ThreeRunCharacterIsEmittedAndTheNextReadingCarried) {
  Region(130, 40);
  Fill(10, 17, kTop, kBottom);
  Fill(20, 27, kTop, kBottom);
  Fill(30, 39, kTop, kBottom);
  Fill(50, 79, kTop, kBottom);
  Fill(90, 119, kTop, kBottom);
  Say(10, 39, u'广', 300);  // score 75: not taken by the general test
  Say(50, 79, u'州', 200);
  Say(90, 119, u'市', 100);
  EXPECT_EQ(Read(), u"广州市");
  EXPECT_EQ(out_[0].runCount, 3u);
  EXPECT_EQ(out_[1].runCount, 1u);
}

TEST_F(BandTest, RuleLineIsDroppedAndADashKept) {
  Region(420, 40);
  Fill(10, 39, kTop, kBottom);
  Fill(50, 79, kTop, kBottom);
  Fill(90, 119, kTop, kBottom);
  Fill(130, 159, 17, 22);   // dash: 30 x 6
  Fill(170, 399, 30, 34);   // rule: 230 x 5
  Say(10, 39, u'电', 100);
  Say(50, 79, u'话', 100);
  Say(90, 119, u'号', 100);
  Say(130, 159, u'-', 100);
  EXPECT_EQ(Read().size(), 4u);
  EXPECT_EQ(out_[3].left, 130);
}

TEST_F(BandTest, EqualSplitOfAWideRunAtThePitch) {
  Region(200, 40);
  Fill(0, 29, kTop, kBottom);
  Fill(40, 139, kTop, kBottom);
  Fill(150, 179, kTop, kBottom);
  Say(0, 29, u'北', 100);
  Read();
  ASSERT_EQ(count_, 5);
  EXPECT_EQ(out_[1].left, 40);
  EXPECT_EQ(out_[2].left, 73);
  EXPECT_EQ(out_[3].left, 107);
  EXPECT_EQ(out_[3].left + out_[3].width - 1, 139);
  EXPECT_EQ(band.lastPitch, 33);
}

TEST_F(BandTest, ThreeTouchingDigitsComeOutAsThree) {
  Region(170, 40);
  Fill(0, 29, kTop, kBottom);
  Fill(40, 69, kTop, kBottom);
  Fill(80, 109, kTop, kBottom);
  Fill(120, 164, kTop, kBottom);
  Say(0, 29, u'电', 100);
  Say(40, 69, u'话', 100);
  Say(80, 109, u'号', 100);
  Say(120, 135, u'1', 100, true);
  Say(135, 150, u'2', 100, true);
  Say(150, 164, u'3', 100, true);
  for (int x : {120, 135, 150}) Say(x, x + 15, u'8', 200);
  Read();
  ASSERT_EQ(count_, 6);
  EXPECT_EQ(out_[3].left, 120);
  EXPECT_EQ(out_[5].left + out_[5].width - 1, 164);
}

// Faults: the band's 256 records, and a region whose joint reading of two
// bands is all noise.
TEST_F(BandTest, ABandStopsAt255Records) {
  // 40 runs 130 wide, 15 rows high, at a pitch of 15: about nine pieces each.
  Region(40 * 140, 22);
  for (int k = 0; k < 40; ++k) Fill(k * 140, k * 140 + 129, 3, 17);
  Read();
  EXPECT_EQ(count_, 255);
  EXPECT_EQ(out_[0].bandCount, 255);
  EXPECT_EQ(out_[254].indexInBand, 254);
}

TEST_F(BandTest, TwoBandsWhoseJointReadingIsNoiseAreReadOneByOne) {
  Region(240, 240);
  for (int y0 : {0, 125}) {
    Fill(0, 99, y0, y0 + 109);
    Fill(120, 219, y0, y0 + 109);
  }
  Read();
  EXPECT_EQ(count_, 4);
  EXPECT_EQ(out_[2].bandIndex, 1);
  EXPECT_EQ(out_[2].bandTop, 125);
  EXPECT_EQ(out_[2].top, 125);
}

TEST_F(BandTest, WithoutBuffersTheRecogniserReadsNothing) {
  Region(130, 40);
  Fill(10, 39, kTop, kBottom);
  out_.assign(kSegResultRoom, SegCharResult{});
  EXPECT_EQ(Card_RecogniseChineseRegion(nullptr, height_, bits_.data(), width_, out_.data(), 'H'), 0);
}

TEST_F(BandTest, SpanToolsMeasureAsTheSearchNeedsThem) {
  Region(80, 30);
  Fill(10, 49, 10, 14);  // 40 x 5
  ChineseBandState& b = band;
  b.bitmap = bits_.data();
  b.stride = 10;
  b.width = 80;
  b.height = 30;
  Card_RowProfile(band, 30);
  Card_ColumnInkCounts(band, 80, 30);
  Card_ColumnExtents(band, 80);
  Card_InkColumnRange(band, 80);
  uint16_t code = AsciiClass('-');
  EXPECT_EQ(Card_SpanScore(&code, 200, 40, 5), 6);
  code = AsciiClass('|');
  EXPECT_EQ(Card_SpanScore(&code, 200, 24, 5), 50 / 4);
  EXPECT_EQ(code, AsciiClass('_'));
  // Equal extents: the middle column.
  EXPECT_EQ(Card_BestCutColumn(band, 20, 28), 24);
  int w = 0, h = 0;
  EXPECT_TRUE(Card_SpanExtent(band, 10, 49, 0, 29, &w, &h));
  EXPECT_EQ(h, 5);
  EXPECT_FALSE(Card_SpanExtent(band, 10, 49, -1, 29, &w, &h));
  Card_SpanInkBox(band, 0, 79, 0, 29);
  EXPECT_EQ(b.spanLeft, 10);
  EXPECT_EQ(b.spanBottom, 14);
  EXPECT_EQ(Card_ColumnRangeInkHeight(band, 60, 0), 5);
  b.bitmap = nullptr;
}

TEST_F(BandTest, HolesOfTheGlyph) {
  uint8_t* g = band.glyph;
  std::fill_n(g, 64 * 64, 0);
  // A frame split in three by two bars: three holes, and a one-pixel gap.
  for (int k = 10; k <= 50; ++k) g[10 * 64 + k] = g[50 * 64 + k] = g[k * 64 + 10] = g[k * 64 + 50] = 1;
  for (int k = 10; k <= 50; ++k) g[k * 64 + 23] = g[k * 64 + 36] = 1;
  g[60 * 64 + 60] = 1;
  EXPECT_EQ(Card_CountHoles(band), 3);
  std::fill_n(g, 64 * 64, 0);
  EXPECT_EQ(Card_CountHoles(band), 0);
}

// A glyph of n holes in a row.
void DrawHoles(uint8_t* g, int n) {
  std::fill_n(g, 64 * 64, 0);
  for (int k = 0; k <= n; ++k)
    for (int y = 20; y <= 40; ++y) g[y * 64 + 4 + 10 * k] = 1;
  for (int x = 4; x <= 4 + 10 * n; ++x) g[20 * 64 + x] = g[40 * 64 + x] = 1;
}

TEST_F(BandTest, HoleTestsOfSpanReadings) {
  Region(60, 40);
  Fill(10, 39, kTop, kBottom);
  Profiled();
  // The prepared glyph stays as drawn here: the scripted reader does not
  // touch it.
  SpanResult r{};
  Say(10, 39, u'品', 100);
  DrawHoles(band.glyph, 5);
  Card_RecogniseSpan(band, &r, 0, -1, 10, 39, kTop, kBottom);
  EXPECT_EQ(r.codes[0], Card_ClassOfChar(u'的'));
  EXPECT_EQ(r.codes[1], Card_ClassOfChar(u'品'));
  EXPECT_EQ(r.distances[1], 140 + 60);
  linerectest::Script().clear();
  Say(10, 39, u'自', 32760);
  DrawHoles(band.glyph, 3);
  Card_RecogniseSpan(band, &r, 0, -1, 10, 39, kTop, kBottom);
  EXPECT_EQ(r.codes[0], Card_ClassOfChar(u'自'));
  EXPECT_EQ(r.distances[1], 32767);  // pushed 80 behind, saturating
  band.bitmap = nullptr;
}

TEST_F(BandTest, VerticalTextTakesALatinSymbolFromTheUnturnedGlyph) {
  Region(60, 40);
  Fill(10, 39, kTop, kBottom);
  Profiled('V');
  auto say = [](char16_t c, int distance, int unturned) {
    linerectest::Script().push_back({10, 39, Reading(c, distance), false, -1, unturned});
  };
  say(u'嚷', 1400, 0);   // the turned glyph: farther than 300
  say(u'A', 1200, 1);    // unturned: a symbol, nearer, but not below 400
  SpanResult r{};
  Card_RecogniseSpan(band, &r, 0, -1, 10, 39, kTop, kBottom);
  EXPECT_EQ(r.turnedFlag, 0);
  linerectest::Script().clear();
  say(u'嚷', 1400, 0);
  say(u'A', 360, 1);
  Card_RecogniseSpan(band, &r, 0, -1, 10, 39, kTop, kBottom);
  EXPECT_EQ(r.codes[0], AsciiClass('A'));
  EXPECT_EQ(r.turnedFlag, 0x80);
  band.bitmap = nullptr;
}

TEST(CharacterPredicates, Lists) {
  EXPECT_TRUE(Card_IsSplitProneHanzi(Card_ClassOfChar(u'限')));
  EXPECT_FALSE(Card_IsSplitProneHanzi(Card_ClassOfChar(u'中')));
  EXPECT_FALSE(Card_IsMergeableHanzi(Card_ClassOfChar(u'川')));
  EXPECT_TRUE(Card_IsDistinctiveLatinCode(AsciiClass('k')));
  EXPECT_FALSE(Card_IsDistinctiveLatinCode(AsciiClass('l')));
  EXPECT_TRUE(Card_IsDistinctiveLatinChar('k'));
  EXPECT_FALSE(Card_IsDistinctiveLatinChar('n'));
  EXPECT_TRUE(Card_IsRoundChar('8'));
  EXPECT_FALSE(Card_IsRoundChar('1'));
  EXPECT_TRUE(Card_IsCodeChar('/'));
  EXPECT_FALSE(Card_IsCodeChar('J'));
  EXPECT_FALSE(Card_IsCodeChar(0));
}

}  // namespace
