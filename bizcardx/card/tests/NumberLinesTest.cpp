// Unlabelled digit lines, the mobile beside the name, the postcode beside the
// address, extension links and mobile prefixes.
#include <gtest/gtest.h>

#include "ScoringFixture.h"

namespace {

using cardtest::ScoredCard;
using cardtest::TextLine;

// keyScore and keyLength giving a normalised score.
void GiveScore(FieldLine& l, int type, int normalised) {
  const struct {
    int score, keyScore, keyLength;
  } known[] = {{90, 204, 17}, {70, 220, 20}, {60, 480, 32}};
  for (const auto& k : known)
    if (k.score == normalised) {
      l.keyScore[type] = static_cast<int16_t>(k.keyScore);
      l.keyLength[type] = static_cast<int16_t>(k.keyLength);
    }
}

TEST(NumberLines, FirstLetterAndLabelsAboveOrLeft) {
  {
    ScoredCard card({{"m 13812345678"}, {"ab 13812345678", 300}});
    card.Prepare();
    ASSERT_EQ(Field_TypeNumberLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, kFieldMobile);
    EXPECT_EQ(card.Line(1).type, -1);
  }
  // An unassigned label line above whose fax score is 90: both fax.
  {
    ScoredCard card({{"传真", 100, 100}, {"62551235", 140, 100}});
    card.Prepare();
    ASSERT_EQ(card.Line(1).neighbours[2][0], 0);
    GiveScore(card.Line(0), kFieldFax, 90);
    ASSERT_EQ(Field_TypeNumberLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, kFieldFax);
    EXPECT_EQ(card.Line(1).type, kFieldFax);
  }
  // Under a phone line with a fax line to the left: the fax score decides.
  for (const auto& [score, expected] : {std::pair<int, int>{70, kFieldFax}, {60, kFieldPhone}}) {
    ScoredCard card({{"Phone", 100, 300}, {"Fax", 140, 200}, {"62551235", 140, 300}});
    card.Prepare();
    ASSERT_EQ(card.Line(2).neighbours[2][0], 0);
    ASSERT_EQ(card.Line(2).neighbours[0][0], 1);
    card.Line(0).type = kFieldPhone;
    card.Line(1).type = kFieldFax;
    GiveScore(card.Line(1), kFieldFax, score);
    ASSERT_EQ(Field_TypeNumberLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(2).type, expected) << score;
  }
  // The type above reaches the unassigned digit line below too.
  {
    ScoredCard card({{"Tel", 100, 100}, {"62551234", 140, 100}, {"62551299", 180, 100}});
    card.Prepare();
    card.Line(0).type = kFieldPhone;
    ASSERT_EQ(Field_TypeNumberLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, kFieldPhone);
    EXPECT_EQ(card.Line(2).type, kFieldPhone);
  }
  // Right of an address: a phone with 7 digits or more, else nothing.
  for (const auto& [digits, expected] : {std::pair<const char*, int>{"6255123", kFieldPhone}, {"625512", -1}}) {
    ScoredCard card({{"Harbour Road 12", 100, 100}, {digits, 100, 500}});
    card.Prepare();
    card.Line(0).type = kFieldAddress;
    ASSERT_EQ(Field_TypeNumberLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, expected) << digits;
  }
}

TEST(NumberLines, MobileBesideTheNameAndPostcodeBesideTheAddress) {
  // Two digit lines with the name to their left: only the first.
  {
    ScoredCard card({{"张伟", 100, 100, 40, 80}, {"13812345678", 100, 220}, {"13912345678", 145, 220}});
    card.Prepare();
    card.Line(0).type = kFieldName;
    ASSERT_EQ(Field_MobileNearName(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, kFieldMobile);
    EXPECT_EQ(card.Line(2).type, -1);
  }
  // Without a name beside it, a digit line is passed over.
  {
    ScoredCard card({{"Example Trading", 100, 100}, {"13812345678", 100, 500}});
    card.Prepare();
    ASSERT_EQ(Field_MobileNearName(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, -1);
  }
  for (const auto& [text, expected] : {std::pair<const char*, int>{"100080", kFieldPostcode}, {"1000801", -1}}) {
    ScoredCard card({{"北京市海淀区中关村大街", 100, 100}, {text, 100, 360}});
    card.Prepare();
    card.Line(0).type = kFieldAddress;
    ASSERT_EQ(Field_PostcodeBelowAddress(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).type, expected) << text;
  }
}

TEST(NumberLines, ExtensionsJoinTheirPhoneLine) {
  const struct {
    const char* ext;
    bool linked;
  } cases[] = {{"(ext)123", true}, {"(ezt)123", true}, {"分机123", true}, {"分几123", false}, {"(ab)123", false}};
  for (const auto& c : cases) {
    ScoredCard card({{"Tel 62551234", 100, 100}, {c.ext, 100, 500}});
    card.Prepare();
    card.Line(0).type = card.Line(1).type = kFieldPhone;
    ASSERT_EQ(Field_LinkExtensions(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).lineMark, c.linked ? -17 : -1) << c.ext;
    EXPECT_EQ(card.Line(0).lineMark, c.linked ? 17 : -1) << c.ext;
    EXPECT_EQ(card.Line(0).linkedLine, c.linked ? 1 : -1) << c.ext;
  }
  // No other phone line: the extension stays a phone number of its own.
  {
    ScoredCard card({{"Example Trading", 100, 100}, {"ext 123", 100, 500}});
    card.Prepare();
    card.Line(1).type = kFieldPhone;
    ASSERT_EQ(Field_LinkExtensions(card.ctx()), 0);
    EXPECT_EQ(card.Line(1).lineMark, -1);
  }
  // A phone line owning an extension is passed over: the second extension
  // goes to the other phone line.
  {
    ScoredCard card({{"Tel 62551234", 100, 100}, {"ext 123", 100, 500}, {"ext 456", 140, 500},
                     {"Tel 62551299", 300, 100}});
    card.Prepare();
    for (int k = 0; k < 4; ++k) card.Line(k).type = kFieldPhone;
    ASSERT_EQ(Field_LinkExtensions(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).linkedLine, 1);
    EXPECT_EQ(card.Line(3).linkedLine, 2);
    EXPECT_EQ(card.Line(2).lineMark, -17);
  }
}

TEST(NumberLines, MobilePrefix) {
  const struct {
    const char* text;
    int type;
    int expected;
  } cases[] = {
      {"18612345678", kFieldNumber, kFieldMobile},
      {"12612345678", kFieldNumber, kFieldNumber},
      {"0 13812345678", kFieldOther, kFieldMobile},   // second counted digit
      {"0 13812345678", kFieldPhone, kFieldPhone},    // phone lines: the first only
      {"13812345678", kFieldPhone, kFieldMobile},
      {"138123456", kFieldNumber, kFieldNumber},      // fewer than 10 digits
      {"12 34 56 7 138123", kFieldNumber, kFieldNumber},  // '1' '3' with 6 digits left
      {"+1 650 555 0133", kFieldPhone, kFieldPhone},    // a country code is no mobile prefix
      {"+13055550100", kFieldNumber, kFieldNumber},
      {"+86 138 1234 5678", kFieldNumber, kFieldMobile},
  };
  for (const auto& c : cases) {
    ScoredCard card({{c.text}});
    card.Prepare();
    card.Line(0).type = static_cast<int16_t>(c.type);
    ASSERT_EQ(Field_MobileByPrefix(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, c.expected) << c.text;
  }
}

// Lines of a number's form with their label misread: the topmost becomes
// the phone of a card that has none.
TEST(NumberLines, PhoneByForm) {
  const struct {
    std::vector<TextLine> lines;
    int type;  // the card's first line's type before the step (-1 open)
    std::vector<int> expected;
  } cases[] = {
      {{{"吓;0571-899 9278"}}, -1, {kFieldPhone}},
      {{{"010-32q8 51q3"}}, kFieldNumber, {kFieldPhone}},
      {{{"倾:0571-651 1116", 140}, {"吓;0571-899 9278", 100}}, -1, {-1, kFieldPhone}},
      {{{"吓;0571-899 9278"}}, kFieldAddress, {kFieldPhone}},
      {{{"0571-899 9278", 100}, {"0571-651 1116", 140}}, kFieldPhone, {kFieldPhone, -1}},  // a phone already
      {{{"Suite 3100, 1234567"}}, -1, {-1}},
      {{{"北京市海淀区1234567号"}}, -1, {-1}},
      {{{"12 Oq 3l 4S 56"}}, -1, {-1}},  // more look-alikes than a misread allows
  };
  for (const auto& c : cases) {
    ScoredCard card(c.lines);
    card.Prepare();
    card.Line(0).type = static_cast<int16_t>(c.type);
    ASSERT_EQ(Field_PhoneByForm(card.ctx()), 0);
    for (size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_EQ(card.Line(static_cast<int>(k)).type, c.expected[k]) << c.lines[0].utf8 << " line " << k;
  }
  EXPECT_EQ(Field_PhoneByForm(nullptr), kCardBadArgument);
}

TEST(NumberLines, Refusals) {
  EXPECT_EQ(Field_TypeNumberLines(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_MobileNearName(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_PostcodeBelowAddress(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_LinkExtensions(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_MobileByPrefix(nullptr), kCardBadArgument);
  ScoredCard card({{"Tel 62551234", 100, 100}, {"ext 123", 100, 500}});
  card.Prepare();
  card.Line(0).type = card.Line(1).type = kFieldPhone;
  auto* saved = Field_MatchMatrixAllocator;
  Field_MatchMatrixAllocator = [] { return static_cast<MatchMatrix*>(nullptr); };
  EXPECT_EQ(Field_LinkExtensions(card.ctx()), kCardNoMemory);
  Field_MatchMatrixAllocator = saved;
}

}  // namespace
