// Address blocks, edge and titled addresses, departments around the name,
// company pairs and surplus companies.
#include <gtest/gtest.h>

#include "ScoringFixture.h"

namespace {

using cardtest::ScoredCard;
using cardtest::TextLine;

void Type(ScoredCard& card, int k, int type) { Field_SetType(card.ctx(), card.Line(k), type); }

TEST(AddressRules, BlocksGrowOverEqualLettersAndSpacing) {
  // Three lines, equal letters and spacing: one block.
  {
    ScoredCard card({{"Harbour Road 12", 100}, {"Wan Chai District", 140}, {"Hong Kong Island", 180},
                     {"Kowloon Bay Area", 240}});
    card.Prepare();
    Type(card, 0, kFieldAddress);
    card.Line(0).hitScoreSum[kFieldAddress] = 200;
    ASSERT_EQ(Field_GrowAddresses(card.ctx()), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(card.Line(k).type, kFieldAddress) << k;
    EXPECT_EQ(card.Line(0).lineMark, -1);
    EXPECT_EQ(card.Line(1).lineMark, 5);
    EXPECT_EQ(card.Line(2).lineMark, 5);
    EXPECT_EQ(card.Line(2).linkedLine, -2);
    // Three times the spacing of the others is past the allowed gap.
    EXPECT_EQ(card.Line(3).type, -1);
    EXPECT_EQ(card.ctx()->typeCountLatin[kFieldAddress], 3);
  }
  // Capitals 1.3 times as tall below: not joined; a one-pixel line has no
  // letter size to compare and is not joined either.
  for (int16_t height : {39, 1}) {
    ScoredCard card({{"Harbour Road 12", 100}, {"Wan Chai District", 140, 100, 20, height}});
    card.Prepare();
    Type(card, 0, kFieldAddress);
    ASSERT_EQ(Field_GrowAddresses(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, -1) << height;
  }
  // A line between two address lines of its kind fills the gap.
  {
    ScoredCard card({{"Harbour Road 12", 100}, {"Wan Chai", 140}, {"Hong Kong Island", 180}});
    card.Prepare();
    Type(card, 0, kFieldAddress);
    Type(card, 2, kFieldAddress);
    ASSERT_EQ(Field_GrowAddresses(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, kFieldAddress);
  }
  // A number line under an address is not grown into it, label misread or not.
  for (const char* number : {"T; 0571-899 9278", "+1 212 555 0190"}) {
    ScoredCard card({{"Harbour Road 12", 100}, {number, 140}});
    card.Prepare();
    Type(card, 0, kFieldAddress);
    card.Line(0).hitScoreSum[kFieldAddress] = 200;
    card.Line(1).hitScoreSum[kFieldAddress] = 100;
    ASSERT_EQ(Field_GrowAddresses(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, -1) << number;
  }
}

TEST(AddressRules, EdgeAndTitledAddresses) {
  // A weak address alone in the top band is withdrawn and re-decided with
  // the address context cleared; in the middle of the card it stays.
  for (const auto& [top, kept] : {std::pair{100, false}, std::pair{600, true}}) {
    ScoredCard card({{"Harbour Road 12", static_cast<int16_t>(top)}});
    card.Prepare();
    Type(card, 0, kFieldAddress);
    card.Line(0).hitScoreSum[kFieldAddress] = 100;
    card.Line(0).contextScore[kFieldAddress] = 90;
    ASSERT_EQ(Field_DropEdgeAddresses(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type == kFieldAddress, kept) << top;
    if (!kept) {
      EXPECT_EQ(card.Line(0).contextScore[kFieldAddress], 0);
    }
  }
  // A short address line over a title becomes unassigned.
  {
    ScoredCard card({{"Sales Office", 100}, {"Manager", 140}});
    card.Prepare();
    Type(card, 0, kFieldAddress);
    Type(card, 1, kFieldTitle);
    card.Line(0).hitScoreSum[kFieldAddress] = 100;
    ASSERT_EQ(Field_DropTitledAddresses(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, -1);
    EXPECT_EQ(card.ctx()->typeCountLatin[kFieldAddress], 0);
  }
}

TEST(AddressRules, DepartmentsAroundTheName) {
  ScoredCard card({{"Research Dept", 100}, {"John Smith", 140}, {"Product Group", 180}, {"Lab 2", 220, 100},
                   {"Sales", 300, 100}, {"Manager", 300, 300}});
  card.Prepare();
  Type(card, 1, kFieldName);
  Type(card, 5, kFieldTitle);
  card.Line(0).hitScoreSum[kFieldDepartment] = 50;
  card.Line(2).hitScoreSum[kFieldCompany] = 70;
  card.Line(3).hitScoreSum[kFieldDepartment] = 40;  // not enough
  ASSERT_EQ(Field_TypeNameNeighbours(card.ctx()), 0);
  EXPECT_EQ(card.Line(0).type, kFieldDepartment);
  EXPECT_EQ(card.Line(2).type, kFieldDepartment);
  EXPECT_EQ(card.Line(3).type, -1);
  EXPECT_EQ(card.Line(4).type, kFieldDepartment);  // left of the title
}

TEST(AddressRules, CompanyPairsAndSurplusCompanies) {
  // The Latin form centred under the Chinese company, 0.7 times as wide.
  {
    ScoredCard card({{"华信科技有限公司", 100, 100, 40}, {"Huaxin Tech Co", 140, 148, 19}});
    card.Prepare();
    Type(card, 0, kFieldCompany);
    ASSERT_EQ(Field_PairCompanyLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, kFieldCompany);
    EXPECT_EQ(card.ctx()->typeCountLatin[kFieldCompany], 1);
  }
  // A Latin company printed twice as high as the Chinese one: a logo.
  {
    ScoredCard card({{"HUAXIN", 100, 100, 40, 60}, {"华信科技有限公司", 300, 100, 30, 30}});
    card.Prepare();
    Type(card, 0, kFieldCompany);
    Type(card, 1, kFieldCompany);
    ASSERT_EQ(Field_DropExtraCompanies(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, -104);
    EXPECT_EQ(card.Line(1).type, kFieldCompany);
    Field_ApplyDefaultTypes(card.ctx());
    EXPECT_EQ(card.Line(0).type, kFieldOther);
  }
}

TEST(AddressRules, Refusals) {
  EXPECT_EQ(Field_DropTitledAddresses(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_TypeNameNeighbours(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_GrowAddresses(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_DropEdgeAddresses(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_PairCompanyLines(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_DropExtraCompanies(nullptr), kCardBadArgument);
}

}  // namespace
