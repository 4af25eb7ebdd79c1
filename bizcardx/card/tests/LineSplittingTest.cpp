/*
 * Builds recognised lines from scripted character boxes, shifts characters to open a gap, runs the
 * line splitter and reads the resulting lines back as text. The splits come from a wide gap, a
 * change of script or a change of character size. Some tests run the whole of
 * Card_SplitRecognisedLines, others call a single pass or finder to see the flag or index it
 * yields. The buffer is changed in place, so row numbers and lengths matter as much as the text.
 */
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "card/fields/LineSplitting.h"

namespace cardtest {
namespace {

const std::string kHan = "\xD5\xC5";  // 张
const std::string kLi = "\xC0\xEE";   // 李

TEST(LineSplitting, LatinWordsSplitOnlyAtAVeryWideGap) {
  // Two 12-letter words, letters 12 px wide; the gap three letter widths.
  for (const auto& [gap, split] : {std::pair{36, false}, std::pair{64, true}}) {
    ScriptedResult r({{"abcdefghijklmnopqrstuvwx", 10, 10, 12, 20}});
    r.ShiftFrom(12, gap);
    ASSERT_EQ(Card_SplitRecognisedLines(&r.buffer), 0);
    if (split) {
      EXPECT_EQ(r.Lines(), (std::vector<std::string>{"abcdefghijkl", "mnopqrstuvwx"})) << gap;
      // A split must also renumber: character 12 opens row 1 at index 0, so character 23, the
      // last, ends up at index 11.
      EXPECT_EQ(r[12].row, 1);
      EXPECT_EQ(r[12].indexInRow, 0);
      EXPECT_EQ(r[23].indexInRow, 11);
    } else {
      EXPECT_EQ(r.Lines().size(), 1u) << gap;
    }
  }
}

TEST(LineSplitting, ChineseNameAndTitleSplitAtTheGap) {
  const std::string title = "\xBE\xAD\xC0\xED\xC8\xCB";  // 经理人
  {
    ScriptedResult r({{kHan + kLi + kHan + title, 10, 10, 30, 30}});
    r.ShiftFrom(3, 60);
    ASSERT_EQ(Card_SplitRecognisedLines(&r.buffer), 0);
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{kHan + kLi + kHan, title}));
  }
  {
    // The same 60 px shift as above, but after two characters instead of three. The gap pass runs
    // alone here, so the flag it leaves on the first character of an unsplit line can be seen.
    ScriptedResult r({{kHan + kLi + title, 10, 10, 30, 30}});
    r.ShiftFrom(2, 60);
    Card_SplitAtWidestGap(&r.buffer);
    EXPECT_EQ(r.Lines().size(), 1u);
    EXPECT_TRUE(r[0].flags & kCharNoSplit);
  }
}

TEST(LineSplitting, TwoNumbersApartAreLeftForTheNumberChain) {
  ScriptedResult r({{"0755123456788765432100", 10, 10, 12, 20}});
  // The shift is wider than the 64 px that splits letters of the same width, so the line stays
  // whole because it is digits, not because the gap is small.
  r.ShiftFrom(11, 80);
  ASSERT_EQ(Card_SplitRecognisedLines(&r.buffer), 0);
  EXPECT_EQ(r.Lines().size(), 1u);
}

TEST(LineSplitting, ChineseNameBeforeItsLatinForm) {
  ScriptedResult r({{kHan + kLi + "Zhang", 10, 10, 20, 24}});
  ASSERT_EQ(Card_SplitRecognisedLines(&r.buffer), 0);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{kHan + kLi, "Zhang"}));
  // Characters 0 and 1 are now a purely Chinese line, and -1 means no change of script was found.
  EXPECT_EQ(Card_FindScriptChange(r.buffer, 0, 2), -1);
}

TEST(LineSplitting, ChineseLineChangingSize) {
  ScriptedResult r({{Repeat(kHan, 3), 10, 10, 30, 30}, {Repeat(kLi, 6), 20, 100, 20, 20}});
  // One line: three 30 px characters, then six of 20 px.
  for (int i = 0; i < 9; ++i) r[i].rowLength = 9, r[i].row = 0, r[i].indexInRow = static_cast<uint8_t>(i);
  // The finder returns the last character of the old size, not the first of the new one: 2 for
  // three large characters at 0 to 2.
  ASSERT_EQ(Card_FindSizeChange(r.buffer, 0, 9), 2);
  ASSERT_EQ(Card_SplitRecognisedLines(&r.buffer), 0);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{Repeat(kHan, 3), Repeat(kLi, 6)}));
}

TEST(LineSplitting, LatinCapHeightChange) {
  // Tops 10 and 30 with heights 40 and 20 put both words on the same bottom edge at 50, so only
  // the letter height differs.
  ScriptedResult r({{"ACME", 10, 10, 20, 40}, {"Trading", 30, 100, 12, 20}});
  for (int i = 0; i < 11; ++i) r[i].rowLength = 11, r[i].row = 0, r[i].indexInRow = static_cast<uint8_t>(i);
  r.ShiftFrom(4, 20);  // a word break after "ACME"
  EXPECT_EQ(Card_FindSizeChange(r.buffer, 0, 11), 3);
}

TEST(LineSplitting, LinesKeptWholeByTheGapPassStillMeetTheOtherPasses) {
  ScriptedResult r({{kHan + kLi + "Zhang", 10, 10, 20, 24}});
  Card_SplitAtWidestGap(&r.buffer);
  EXPECT_TRUE(r[0].flags & kCharNoSplit);
  // kCharNoSplit holds back the gap pass only; the script pass must still part the Chinese name
  // from "Zhang".
  Card_SplitScripts(&r.buffer);
  EXPECT_EQ(r.Lines().size(), 2u);
}

TEST(LineSplitting, BrokenLineLengthEndsTheWalk) {
  ScriptedResult r({{"abcdefghijklmnopqrstuvwx", 10, 10, 12, 20}, {"abc", 40, 10, 12, 20}});
  r.ShiftFrom(12, 64);
  // A row length of 250 runs far past the 27 characters in the buffer, so the walk must stop there
  // instead of stepping on by it.
  for (int i = 24; i < 27; ++i) r[i].rowLength = 250;
  EXPECT_EQ(Card_SplitRecognisedLines(&r.buffer), 0);
  EXPECT_EQ(r.Lines().size(), 3u);  // the first line split, the broken one ends the walk
  EXPECT_EQ(Card_SplitRecognisedLines(nullptr), kCardBadArgument);
}

}  // namespace
}  // namespace cardtest
