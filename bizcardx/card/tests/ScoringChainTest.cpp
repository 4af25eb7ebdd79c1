// The typing chain: noise lines, the default rule, a failing step.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScoringFixture.h"

namespace {

using cardtest::ScoredCard;

TEST(ScoringChain, NoiseLinesAndTheDefaultRule) {
  cardtest::TestModel model("", "", "");
  const struct {
    const char* text;
    int doubtful;
    int afterNoise;  // type after the noise step
    int final;
  } cases[] = {
      {"****", 0, kFieldOther, kFieldOther},
      {"12345678", 0, -1, kFieldPhone},            // a telephone number's form
      {"13812345678", 0, -1, kFieldMobile},        // a Chinese mobile's form
      {"123456", 0, -1, kFieldNumber},             // too short for a telephone
      {"1234567890123456", 0, -1, kFieldNumber},   // too long
      {"12345678a", 0, -1, kFieldNumber},          // a letter: no telephone's form
      {"ab12cde", 0, -1, kFieldOther},   // 2 x 2 < 7
      {"abc123", 0, -1, kFieldNumber},   // 2 x 3 >= 6
      {"abcdefghijklmn123456", 10, kFieldOther, kFieldOther},
      {"abcdefghijkl12345678", 10, -1, kFieldNumber},
      // Tildes are written over the characters after building: the
      // context builder drops such lines before the chain sees them.
      {"a~~~~b1", 0, kFieldOther, kFieldOther},
      {"a~~~b12", 0, -1, kFieldOther},
  };
  for (const auto& c : cases) {
    std::string built = c.text;
    std::replace(built.begin(), built.end(), '~', 'x');
    ScoredCard card({{built}, {"Example Trading", 200}});
    for (int i = 0; i < c.doubtful; ++i) card.ctx()->classes[i] = 'D';
    for (int i = 0; c.text[i] != 0; ++i)
      if (c.text[i] == '~') card.ctx()->codes[2 * i] = '~';
    card.Line(0).doubtfulCount = static_cast<int16_t>(c.doubtful);
    card.Prepare();
    ASSERT_EQ(Field_MarkNoiseLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, c.afterNoise) << c.text;
    ASSERT_EQ(Field_ScoreLines(card.ctx()), 0);
    EXPECT_EQ(card.Line(0).type, c.final) << c.text;
  }
}

TEST(ScoringChain, RefusalsAndAFailingStepStopTheChain) {
  EXPECT_EQ(Field_ScoreLines(nullptr), kCardBadArgument);
  ScoredCard empty({{"abc"}});
  empty.ctx()->lineCount = 0;
  EXPECT_EQ(Field_ScoreLines(empty.ctx()), kCardBadArgument);

  cardtest::TestModel model("8 e a h tel\n", "12 e c l mail\n", "");
  ScoredCard card({{"Sales 12"}, {"Tel 555 0100", 200}});
  static int calls;
  calls = 0;
  // The fuzzy pass gets its table, the label pass (step 7) does not.
  Field_MatchMatrixAllocator = [] { return ++calls == 2 ? nullptr : new MatchMatrix{}; };
  EXPECT_EQ(Field_ScoreLines(card.ctx()), kCardNoMemory);
  Field_MatchMatrixAllocator = [] { return new (std::nothrow) MatchMatrix{}; };
  EXPECT_EQ(calls, 2);
  // No default rule: the unscored line stays unassigned.
  EXPECT_EQ(card.Line(0).type, -1);
  ASSERT_EQ(Field_ScoreLines(card.ctx()), 0);
  EXPECT_EQ(card.Line(0).type, kFieldOther);
  EXPECT_EQ(card.Line(1).type, kFieldPhone);
}

}  // namespace
