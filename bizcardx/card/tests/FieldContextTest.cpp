/*
 * Checks how a recognition result is cut into lines and prepared for field classification: which
 * lines count as text, how many are kept, and what heights, counts, spaced text and gap tables
 * come out. Most tests script lines into a BuiltContext, change flags, classes, lengths or codes
 * of single characters, then call Build and read the context. Those changes must come before
 * Build, which derives everything from the characters, and code is checked before the lines are
 * used.
 */
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "card/fields/ContextInternals.h"
#include "seam/EngineState.h"

namespace cardtest {
namespace {

const std::string kZhong = "\xD6\xD0";  // 中
const std::string kGuo = "\xB9\xFA";    // 国

// Classification fails when no line passes the noise test, but still sets the count to 0 and marks
// the characters as noise.
TEST(FieldContext, AllNoiseLinesGiveNoRecord) {
  ScriptedResult r({{"a", 10, 10, 10, 20}, {"~~~~~~~~", 50, 10, 10, 20}, {"b", 90, 10, 10, 20}});
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 9;
  const CardBox rect{0, 0, 999, 599};
  EXPECT_EQ(Card_ClassifyFields(&r.buffer, fields.data(), &count, &rect, 1000, 600, 0), kCardUnsupported);
  EXPECT_EQ(count, 0);
  for (int i = 0; i < r.buffer.count; ++i) EXPECT_TRUE(r[i].flags & kCharNoiseLine);
}

TEST(FieldContext, RefusesMissingResultAndEmptyImage) {
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 7;
  EXPECT_EQ(Card_ClassifyFields(nullptr, fields.data(), &count, nullptr, 10, 10, 0), kCardBadArgument);
  ScriptedResult r({{"Sales Office", 10, 10, 10, 20}});
  EXPECT_EQ(Card_ClassifyFields(&r.buffer, fields.data(), &count, nullptr, 0, 10, 0), kCardBadArgument);
  // Refused arguments leave the count alone here, unlike the card export, which sets it to 0.
  EXPECT_EQ(count, 7);
}

TEST(FieldContext, KeepsThirtySixTextLinesAndNeverFlagsTheRest) {
  std::vector<ScriptedLine> lines;
  for (int i = 0; i < 50; ++i) lines.push_back({"Office " + std::to_string(i), static_cast<int16_t>(10 + 30 * i), 10, 10, 20});
  BuiltContext b(lines);
  // Every character starts out marked as noise. Building clears the mark on the 36 kept lines and
  // does not touch characters after them, so the marks show how far it went.
  for (int i = 0; i < b.result.buffer.count; ++i) b.result[i].flags = kCharNoiseLine;
  b.Build();
  ASSERT_EQ(b.code, 0);
  EXPECT_EQ(b.ctx->lineCount, 36);
  EXPECT_EQ(b.ctx->builtLineCount, 36);
  EXPECT_EQ(b.Text(35), "Office 35");
  const int first37 = b.Line(35).firstChar + b.Line(35).charCount;
  EXPECT_EQ(b.ctx->charCount, first37);
  for (int i = 0; i < b.result.buffer.count; ++i)
    EXPECT_EQ((b.result[i].flags & kCharNoiseLine) != 0, i >= first37) << i;
}

TEST(FieldContext, UsesWholeLinesWithinTheFirst1024Characters) {
  // Five lines of 250 make 1250 characters. Four lines reach 1000, and the fifth would pass 1024,
  // so it is left out whole rather than cut.
  std::vector<ScriptedLine> lines(5, {std::string(250, 'a'), 10, 10, 4, 20});
  BuiltContext b(lines);
  b.Build();
  ASSERT_EQ(b.code, 0);
  EXPECT_EQ(b.ctx->charCount, 1000);
  EXPECT_EQ(b.ctx->lineCount, 4);
}

TEST(FieldContext, LineWalkEndsAtABrokenLineLength) {
  for (uint8_t bad : {uint8_t{0}, uint8_t{200}}) {
    BuiltContext b({{"Office one", 10, 10, 10, 20}, {"Office two", 40, 10, 10, 20}});
    // Characters 10 to 19 form the second line. A length of 0 would never advance and 200 would
    // run past the 20 characters; either one ends the walk, keeping the first line without an
    // error.
    for (int i = 10; i < 20; ++i) b.result[i].rowLength = bad;
    b.Build();
    ASSERT_EQ(b.code, 0) << int(bad);
    EXPECT_EQ(b.ctx->lineCount, 1);
    EXPECT_EQ(b.ctx->charCount, 10);
  }
}

TEST(FieldContext, NoiseTestCases) {
  struct Case {
    std::string text;
    int doubtful;
    bool text_line;
  } cases[] = {
      {kZhong + "5", 0, false},           // one double-byte character and a digit
      {kZhong + kGuo, 0, true},           // two double-byte characters
      {"abcdefghijkl", 8, false},         // 5 × 8 ≥ 3 × 12
      {"abcdefghijkl", 7, true},
      {"a", 0, false},
      {"a-b-c-d-", 0, false},             // others fill half of a line over 6
  };
  for (const Case& c : cases) {
    ScriptedResult r({{c.text, 10, 10, 10, 20}});
    // Class 'D' marks a doubtful character. Eight of twelve reach the limit, 40 against 36, while
    // seven give 35 and the line stays text.
    for (int i = 0; i < c.doubtful; ++i) r.buffer.classes[i] = 'D';
    EXPECT_EQ(Card_IsTextLine(r.buffer.count, Card_CountCharClasses(r.buffer, 0, r.buffer.count)), c.text_line)
        << c.text << " " << c.doubtful;
  }
}

TEST(FieldContext, TypicalHeightTakesTheMiddleOfTheSortedHeights) {
  struct Case {
    std::vector<int16_t> heights;
    int typical;
  } cases[] = {{{21, 21, 21}, 20}, {{11, 21, 31}, 20}, {{11, 31, 21, 41, 51, 61}, 35}};
  // Each result is one less than the middle height: 21 gives 20. For an even count the two middle
  // values are averaged, so 31 and 41 give 36 and then 35.
  for (const Case& c : cases) {
    std::vector<ScriptedLine> lines;
    for (size_t i = 0; i < c.heights.size(); ++i)
      lines.push_back({"Office", static_cast<int16_t>(100 * i), 10, 10, c.heights[i]});
    BuiltContext b(lines);
    b.Build();
    ASSERT_EQ(b.code, 0);
    EXPECT_EQ(b.ctx->typicalHeight, c.typical);
  }
}

TEST(FieldContext, SpacedTextPutsSpacesAtWordEndsAndWideDots) {
  // "ab.cd.ef": both dots flagged; only the first has a wide gap after it.
  BuiltContext b({{"Ab.cd.ef", 10, 10, 10, 20}});
  b.result[2].flags |= kCharSpaceAfter;
  b.result[5].flags |= kCharSpaceAfter;
  b.result[0].flags |= kCharSpaceAfter;
  // Opens the gap after the first dot; the second dot keeps normal spacing and so gets no space
  // despite its flag.
  b.result.ShiftFrom(3, 20);
  b.Build();
  ASSERT_EQ(b.code, 0);
  const FieldLine& l = b.Line(0);
  std::string spaced;
  for (int i = 0; l.spacedText[i] != 0; ++i) spaced += static_cast<char>(l.spacedText[i]);
  EXPECT_EQ(spaced, "a b. cd.ef");
  // The gap table brackets the words: -1 before the text, the spaces at 1 and 4, then the full
  // length of 10.
  EXPECT_EQ(l.gapCount, 2);
  EXPECT_EQ(l.gapTable[0], -1);
  EXPECT_EQ(l.gapTable[1], 1);
  EXPECT_EQ(l.gapTable[2], 4);
  EXPECT_EQ(l.gapTable[3], 10);
}

TEST(FieldContext, SpacedTextCodingOfWideAndAccentedCharacters) {
  BuiltContext b({{kZhong + kGuo + "\xC9", 10, 10, 10, 20}});
  b.Build();
  ASSERT_EQ(b.code, 0);
  const FieldLine& l = b.Line(0);
  EXPECT_EQ(l.chineseLine, 1);
  // The pair D6 D0 is packed low byte first, giving 0xD0D6.
  EXPECT_EQ(l.spacedText[0], 0xD0D6);
  EXPECT_EQ(l.spacedText[2], 0xFFE9);  // É lower-cased, sign-extended
  // With no spaces the entry after the opening -1 is already the length, three codes.
  EXPECT_EQ(l.gapTable[1], 3);
}

TEST(FieldContext, SpacesStopAt127GapsAnd255Codes) {
  BuiltContext b({{std::string(255, 'a'), 10, 10, 4, 20}});
  for (int i = 0; i < 255; ++i) b.result[i].flags |= kCharSpaceAfter;
  b.Build();
  ASSERT_EQ(b.code, 0);
  const FieldLine& l = b.Line(0);
  EXPECT_EQ(l.gapCount, 0);  // no space fits beside 255 characters
  EXPECT_EQ(l.gapTable[1], 255);
  EXPECT_EQ(l.spacedText[255], 0);

  BuiltContext c({{std::string(200, 'a'), 10, 10, 4, 20}});
  for (int i = 0; i < 200; ++i) c.result[i].flags |= kCharSpaceAfter;
  c.Build();
  const FieldLine& m = c.Line(0);
  EXPECT_EQ(m.gapCount, 55);  // 200 characters and 55 spaces fill 255 codes
  EXPECT_EQ(m.gapTable[m.gapCount + 1], 255);

  // 128 letters with 127 spaces meet both limits at once, since together they make 255 codes. With
  // 140 letters the code limit comes first and leaves room for 115 spaces.
  for (const auto& [n, gaps] : {std::pair{128, 127}, std::pair{140, 115}}) {
    BuiltContext d({{std::string(static_cast<size_t>(n), 'a'), 10, 10, 4, 20}});
    for (int i = 0; i < n; ++i) d.result[i].flags |= kCharSpaceAfter;
    d.Build();
    EXPECT_EQ(d.Line(0).gapCount, gaps);
    EXPECT_EQ(d.Line(0).gapTable[gaps + 1], 255);
    // The closing zero sits at index 255, so the full buffer still ends properly.
    EXPECT_EQ(d.Line(0).spacedText[255], 0);
  }
}

TEST(FieldContext, TraditionalFormsGoToAltCodesOnly) {
  BuiltContext b({{kZhong + kGuo + "a", 10, 10, 10, 20}});
  b.result[1].codeWord = 0x87E5;  // 國
  b.result[0].codeWord = 0x20;    // no drawn form
  b.result[2].codeWord = 0x4141;
  b.Build();
  ASSERT_EQ(b.code, 0);
  // Character k occupies bytes 2k and 2k+1. The main codes keep the character as read, and only
  // altCodes takes the codeWord, low byte first.
  EXPECT_EQ(b.ctx->codes[2], 0xB9);
  EXPECT_EQ(b.ctx->altCodes[2], 0xE5);
  EXPECT_EQ(b.ctx->altCodes[3], 0x87);
  EXPECT_EQ(b.ctx->altCodes[0], 0xD6);  // 0x20 kept the character
  EXPECT_EQ(b.ctx->altCodes[4], 'a');   // single bytes keep their own
  EXPECT_EQ(b.Line(0).digitCount, 0);
}

TEST(FieldContext, CountsAndMarks) {
  BuiltContext b({{"\xD2\xBB\xB6\xFE" "12ab", 10, 10, 10, 20}, {"Office", 40, 10, 10, 20}});
  for (int i = 6; i < 12; ++i) b.result[i].flags |= kCharVerticalLine;
  b.result.buffer.classes[0] = 'D';
  b.Build();
  ASSERT_EQ(b.code, 0);
  // The two Chinese numerals count as digits along with 1 and 2, and count as wide characters as
  // well.
  EXPECT_EQ(b.Line(0).digitCount, 4);
  EXPECT_EQ(b.Line(0).wideCount, 2);
  EXPECT_EQ(b.Line(0).letterCount, 2);
  EXPECT_EQ(b.Line(0).doubtfulCount, 1);
  EXPECT_EQ(b.Line(1).vertical, 1);
  EXPECT_EQ(b.ctx->verticalMode, 2);
  // A vertical line's text height is taken across the line, from the width of its box.
  EXPECT_EQ(b.Line(1).textHeight, b.Line(1).box.right - b.Line(1).box.left);
  EXPECT_EQ(b.Line(0).box.left, 10);
  // Box edges are inclusive: six characters of width 10 starting at 10 end at 69.
  EXPECT_EQ(b.Line(0).box.right, 10 + 6 * 10 - 1);
}

}  // namespace
}  // namespace cardtest
