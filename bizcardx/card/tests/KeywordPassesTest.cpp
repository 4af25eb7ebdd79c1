// The exact, fuzzy and label passes and the hit resolution.
#include <gtest/gtest.h>

#include "ScoringFixture.h"

namespace {

using cardtest::ScoredCard;

TEST(KeywordPasses, ExactPassRefusalsKeepTheHitWithWeightOne) {
  cardtest::TestModel model("", "", "1 c - - 经理\n4 c - - 有限公司\n");
  ScoredCard card({{"经理12345"}, {"经理123", 200}, {"有限公司华信科技中心", 300}, {"华信科技中心有限公司", 400}});
  card.Prepare();
  ASSERT_EQ(Field_MatchExactKeywords(card.ctx(), model.Table(2)), 0);
  EXPECT_EQ(card.Line(0).type, -1);
  ASSERT_EQ(card.Line(0).hitCount[kFieldTitle], 1);
  EXPECT_EQ(Field_Hit(card.Line(0), kFieldTitle, 0).weight, 1);
  EXPECT_EQ(card.Line(1).type, kFieldTitle);
  EXPECT_EQ(Field_Hit(card.Line(1), kFieldTitle, 0).weight, 3);
  EXPECT_EQ(card.Line(1).keyScore[kFieldTitle], 4);
  EXPECT_EQ(card.ctx()->typeCountChinese[kFieldTitle], 1);
  // A company word ending in the first half is not applied.
  EXPECT_EQ(card.Line(2).type, -1);
  EXPECT_EQ(card.Line(2).keyScore[kFieldCompany], 0);
  EXPECT_EQ(card.Line(3).type, kFieldCompany);
}

TEST(KeywordPasses, FuzzyWholeWordsAndContainment) {
  cardtest::TestModel model("8 e a h tel\n4 e - - ltd\n16 e - - trading ltd\n", "", "");
  ScoredCard card({{"hotal 555 0100"}, {"tel 555 0100", 200}, {"example trading ltd", 300}});
  card.Prepare();
  ASSERT_EQ(Field_MatchFuzzyKeywords(card.ctx(), model.Table(0)), 0);
  // "tel" with an error inside "hotal" is dropped; exact on its own it
  // scores 9 with weight 3.
  EXPECT_EQ(card.Line(0).keyScore[kFieldPhone], 0);
  EXPECT_EQ(card.Line(0).hitCount[kFieldPhone], 0);
  EXPECT_EQ(card.Line(1).keyScore[kFieldPhone], 9);
  EXPECT_EQ(card.Line(1).keyEnd[kFieldPhone], 3);
  EXPECT_EQ(Field_Hit(card.Line(1), kFieldPhone, 0).weight, 3);
  // "ltd" lies inside "trading ltd": only the longer keyword keeps its score.
  EXPECT_EQ(card.Line(2).keyScore[kFieldCompany], 0);
  EXPECT_EQ(card.Line(2).keyScore[kFieldOther], 121);
}

// A line with scripted hits (score, start, end, length, weight) per type.
FieldLine WithHits(ScoredCard& card, std::vector<std::pair<int, KeywordHit>> hits) {
  FieldLine& l = card.Line(0);
  for (auto& [t, h] : hits) EXPECT_TRUE(Field_RememberHit(l, t, h, HitRule::Label));
  Field_ResolveHits(&l);
  return l;
}

TEST(KeywordPasses, ResolutionJoinsTitleWordsAndNormalises) {
  // "director of sales department": the department's score joins the title.
  {
    ScoredCard card({{"director of sales department"}});
    card.Prepare();
    const FieldLine l = WithHits(card, {{kFieldTitle, {64, 0, 7, 8, 3}}, {kFieldDepartment, {100, 18, 27, 10, 3}}});
    EXPECT_GT(l.hitScoreSum[kFieldTitle], 0);
    EXPECT_EQ(l.hitScoreSum[kFieldDepartment], 0);
  }
  // "director department": the later word names the line.
  {
    ScoredCard card({{"director department"}});
    card.Prepare();
    const FieldLine l = WithHits(card, {{kFieldTitle, {64, 0, 7, 8, 3}}, {kFieldDepartment, {100, 9, 18, 10, 3}}});
    EXPECT_EQ(l.hitScoreSum[kFieldTitle], 0);
    EXPECT_GT(l.hitScoreSum[kFieldDepartment], 0);
  }
  // Normalised: an exact 2-character hit is 64, a 4-character one with one
  // error 32, each shifted by its weight; saturated, never wrapped.
  ScoredCard card({{"ab cdef ghij"}});
  card.Prepare();
  const FieldLine l = WithHits(card, {{kFieldEmail, {4, 0, 1, 2, 2}}, {kFieldWeb, {8, 3, 6, 4, 1}}});
  EXPECT_EQ(l.hitScoreSum[kFieldEmail], 64 << 2);
  EXPECT_EQ(l.hitScoreSum[kFieldWeb], 32 << 1);
  ScoredCard big({{"abcdefgh abcdefgh abcdefgh"}});
  big.Prepare();
  std::vector<std::pair<int, KeywordHit>> many;
  for (int i = 0; i < 8; ++i)
    many.push_back({kFieldAddress, {1, static_cast<int16_t>(3 * i), static_cast<int16_t>(3 * i), 1, 4}});
  const FieldLine s = WithHits(big, many);
  EXPECT_EQ(s.hitScoreSum[kFieldAddress], 8 * (64 << 4));
  std::vector<std::pair<int, KeywordHit>> more;
  for (int i = 0; i < 8; ++i)
    more.push_back({kFieldAddress, {32000, static_cast<int16_t>(3 * i), static_cast<int16_t>(3 * i + 1), 2, 4}});
  ScoredCard huge({{"abcdefgh abcdefgh abcdefgh"}});
  huge.Prepare();
  EXPECT_EQ(WithHits(huge, more).hitScoreSum[kFieldAddress], 32767);
}

TEST(KeywordPasses, LabelPassOnTitleLinesSearchesOnlyWebAndMail) {
  cardtest::TestModel model("", "1 e c l manager\n12 e c l @\n13 e c l www\n", "");
  ScoredCard card({{"manager www.example.com"}, {"manager a@b.cn", 200}});
  card.Prepare();
  card.Line(0).type = kFieldTitle;
  ASSERT_EQ(Field_MatchLabelKeywords(card.ctx(), model.Table(1)), 0);
  EXPECT_EQ(card.Line(0).hitCount[kFieldTitle], 0);
  EXPECT_EQ(card.Line(0).hitScoreSum[kFieldWeb], 64 << 3);
  EXPECT_EQ(card.Line(0).hitCount[kFieldEmail], 0);  // no '@' on the line
  EXPECT_GT(card.Line(1).hitScoreSum[kFieldTitle], 0);
  EXPECT_EQ(card.Line(1).hitScoreSum[kFieldEmail], 64 << 3);
}

// A field-model section by hand: every list empty, the tables' entries
// walked from their first entry.
std::vector<uint8_t> RawSection(const std::vector<uint8_t>& entries, int count) {
  std::vector<uint8_t> s(212 * 4, 0);
  for (int w = 4; w < 212; w += 2) cardtest::PutWord(s, 4 * w, 212 * 4);
  for (int t = 0; t < 3; ++t) cardtest::PutWord(s, 4 * t, static_cast<uint32_t>(count));
  s.insert(s.end(), entries.begin(), entries.end());
  return s;
}

std::vector<uint8_t> RawEntry(int n, char script, char type, char position, char search,
                              const std::u16string& codes) {
  std::vector<uint8_t> e(8 + 2 * codes.size(), 0);
  e[0] = static_cast<uint8_t>(n);
  e[1] = static_cast<uint8_t>(script);
  e[2] = static_cast<uint8_t>(type);
  e[3] = static_cast<uint8_t>(position);
  e[4] = static_cast<uint8_t>(e.size());
  e[6] = static_cast<uint8_t>(search);
  for (size_t i = 0; i < codes.size(); ++i) {
    e[8 + 2 * i] = static_cast<uint8_t>(codes[i] & 0xFF);
    e[9 + 2 * i] = static_cast<uint8_t>(codes[i] >> 8);
  }
  return e;
}

TEST(KeywordPasses, UnsearchableEntriesAreSkipped) {
  std::vector<uint8_t> entries;
  for (const auto& e : {RawEntry(3, 'e', 'z', 'a', 'h', u"tel"),              // type past 'q'
                        RawEntry(0, 'e', 'i', 'a', 'h', u"tel"),              // no codes
                        RawEntry(33, 'e', 'i', '-', 'h', std::u16string(33, u'a')),  // past the work table
                        RawEntry(3, 'e', 'i', 'a', 'h', u"tel")})
    entries.insert(entries.end(), e.begin(), e.end());
  cardtest::TestModel model(RawSection(entries, 4));
  ScoredCard card({{"tel 555 0100"}, {std::string(40, 'a') + " 1", 200}});
  card.Prepare();
  ASSERT_EQ(Field_MatchFuzzyKeywords(card.ctx(), model.Table(0)), 0);
  ASSERT_EQ(Field_MatchLabelKeywords(card.ctx(), model.Table(1)), 0);
  EXPECT_EQ(card.Line(0).keyScore[kFieldPhone], 9);
  EXPECT_GT(card.Line(0).hitScoreSum[kFieldPhone], 0);
  EXPECT_EQ(card.Line(1).hitCount[kFieldPhone], 0);
  ASSERT_EQ(Field_ScoreLines(card.ctx()), 0);
}

}  // namespace
