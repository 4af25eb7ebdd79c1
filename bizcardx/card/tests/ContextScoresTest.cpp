// Neighbour lines, context scores from the tables and the context decision.
#include <gtest/gtest.h>

#include "ScoringFixture.h"

namespace {

using cardtest::ScoredCard;
using cardtest::TextLine;

TEST(Neighbours, OverlapLimitsAndOrder) {
  // Side by side with 3 pixels of vertical overlap: no neighbours; with 10
  // they are.
  for (const auto& [top, expected] : {std::pair{127, 0}, std::pair{120, 1}}) {
    ScoredCard card({{"abcde", 100, 100}, {"fghij", static_cast<int16_t>(top), 260}});
    card.Prepare();
    EXPECT_EQ(card.Line(0).neighbourCount[1], expected) << top;
  }
  // Five lines above within the limits: the first four in index order.
  std::vector<TextLine> lines;
  for (int i = 0; i < 5; ++i) lines.push_back({"abcd", 100, static_cast<int16_t>(100 + 90 * i)});
  lines.push_back({"abcdefghijklmnopqrstuvwxyz", 140, 100});
  ScoredCard card(lines);
  card.Prepare();
  const FieldLine& below = card.Line(5);
  ASSERT_EQ(below.neighbourCount[2], 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(below.neighbours[2][i], i);
  EXPECT_EQ(card.Line(0).neighbours[3][0], 5);
}

TEST(Neighbours, VerticalLinesListOnlyVerticalOnes) {
  // A vertical line, a horizontal line just above it (nearest) and a
  // vertical one further up: the horizontal one sets the smallest distance,
  // so the vertical one is too far to qualify.
  ScoredCard card({{"abcd", 300, 100, 20, 20}, {"abcd", 270, 100, 20, 20}, {"abcd", 200, 100, 20, 20}});
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) card.built->result[i].flags |= kCharVerticalLine;
  card.built->Build();
  card.Prepare();
  ASSERT_EQ(card.Line(0).vertical, 1);
  ASSERT_EQ(card.Line(1).vertical, 0);
  for (int d = 0; d < 4; ++d)
    for (int i = 0; i < card.Line(0).neighbourCount[d]; ++i) EXPECT_NE(card.Line(0).neighbours[d][i], 1);
  EXPECT_EQ(card.Line(0).neighbourCount[2], 0);
  EXPECT_EQ(card.Line(2).neighbours[3][0], 0);
  NeighbourBlock nearest;
  ASSERT_EQ(Field_FindNearestLines(&nearest, card.ctx(), 1), 0);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(nearest.count[d], 0);
  EXPECT_EQ(Field_FindNearestLines(&nearest, card.ctx(), 9), kCardBadArgument);
}

TEST(ContextScores, AloneOnAChineseHorizontalCard) {
  ScoredCard card({{"销售经理", 100, 100}, {"华信科技公司", 100, 1400}, {"北京市朝阳区", 900, 100},
                   {"上海浦东新区", 900, 1400}});
  card.Prepare();
  ASSERT_EQ(card.ctx()->chineseCard, 1);
  ASSERT_EQ(card.ctx()->verticalMode, 0);
  Field_ComputeContextScores(card.ctx());
  const int16_t* s = card.Line(0).contextScore;
  EXPECT_EQ(s[kFieldOther], 18);
  EXPECT_EQ(s[kFieldName], 17);
  EXPECT_EQ(s[kFieldCompany], 17);
  EXPECT_EQ(s[kFieldTitle], 9);
  EXPECT_EQ(s[kFieldWeb], 8);
  EXPECT_EQ(s[kFieldDegree], 7);
  EXPECT_EQ(s[kFieldDepartment], 7);
  EXPECT_EQ(s[kFieldHomePhone], 0);
  for (int t : {5, 6, 7, 8, 10, 11, 12, 14, 15}) EXPECT_LE(s[t], 2) << t;
  ContextProduct p[kFieldTypes];
  EXPECT_EQ(Field_MultiplyContextColumn(p, kContextTables[0][0], card.ctx(), 0, 'X'), kCardBadArgument);
}

TEST(ContextScores, SixteenNeighboursKeepExactProducts) {
  // A line with four typed neighbours on every side.
  std::vector<TextLine> lines{{"abcdefghijklmnopqrst", 500, 700}};
  for (int i = 0; i < 4; ++i) {
    const auto x = static_cast<int16_t>(700 + 90 * i);
    const auto y = static_cast<int16_t>(500 + 7 * i);
    lines.push_back({"abcd", 460, x});
    lines.push_back({"abcd", 540, x});
    lines.push_back({"ab", y, 640, 10, 10});
    lines.push_back({"ab", y, 1140, 10, 10});
  }
  ScoredCard card(lines);
  card.Prepare();
  FieldLine& l = card.Line(0);
  for (int d = 0; d < 4; ++d) ASSERT_EQ(l.neighbourCount[d], 4) << d;
  for (int k = 1; k < 17; ++k) card.Line(k).type = static_cast<int16_t>(k % 2 == 0 ? kFieldPhone : kFieldTitle);
  Field_ComputeContextScores(card.ctx());
  // The type with the largest exact product has the largest score.
  const auto& tables = kContextTables[card.ctx()->chineseCard == 1 ? 0 : 3];
  ContextProduct best = 0;
  int bestType = -1;
  for (int t = 0; t < kFieldTypes; ++t) {
    ContextProduct p = 1;
    for (int d = 0; d < 4; ++d)
      for (int i = 0; i < 4; ++i) p *= static_cast<ContextProduct>(tables[d][t][card.Line(l.neighbours[d][i]).type]);
    if (p > best) best = p, bestType = t;
  }
  for (int t = 0; t < kFieldTypes; ++t) EXPECT_LE(l.contextScore[t], l.contextScore[bestType]) << t;
  EXPECT_GT(l.contextScore[bestType], 50);
}

TEST(ContextScores, ContextDecision) {
  // Best score below 11: nothing.
  {
    ScoredCard card({{"abcdefgh"}});
    card.Prepare();
    for (int t = 0; t < kFieldTypes; ++t) card.Line(0).contextScore[t] = 10;
    card.Line(0).hitScoreSum[kFieldTitle] = 200;
    Field_DecideByContext(card.ctx(), 0);
    EXPECT_EQ(card.Line(0).type, -1);
    card.Line(0).contextScore[kFieldTitle] = 40;
    Field_DecideByContext(card.ctx(), 0);
    EXPECT_EQ(card.Line(0).type, kFieldTitle);
  }
  // Between phone lines, a Latin line of more letters than digits is no
  // phone; a number line is.
  for (const auto& [text, expected] : {std::pair{"New York, NY 10118", -1}, std::pair{"+1 212 555 0190", 8}}) {
    ScoredCard card({{text}});
    card.Prepare();
    card.Line(0).contextScore[kFieldPhone] = 60;
    Field_DecideByContext(card.ctx(), 0);
    EXPECT_EQ(card.Line(0).type, expected) << text;
  }
  // An address whose address line below starts more than 4T away stays
  // unassigned; aligned, it becomes an address.
  for (const auto& [left, expected] : {std::pair{250, -1}, std::pair{100, 5}}) {
    ScoredCard card({{"Harbour Road 12 abcdefghijklmnopqr", 100, 100},
                      {"Wan Chai Street", 140, static_cast<int16_t>(left)}});
    card.Prepare();
    ASSERT_EQ(card.Line(0).neighbours[3][0], 1) << left;
    card.Line(1).type = kFieldAddress;
    card.Line(0).contextScore[kFieldAddress] = 60;
    card.Line(0).hitScoreSum[kFieldAddress] = 128;
    Field_DecideByContext(card.ctx(), 0);
    EXPECT_EQ(card.Line(0).type, expected) << left;
  }
}

}  // namespace
