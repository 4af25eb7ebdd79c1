// Types from the keyword scores and from the label-hit candidates.
#include <gtest/gtest.h>

#include "ScoringFixture.h"

namespace {

using cardtest::ScoredCard;

void Score(FieldLine& l, int t, int score, int length) {
  l.keyScore[t] = static_cast<int16_t>(score);
  l.keyLength[t] = static_cast<int16_t>(length);
}

TEST(KeywordDecisions, BestAndSecondKeyword) {
  // Exact fax label (128) with 3 digits: fax; approximate (96): nothing.
  for (const auto& [score, type] : {std::pair{9, 10}, std::pair{3, -1}}) {
    ScoredCard card({{"fax 555"}});
    card.Prepare();
    Score(card.Line(0), kFieldFax, score, 3);
    ASSERT_EQ(Field_DecideByKeywords(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, type) << score;
  }
  // Mobile with s1 = 80, 2 digits and 16 letters: the mark -100.
  {
    ScoredCard card({{"mobilx abcdefghij 12"}});
    card.Prepare();
    Score(card.Line(0), kFieldMobile, 40, 8);  // (40 / 8) x 128 / 8 = 80
    ASSERT_EQ(Field_DecideByKeywords(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, -100);
  }
  // Equal scores: the longer keyword is b1, so its lower normalised score
  // (85 against 128) decides nothing.
  {
    ScoredCard card({{"ab@example.com"}});
    card.Prepare();
    Score(card.Line(0), kFieldEmail, 25, 5);
    Score(card.Line(0), kFieldWeb, 25, 6);
    ASSERT_EQ(Field_DecideByKeywords(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, -1);
    Score(card.Line(0), kFieldWeb, 0, 0);
    ASSERT_EQ(Field_DecideByKeywords(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, kFieldEmail);
  }
}

TEST(KeywordDecisions, CandidatesAndPriority) {
  // A Latin line of 20 characters, department 300 and company 260, 2
  // digits: department, both candidates kept.
  {
    ScoredCard card({{"abcdefghijklmnopqr12"}});
    card.Prepare();
    card.Line(0).hitScoreSum[kFieldDepartment] = 300;
    card.Line(0).hitScoreSum[kFieldCompany] = 260;
    ASSERT_EQ(Field_ReviewHitCandidates(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, kFieldDepartment);
    EXPECT_EQ(card.Line(0).candidateCount, 2);
    EXPECT_EQ(card.Line(0).candidates[1], kFieldCompany);
    EXPECT_EQ(card.ctx()->typeCountLatin[kFieldDepartment], 1);
  }
  // '@' followed by 4 codes: the mark, and other in the end.
  {
    cardtest::TestModel model("", "12 e c l @\n", "");
    ScoredCard card({{"janedoe@abcd"}});
    ASSERT_EQ(Field_ScoreLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, kFieldOther);
    card.Prepare();
    card.Line(0).hitScoreSum[kFieldEmail] = 512;
    ASSERT_EQ(Field_CandidatesFromHits(card.ctx(), 0), 0);
    EXPECT_EQ(card.Line(0).type, -100);
  }
  // Priority: e-mail or web first; phone or fax next; address or title
  // alone; a department with an address of its own hits gives way.
  const struct {
    std::vector<int16_t> candidates;
    bool ownAddressHit;
    const char* text;
    std::vector<int16_t> kept;
  } cases[] = {
      {{kFieldCompany, kFieldWeb, kFieldEmail}, false, "abc", {kFieldWeb}},
      {{kFieldCompany, kFieldFax, kFieldPhone}, false, "abc", {kFieldFax}},
      {{kFieldTitle, kFieldCompany}, false, "abc", {kFieldTitle}},
      {{kFieldDepartment, kFieldAddress}, true, "abc", {kFieldAddress}},
      {{kFieldDepartment, kFieldAddress}, false, "abc", {kFieldDepartment, kFieldAddress}},
      {{kFieldDepartment, kFieldAddress}, false, "abc 1234", {kFieldAddress}},
      {{kFieldCompany, kFieldAddress}, false, "abc, 1", {kFieldAddress}},
      {{kFieldOther, kFieldAddress}, false, "abc 1234", {kFieldOther, kFieldAddress}},
  };
  for (const auto& c : cases) {
    ScoredCard card({{c.text}});
    card.Prepare();
    FieldLine& l = card.Line(0);
    for (size_t i = 0; i < c.candidates.size(); ++i) l.candidates[i] = c.candidates[i];
    l.candidateCount = static_cast<int16_t>(c.candidates.size());
    const int first = c.candidates[0];
    Field_RememberHit(l, first, {9, 0, 2, 3, 3}, HitRule::Label);
    Field_RememberHit(l, kFieldAddress, c.ownAddressHit ? KeywordHit{9, 4, 6, 3, 3} : KeywordHit{9, 0, 2, 3, 3},
                      HitRule::Label);
    Field_PrioritiseCandidates(card.ctx()->lines.data(), card.ctx()->lineCount, 0);
    ASSERT_EQ(l.candidateCount, static_cast<int>(c.kept.size())) << c.text;
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(l.candidates[i], c.kept[i]) << c.text;
  }
}

TEST(KeywordDecisions, SortLeavesKeysOfZeroInPlace) {
  int16_t key[kFieldTypes] = {};
  key[3] = 5;
  key[9] = 7;
  key[12] = 5;
  int16_t index[] = {-100, 3, 1, 12, 9};
  Field_SortByKeyDescending(index, 5, key);
  EXPECT_EQ(std::vector<int16_t>(index, index + 5), (std::vector<int16_t>{9, 3, 12, 1, -100}));
}

}  // namespace
