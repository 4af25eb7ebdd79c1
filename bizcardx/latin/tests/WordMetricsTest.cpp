/*
 * Estimates text line positions for hand-made words and checks the upper, mean, base and descender
 * lines that come out. Each word goes through the estimator with a slot table and a candidate
 * array; the tests then read the candidates, the lines chosen into the run context, the word's
 * case style and its guess flag. The slot filling is also tested by itself, one character at a
 * time. A line that was not found holds -2.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WordFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/WordFlags.h"
#include "latin/reseg/WordMetrics.h"

namespace {

using wordtest::CharSpec;
using wordtest::MakeWord;
using WordPtr = std::unique_ptr<LatinWordCand>;

class WordMetrics : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    run.pass.resegmenting = 1;
  }
  void TearDown() override {
    // The language pack table is global, unlike run, so a pack left on here would change the
    // results of later tests.
    latinLangLoaded[104] = 0;
    run.pass.resegmenting = 0;
  }

  int Estimate(LatinWordCand* w) {
    Latin_EstimateWordMetrics(run, w, slots.data(), candidates, &count);
    return count;
  }

  std::vector<LatinCharSlot> slots = std::vector<LatinCharSlot>(16);
  LatinZoneGuess candidates[kZoneGuessSlots];
  // Starts at a value that is no valid count, so an expected 0 shows that the estimate really
  // wrote it.
  int count = -1;
};

TEST_F(WordMetrics, SlotZonesByCode) {
  struct Case {
    const char* code;
    int mark;
    uint8_t zones;
    int top;
    uint8_t dotted;
  };
  // With a measured mark of 4 rows an 'i' has its top at row 4 instead of 0, is no longer dotted
  // and goes from zones 0x3 to 0x2.
  const Case cases[] = {
      {"0", 0, 0x3, 0, 0},  {"3", 0, 0x5, 0, 0},  {"8", 0, 0x1, 0, 0},  {"f", 0, 0x11, 0, 0},
      {"J", 0, 0x11, 0, 0}, {"g", 0, 0x4, 0, 0},  {"i", 0, 0x3, 0, 1},  {"i", 4, 0x2, 4, 0},
      {"j", 4, 0x4, 4, 0},  {"j", 0, 0x14, 0, 1}, {"\xE9", 0, 0, 0, 1}, {"\xE9", 3, 0x2, 3, 0},
      {"\xC9", 3, 0x1, 3, 0}, {"\xFF", 3, 0x4, 3, 0}, {"t", 0, 0x20, 0, 0}, {"-", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WordPtr w(MakeWord({{c.code, 0, 0, 9, 19}}));
    Latin_SetMarkHeight(w->chars.get(), c.mark);
    Latin_FillSlotsForMetrics(w.get(), slots.data());
    SCOPED_TRACE(c.code);
    EXPECT_EQ(slots[0].zones, c.zones);
    EXPECT_EQ(slots[0].top, c.top);
    EXPECT_EQ(slots[0].dotted, c.dotted);
  }
}

TEST_F(WordMetrics, CapitalsAloneDeriveTheXLine) {
  WordPtr w(MakeWord({{"H", 0, 10, 9, 40}, {"E", 12, 10, 21, 40}, {"N", 24, 10, 33, 40}}));
  ASSERT_EQ(Estimate(w.get()), 1);
  EXPECT_EQ(candidates[0].seen, kSeenTall);
  EXPECT_EQ(run.lineMetrics.upperLine, 10);
  EXPECT_EQ(run.lineMetrics.baseLine, 40);
  // No small letter gives the x-line, so it is put a third of the capitals' 30 rows below their
  // top: 10 + 10 = 20.
  EXPECT_EQ(run.lineMetrics.meanLine, 10 + 30 / 3);
  EXPECT_EQ(run.lineMetrics.descLine, -2);
  EXPECT_NE(w->flags & kWordHasGuesses, 0u);
  EXPECT_EQ(run.pass.wordCaseStyle, kCaseStyleLower);  // all of one height
}

TEST_F(WordMetrics, SmallLettersJoinTheCapitalsSet) {
  WordPtr w(MakeWord({{"H", 0, 10, 9, 40}, {"a", 12, 20, 21, 40}, {"n", 24, 20, 33, 41}, {"y", 36, 20, 45, 50}}));
  ASSERT_EQ(Estimate(w.get()), 1);
  const LatinZoneGuess& m = run.lineMetrics;
  EXPECT_EQ(m.seen, kSeenTall | kSeenSmall | kSeenDescending);
  EXPECT_EQ(m.upperLine, 10);
  EXPECT_EQ(m.meanLine, 20);
  EXPECT_EQ(m.baseLine, 40);  // 'n' one row lower agrees and changes nothing
  EXPECT_EQ(m.descLine, 50);
}

TEST_F(WordMetrics, OnlyFullHeightLettersFallBackToAPair) {
  // 'j' and 'f' make kind-8 sets only: they are dropped.
  WordPtr w(MakeWord({{"f", 0, 0, 7, 30}, {"j", 10, 0, 17, 30}}));
  Latin_SetMarkHeight(w->chars->next.get(), 3);  // 'j' measured: descending from below its dot
  Estimate(w.get());
  for (int i = 0; i < count; ++i) EXPECT_NE(candidates[i].seen, kSeenFull);
}

TEST_F(WordMetrics, ATenthLineSetIsNotRecorded) {
  std::vector<CharSpec> specs;
  // Letter i spans rows 5i to 8i + 20, from 0..20 for the first to 45..92 for the tenth, so no two
  // agree and each needs a set of its own.
  for (int i = 0; i < 10; ++i) specs.push_back({"H", 12 * i, 5 * i, 12 * i + 9, 5 * i + 20 + 3 * i});
  WordPtr w(MakeWord(specs));
  EXPECT_EQ(Estimate(w.get()), 9);
  EXPECT_EQ(candidates[9].seen, 0);
  EXPECT_EQ(candidates[9].upperLine, -2);
}

TEST_F(WordMetrics, UShapedCapitalVotesOnlyWithoutUmlautPack) {
  // 'U' (of the 'u' family) and x-height letters: its upper line counts
  // only without the pack.
  for (const int german : {0, 1}) {
    latinLangLoaded[104] = static_cast<uint8_t>(german);
    // The small letters give rows 14 and 30 in both passes, so a tall line can come from the 'U'
    // alone.
    WordPtr w(MakeWord({{"U", 0, 8, 9, 30}, {"a", 12, 14, 21, 30}, {"n", 24, 14, 33, 30}}));
    Estimate(w.get());
    SCOPED_TRACE(german);
    EXPECT_EQ((run.lineMetrics.seen & kSeenTall) != 0, german == 0);
    if (german == 0) {
      EXPECT_EQ(run.lineMetrics.upperLine, 8);
    }
  }
}

TEST_F(WordMetrics, EqualVotesTheFirstSetWins) {
  // Rows 0..20 and 30..60 have no line in common, so each capital makes its own set with one vote.
  WordPtr w(MakeWord({{"H", 0, 0, 9, 20}, {"K", 12, 30, 21, 60}}));
  ASSERT_EQ(Estimate(w.get()), 2);
  EXPECT_EQ(run.lineMetrics.upperLine, 0);
  EXPECT_EQ(run.lineMetrics.baseLine, 20);
}

TEST_F(WordMetrics, SmallCapitalsAfterAnInitialGiveTheInitialStyle) {
  WordPtr caps(MakeWord({{"H", 0, 0, 9, 30}, {"E", 12, 8, 21, 30}, {"N", 24, 8, 33, 30}, {"K", 36, 8, 45, 30}}));
  Estimate(caps.get());
  EXPECT_EQ(run.pass.wordCaseStyle, kCaseStyleInitialSmaller);
  EXPECT_EQ(run.lineMetrics.upperLine, 8);  // three votes against one

  WordPtr lower(MakeWord({{"H", 0, 0, 9, 30}, {"e", 12, 8, 21, 30}, {"n", 24, 8, 33, 30}}));
  Estimate(lower.get());
  EXPECT_EQ(run.pass.wordCaseStyle, kCaseStyleLower);  // 'e' is lower case only
}

TEST_F(WordMetrics, AWordWithoutMeasurableLettersGivesNoMetrics) {
  // Neither code gives a line to measure: in SlotZonesByCode '-' has no zones and 't' only 0x20.
  WordPtr w(MakeWord({{"-", 0, 10, 9, 12}, {"t", 12, 0, 21, 30}}));
  EXPECT_EQ(Estimate(w.get()), 0);
  EXPECT_EQ(run.lineMetrics.upperLine, -2);
  EXPECT_EQ(w->flags & kWordHasGuesses, 0u);
}

}  // namespace
