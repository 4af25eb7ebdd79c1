/*
 * Checks how the boxes and alternative letters of a word's glyphs become guesses of its upper,
 * mean, base and descender lines. The fill step writes one slot per character holding a set of
 * zone bits, neighbouring slots then strike out bits that their heights contradict, and the
 * estimate turns what is left into guesses, a case style in the run's pass state and flags on the
 * word. Some tests go through all three steps; others set the zone bits by hand to reach one
 * branch of a later step. Pass settings and a global language table steer the results, so both are
 * put back around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WordFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/LineZones.h"
#include "latin/post/WordFlags.h"

namespace {

using wordtest::CharSpec;
using wordtest::MakeWord;

class LineZones : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    run.pass.resegmenting = 0;
    run.pass.numericWord = 0;
    // Every guess starts with seen at 0, which lets a test tell an entry that was never filled
    // from one that was.
    for (LatinZoneGuess& g : guesses) {
      Latin_ResetLineMetrics(&g);
      g.seen = 0;
    }
  }
  // The language table is global and outlives the fixture; an entry left at 1 would change the
  // zones of 'u' in later tests.
  void TearDown() override { latinLangLoaded[104] = 0; }

  // Fill, settle and estimate, as the driver does.
  int Estimate(LatinWordCand* w) {
    // The order matters: settling narrows the zones the fill wrote, and the estimate reads the
    // narrowed ones. Tests that assign zones themselves call the steps singly, since a new fill
    // would overwrite their values.
    n = Latin_FillCharSlots(run, w, slots.data());
    Latin_SettleSlotZones(run, slots.data(), n);
    Latin_EstimateWordZones(run, w, slots.data(), n, guesses, &count, &tHeight);
    return count;
  }

  // The fill gets a bare pointer without a length, so a test word may have at most 16 characters.
  std::vector<LatinCharSlot> slots = std::vector<LatinCharSlot>(16);
  LatinZoneGuess guesses[kZoneGuessSlots];
  int n = 0, count = 0, tHeight = 0;
};

TEST_F(LineZones, FillTakesHeightClassAndItsExceptions) {
  struct Case {
    CharSpec spec;
    int mark;
    uint8_t zones;
    int top;
    uint8_t dotted;
  };
  // Zones are a bit set of the heights a glyph may still have: 0x3 is 1 (tall) plus 2 (small), as
  // for "ao", and 0 means that no hypothesis is offered.
  const std::vector<Case> cases = {
      {{"fl", 0, 0, 5, 19, 50, kCharSlanted}, 0, 0x11, 0, 0},  // slanted f may descend
      {{"8s", 0, 0, 5, 19}, 0, 0x3, 0, 0},
      {{"ao", 0, 0, 5, 19}, 0, 0x3, 0, 0},
      {{"l7", 0, 0, 5, 19, 50, kCharSlanted}, 0, 0x5, 0, 0},  // takes the class of '7'
      {{"i", 0, 0, 5, 19}, 0, 0x11, 0, 1},                    // mark not measured
      {{"i", 0, 0, 5, 19}, 4, 0x6, 4, 0},                     // top moves past the dot
      {{"\xE9", 0, 0, 5, 19}, 0, 0, 0, 1},                    // accented, mark not measured
      {{"", 0, 0, 5, 19}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<LatinWordCand> w(MakeWord({c.spec}));
    // The mark height has to be on the character before the fill reads it: with 4 the slot of the
    // 'i' starts at row 4, with 0 it starts at row 0 and is flagged as dotted.
    Latin_SetMarkHeight(w->chars.get(), c.mark);
    ASSERT_EQ(Latin_FillCharSlots(run, w.get(), slots.data()), 1);
    EXPECT_EQ(slots[0].zones, c.zones) << c.spec.codes;
    EXPECT_EQ(slots[0].top, c.top) << c.spec.codes;
    EXPECT_EQ(slots[0].dotted, c.dotted) << c.spec.codes;
  }
}

TEST_F(LineZones, FillClearsRepeatedBoxAndUmlautShapes) {
  std::unique_ptr<LatinWordCand> w(
      MakeWord({{"o", 0, 5, 7, 19}, {"l", 0, 5, 7, 19}, {"u", 10, 5, 17, 19}}));
  ASSERT_EQ(Latin_FillCharSlots(run, w.get(), slots.data()), 3);
  EXPECT_EQ(slots[1].zones, 0);  // same box as the 'o' before it
  EXPECT_EQ(slots[2].zones, 3);
  latinLangLoaded[104] = 1;
  Latin_FillCharSlots(run, w.get(), slots.data());
  EXPECT_EQ(slots[2].zones, 0);
}

TEST_F(LineZones, SingleAlternativesTestOnlyWhileResegmenting) {
  std::unique_ptr<LatinWordCand> w(MakeWord({{"H", 0, 0, 9, 19}, {"o", 12, 6, 20, 19}}));
  ASSERT_EQ(Latin_FillCharSlots(run, w.get(), slots.data()), 2);
  // The 'o' goes in first and the 'H' second, so rule (2, 1) reads small for the 'o' (rows 6..19)
  // and tall for the 'H' (rows 0..19).
  EXPECT_EQ(Latin_PairZoneTest(run, &slots[1], &slots[0]), 0);
  EXPECT_EQ(slots[1].zones, 3);
  run.pass.resegmenting = 1;
  EXPECT_EQ(Latin_PairZoneTest(run, &slots[1], &slots[0]), 1);  // rule (2, 1) alone
  EXPECT_EQ(slots[1].zones, kZoneSmall);
  EXPECT_EQ(slots[0].zones, kZoneTall);
}

TEST_F(LineZones, PairTestNarrowsAndKnowsItsWeakPairs) {
  struct Case {
    uint8_t az, bz;
    int aT, aB, bT, bB;
    int result;
    uint8_t a, b;
  };
  // The result and the narrowing are separate: in the third row the second slot drops from 3 to 2
  // although the call returns 0, so a zero does not mean that the slots are unchanged.
  const std::vector<Case> cases = {
      {3, 3, 0, 19, 0, 19, 0, 3, 3},          // (1,1) and (2,2) both fit
      {1, 3, 0, 19, 6, 19, 1, 1, 2},          // tall beside small
      {0x10, 3, 0, 25, 6, 19, 0, 0x10, 2},    // (0x10, 2) says too little
      {0x10, 3, 0, 25, 0, 19, 1, 0x10, 1},    // bracket beside a capital
      {0x20, 0x20, 2, 19, 2, 19, 0, 0x20, 0x20},
      {2, 2, 0, 10, 30, 40, 0, 2, 2},         // nothing fits: unchanged
  };
  for (const Case& c : cases) {
    // Two alternatives per glyph keep the pair test active here, as resegmenting is 0 and glyphs
    // with a single alternative would be passed over.
    std::unique_ptr<LatinWordCand> w(
        MakeWord({{"xy", 0, c.aT, 9, c.aB}, {"xy", 12, c.bT, 20, c.bB}}));
    LatinCharSlot a{w->chars.get(), static_cast<int16_t>(c.aT), static_cast<int16_t>(c.aB), c.az, 0};
    LatinCharSlot b{w->chars->next.get(), static_cast<int16_t>(c.bT), static_cast<int16_t>(c.bB), c.bz, 0};
    EXPECT_EQ(Latin_PairZoneTest(run, &a, &b), c.result) << int(c.az) << "/" << int(c.bz);
    EXPECT_EQ(a.zones, c.a) << int(c.az) << "/" << int(c.bz);
    EXPECT_EQ(b.zones, c.b) << int(c.az) << "/" << int(c.bz);
  }
}

// The narrowing of the second slot carries on to the last one; the walk
// stops at the end of the work array (one slot per character, all taken).
TEST_F(LineZones, CapitalThenSmallLettersGiveOneGuessAndStyle) {
  std::unique_ptr<LatinWordCand> w(
      MakeWord({{"Hh", 0, 0, 9, 19}, {"oO", 12, 6, 20, 19}, {"oO", 22, 6, 30, 19}}));
  ASSERT_EQ(Estimate(w.get()), 1);
  EXPECT_EQ(slots[1].zones, kZoneSmall);
  EXPECT_EQ(slots[2].zones, kZoneSmall);
  EXPECT_EQ(guesses[0].seen, 3);
  EXPECT_EQ(guesses[0].upperLine, 0);
  EXPECT_EQ(guesses[0].meanLine, 6);
  EXPECT_EQ(guesses[0].baseLine, 19);
  EXPECT_EQ(guesses[0].descLine, -2);
  EXPECT_EQ(run.pass.wordCaseStyle, kCaseStyleInitial);  // capitalOnly 1, first letter a capital
  EXPECT_EQ(w->flags, kWordHasGuesses | kWordStyleInitial);
}

// The boxes are those of the test before, so only the alternatives "ec" and "nm" in place of "oO"
// turn the style from initial to lower.
TEST_F(LineZones, SmallLetterOfLowerEvidenceKeepsStyle16) {
  std::unique_ptr<LatinWordCand> w(
      MakeWord({{"Hh", 0, 0, 9, 19}, {"ec", 12, 6, 20, 19}, {"nm", 22, 6, 30, 19}}));
  ASSERT_EQ(Estimate(w.get()), 1);
  EXPECT_EQ(guesses[0].seen, 3);
  EXPECT_EQ(run.pass.wordCaseStyle, kCaseStyleLower);
  EXPECT_EQ(w->flags, kWordHasGuesses | kWordStyleLower);
}

TEST_F(LineZones, RaisedLetterEndsCapitalStyle) {
  std::unique_ptr<LatinWordCand> w(
      MakeWord({{"Cc", 0, 0, 9, 16}, {"oO", 10, 5, 19, 16}, {"xX", 20, 5, 29, 16}, {"oO", 30, 2, 39, 13}}));
  // In this word the last letter sits at rows 2..13, three rows above the 5..16 of its small
  // neighbours.
  n = Latin_FillCharSlots(run, w.get(), slots.data());
  const uint8_t zones[] = {kZoneTall, kZoneSmall, kZoneSmall, kZoneSmall};
  for (int i = 0; i < n; ++i) slots[i].zones = zones[i];
  Latin_EstimateWordZones(run, w.get(), slots.data(), n, guesses, &count, &tHeight);
  EXPECT_EQ(run.pass.wordCaseStyle, kCaseStyleLower);
  EXPECT_EQ(w->flags & kWordStyleLower, kWordStyleLower);

  // The flags of the first estimate are cleared, then the last letter is brought down to rows
  // 5..16. The slot holds its own top and bottom, so it has to be changed along with the
  // character.
  w->flags = 0;
  w->chars->next->next->next->top = slots[3].top = 5;
  slots[3].bottom = 16;
  Latin_EstimateWordZones(run, w.get(), slots.data(), n, guesses, &count, &tHeight);
  EXPECT_EQ(run.pass.wordCaseStyle, kCaseStyleInitial);
}

TEST_F(LineZones, OldStyleFigures) {
  std::unique_ptr<LatinWordCand> w(
      MakeWord({{"2z", 0, 6, 9, 19}, {"3z", 10, 6, 19, 25}, {"7z", 20, 6, 29, 25}}));
  n = Latin_FillCharSlots(run, w.get(), slots.data());
  slots[0].zones = kZoneSmall;
  slots[1].zones = kZoneDescending;
  slots[2].zones = kZoneDescending;
  // The '2' stands on rows 6..19 while the '3' and '7' reach down to 25, the mix of small and
  // descending digits that marks old-style figures.
  EXPECT_EQ(Latin_OldStyleNumberTest(slots.data(), n), 1);

  // A letter beside an 'o' refuses; the digits lose their small and
  // descending hypotheses, a digit narrowed to tall keeps tall.
  std::unique_ptr<LatinWordCand> v(
      MakeWord({{"2z", 0, 6, 9, 19}, {"oO", 10, 6, 19, 19}, {"ab", 20, 6, 29, 19}, {"3z", 30, 0, 39, 19}}));
  n = Latin_FillCharSlots(run, v.get(), slots.data());
  slots[0].zones = kZoneSmall;
  slots[3].zones = kZoneTall | kZoneDescending;
  EXPECT_EQ(Latin_OldStyleNumberTest(slots.data(), n), 0);
  EXPECT_EQ(slots[0].zones, 0);
  EXPECT_EQ(slots[3].zones, kZoneTall);
}

TEST_F(LineZones, NineGuessesAtMost) {
  std::vector<CharSpec> specs;
  // Each glyph lies 20 rows below the one before, so no two share a line and each would need its
  // own guess. The ninth has its mean line at 8 * 20 = 160; the tenth finds no room and its entry
  // stays unseen.
  for (int i = 0; i < 10; ++i) specs.push_back({"oO", 12 * i, 20 * i, 12 * i + 9, 20 * i + 9});
  std::unique_ptr<LatinWordCand> w(MakeWord(specs));
  n = Latin_FillCharSlots(run, w.get(), slots.data());
  for (int i = 0; i < n; ++i) slots[i].zones = kZoneSmall;
  Latin_EstimateWordZones(run, w.get(), slots.data(), n, guesses, &count, &tHeight);
  EXPECT_EQ(count, kMaxZoneGuesses);
  EXPECT_EQ(guesses[8].meanLine, 160);
  EXPECT_EQ(guesses[9].seen, 0);
}

TEST_F(LineZones, FullHeightOnlyFallsBackToPairSearch) {
  std::unique_ptr<LatinWordCand> w(
      MakeWord({{"(C", 0, 0, 5, 25}, {"Oo", 8, 0, 18, 19}, {")]", 20, 0, 25, 25}}));
  n = Latin_FillCharSlots(run, w.get(), slots.data());
  // Only the brackets are certain, and full height alone gives no base line. Pairing them with the
  // 'O' supplies it: 0 and 25 come from the brackets, 19 from the bottom of the 'O'.
  slots[0].zones = kZoneFull;
  slots[1].zones = kZoneTall | kZoneSmall;
  slots[2].zones = kZoneFull;
  Latin_EstimateWordZones(run, w.get(), slots.data(), n, guesses, &count, &tHeight);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(guesses[0].seen, 9);
  EXPECT_EQ(guesses[0].upperLine, 0);
  EXPECT_EQ(guesses[0].descLine, 25);
  EXPECT_EQ(guesses[0].baseLine, 19);
  EXPECT_NE(w->flags & kWordHasGuesses, 0u);
}

TEST_F(LineZones, HeightOfTIsRecorded) {
  std::unique_ptr<LatinWordCand> w(MakeWord({{"tf", 0, 2, 5, 19}, {"oO", 8, 6, 18, 19}}));
  Estimate(w.get());
  // Both end rows count: 19 - 2 + 1 = 18.
  EXPECT_EQ(tHeight, 18);
}

}  // namespace
