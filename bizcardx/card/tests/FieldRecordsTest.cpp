/*
 * Checks how typed text lines are turned into card records: their order, their limit, the cleaning
 * of their text and the checks that drop them. A scripted recognition result is built into a field
 * context, the tests overwrite the line types by hand, and Card_WriteCardFields writes the records
 * from that context. Changes to characters, boxes or language go in before the context is built,
 * while types, links and split-off lines go in afterwards, because they live in the context.
 * Records come out in rising type order, so expected indices follow the type and not the line.
 */
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "card/ImageConvert.h"
#include "seam/EngineState.h"

namespace cardtest {
namespace {

// Lines typed by hand and written as records.
struct Written {
  // The writer is given no capacity, so the array has the full kCardMaxFields entries from the
  // start.
  std::vector<CardField> fields = std::vector<CardField>(kCardMaxFields);
  uint16_t count = 0;
  int32_t code = 0;
  std::string Text(int k) const { return reinterpret_cast<const char*>(fields[static_cast<size_t>(k)].text); }
};

// Builds the context itself, so a test edits b.result and b.language before calling it. Only the
// first types.size() lines are retyped, and there must be at least that many lines.
Written WriteTyped(BuiltContext& b, const std::vector<int>& types) {
  b.Build();
  EXPECT_EQ(b.code, 0);
  for (size_t k = 0; k < types.size(); ++k) b.Line(static_cast<int>(k)).type = static_cast<int16_t>(types[k]);
  Written w;
  w.code = Card_WriteCardFields(w.fields.data(), &w.count, b.ctx.get());
  return w;
}

// Line i is placed at 10 + 30 x i, so the third is at 70. Characters start at x 10 and advance by
// 10 px, which the expected left edges below rely on.
std::vector<ScriptedLine> Lines(const std::vector<std::string>& texts) {
  std::vector<ScriptedLine> lines;
  for (size_t i = 0; i < texts.size(); ++i) lines.push_back({texts[i], static_cast<int16_t>(10 + 30 * i), 10, 10, 20});
  return lines;
}

TEST(FieldRecords, ThirtySixRecordsLoseTheHighestTypes) {
  // 36 lines (the most a context holds) of types 16, 15, 14, 4 and 1, in
  // mixed order, plus 6 split-off lines: 42 candidate records.
  std::vector<std::string> texts;
  // The remainder of i by 3 deals out 12 lines each of types 16, 4 and 1.
  std::vector<int> types;
  for (int i = 0; i < 36; ++i) {
    texts.push_back("Example text " + std::to_string(100 + i));
    types.push_back(i % 3 == 0 ? 16 : i % 3 == 1 ? 4 : 1);
  }
  BuiltContext b(Lines(texts));
  // Built here and not through WriteTyped, because the extra lines must be added between building
  // and writing.
  b.Build();
  ASSERT_EQ(b.ctx->lineCount, 36);
  for (int k = 36; k < 42; ++k) {
    b.Line(k) = b.Line(0);
    b.Line(k).type = kFieldTitle;
  }
  b.ctx->lineCount = 42;
  b.ctx->splitCount = 6;
  for (int k = 0; k < 36; ++k) b.Line(k).type = static_cast<int16_t>(types[static_cast<size_t>(k)]);
  Written w;
  ASSERT_EQ(Card_WriteCardFields(w.fields.data(), &w.count, b.ctx.get()), 0);
  ASSERT_EQ(w.count, 36);
  int previous = -1;
  int others = 0;
  for (int k = 0; k < 36; ++k) {
    // Types may repeat but never fall from one record to the next.
    EXPECT_GE(w.fields[static_cast<size_t>(k)].type, previous);
    previous = w.fields[static_cast<size_t>(k)].type;
    others += previous == 16 ? 1 : 0;
  }
  EXPECT_EQ(w.fields[0].type, 1);
  EXPECT_EQ(others, 36 - 18 - 12);  // 18 titles, 12 companies, then the first 6 others
}

// The Chinese name is the last line, yet it comes before the Latin name although both have type 0.
// "Office" as type 16 gives no record, which leaves three of the four lines.
TEST(FieldRecords, ChineseNameComesFirst) {
  BuiltContext b(Lines({"Example Ltd", "Jane Doe", "Office", "\xD5\xC5\xC0\xEE"}));
  Written w = WriteTyped(b, {4, 0, 16, 0});
  ASSERT_EQ(w.code, 0);
  ASSERT_EQ(w.count, 3);
  EXPECT_EQ(w.Text(0), "\xD5\xC5\xC0\xEE");
  EXPECT_EQ(w.Text(1), "Jane Doe");
  EXPECT_EQ(w.fields[2].type, 4);
}

TEST(FieldRecords, PhoneSpacesGoAndWordGapsBecomeSeparators) {
  BuiltContext b(Lines({"555 0100 2200", "Jane Doe"}));
  // Index 3 is the first space of the phone line. That line has 13 characters, so "Jane" starts at
  // 13 and the space after it is 17.
  b.result[3].flags |= kCharSpaceAfter;
  b.result[17].flags |= kCharSpaceAfter;  // after "Jane"
  Written w = WriteTyped(b, {8, 0});
  ASSERT_EQ(w.count, 2);
  EXPECT_EQ(w.Text(0), "Jane  Doe");  // the space character and the word gap
  EXPECT_EQ(w.Text(1), "55501002200");
  EXPECT_EQ(w.fields[1].type, 8);
  EXPECT_EQ(w.fields[1].left, 10);
  EXPECT_EQ(w.fields[1].reserved, 0);
}

TEST(FieldRecords, PhoneGapsComeFromTheBoxes) {
  // Two numbers 60 px apart with no word end recognised between them.
  BuiltContext b(Lines({"07551234567887654321"}));
  // Character 12 moves from x 130 to 190, which opens the gap before "87654321". The shift has to
  // precede the build, which takes in the boxes.
  b.result.ShiftFrom(12, 60);
  Written w = WriteTyped(b, {kFieldPhone});
  ASSERT_EQ(w.count, 2);
  EXPECT_EQ(w.Text(0), "075512345678");
  EXPECT_EQ(w.Text(1), "87654321");
  EXPECT_EQ(w.fields[1].left, 10 + 12 * 10 + 60);
  EXPECT_EQ(b.Line(0).gapCount, 1);
  // The gap entry holds the index of the first character after the gap, here 12.
  EXPECT_EQ(b.Line(0).gapTable[1], 12);
}

TEST(FieldRecords, PhoneLineOwningAnExtension) {
  BuiltContext b(Lines({"55501002200", "1234"}));
  b.Build();
  b.Line(0).type = b.Line(1).type = kFieldPhone;
  // Owner and extension carry the same mark with opposite signs, and the owner names the other
  // line by index. The extension then joins the owner's record after a "p" and gives no record of
  // its own.
  b.Line(0).lineMark = 17;
  b.Line(0).linkedLine = 1;
  b.Line(1).lineMark = -17;
  Written w;
  ASSERT_EQ(Card_WriteCardFields(w.fields.data(), &w.count, b.ctx.get()), 0);
  ASSERT_EQ(w.count, 1);
  EXPECT_EQ(w.Text(0), "55501002200p1234");
  // Eleven digits come first, so index 11 is the joining "p".
  EXPECT_EQ(w.fields[0].classes[11], 'a');
}

TEST(FieldRecords, EmailAndWebClean) {
  // The address is lower-cased, its comma becomes a dot and the Chinese tail goes; the web line
  // loses its leading "web". "abc" typed as e-mail gives no record.
  BuiltContext b(Lines({"Jane.Doe@Example,com\xD6\xD0", "web www.Example.com", "abc"}));
  Written w = WriteTyped(b, {12, 13, 12});
  ASSERT_EQ(w.count, 2);
  EXPECT_EQ(w.Text(0), "jane.doe@example.com");
  EXPECT_EQ(w.Text(1), "www.example.com");
}

// Look-alike letters mended by the form of the value; what does not have
// the look-alike's form stays as read.
TEST(FieldRecords, FormsMendLookAlikes) {
  // The cases come in pairs that show the limits: a final 1 in "jo1" becomes l, while "jo12" keeps
  // its digits; "Lid" is mended at the end of a company but not at its start; a correct "Ltd" is
  // not given a dot.
  const struct {
    const char* text;
    int type;
    const char* want;
  } cases[] = {
      {"racheLmoore@example.com", kFieldEmail, "rachel.moore@example.com"},
      {"JohnLee@Example.com", kFieldEmail, "johnlee@example.com"},  // mixed case by its writer
      {"zq.1iu@bay56.com", kFieldEmail, "zq.liu@bay56.com"},
      {"xm.[i@example.cn", kFieldEmail, "xm.li@example.cn"},
      {"jo1@example.com", kFieldEmail, "jol@example.com"},
      {"jo12@example.com", kFieldEmail, "jo12@example.com"},
      {"www.1anhai56.com", kFieldWeb, "www.lanhai56.com"},
      {"Example Trading Co., Lid", kFieldCompany, "Example Trading Co., Ltd."},
      {"Example Trading Co., Lld.", kFieldCompany, "Example Trading Co., Ltd."},
      {"Example Trading Co., Ltd", kFieldCompany, "Example Trading Co., Ltd"},
      {"Example Softwarelnc.", kFieldCompany, "Example Software Inc."},
      {"Example SoftwareInc.", kFieldCompany, "Example Software Inc."},
      {"Example lnc", kFieldCompany, "Example Inc."},
      {"Lid Example", kFieldCompany, "Lid Example"},
      {"Example Lad", kFieldCompany, "Example Lad"},
  };
  for (const auto& c : cases) {
    BuiltContext b(Lines({c.text}));
    Written w = WriteTyped(b, {c.type});
    ASSERT_EQ(w.count, 1) << c.text;
    EXPECT_EQ(w.Text(0), c.want) << c.text;
  }
}

// Each text is the only line of its card, so the count is 1 or 0. The limits depend on type and
// script: two letters are enough for a title but not for a department, and four Chinese characters
// pass as type 16 where ten Latin ones do not.
TEST(FieldRecords, PerTypeChecksDropShortAndNoisyRecords) {
  struct Case {
    std::string text;
    int type;
    bool kept;
  } cases[] = {
      {"Ab", kFieldTitle, true},          {"Sa", kFieldDepartment, false},
      {"Example", kFieldCompany, true},   {"Exa", kFieldCompany, false},
      {"Box 12", kFieldMailbox, true},    {"QQ12345", kFieldMessenger, true},
      {"12345", kFieldNumber, false},     {"Jane Doe", kFieldName, true},
      {"J1a2n3e4", kFieldName, false},    {"~ab~cd~ef", kFieldAddress, false},
      {"Short text", kFieldOther, false}, {"\xD6\xD0\xB9\xFA\xD6\xD0\xB9\xFA", kFieldOther, true},
  };
  for (const Case& c : cases) {
    BuiltContext b(Lines({c.text}));
    Written w = WriteTyped(b, {c.type});
    EXPECT_EQ(w.count, c.kept ? 1 : 0) << c.text;
  }
}

TEST(FieldRecords, LongLineFitsAndConvertsTo255Units) {
  BuiltContext b(Lines({std::string(255, 'a') }));
  // This flags 127 characters, so writing every separator would need 255 + 127 = 382 places.
  for (int i = 0; i < 254; i += 2) b.result[i].flags |= kCharSpaceAfter;
  Written w = WriteTyped(b, {16});
  ASSERT_EQ(w.count, 1);
  EXPECT_EQ(w.Text(0).size(), 255u);  // separators never push the text past 255
  // Rewrites the text in place as 16-bit units, so Text() must not be used on the record
  // afterwards.
  Card_FieldsToUtf16(w.fields.data(), 1);
  const auto* units = reinterpret_cast<const char16_t*>(w.fields[0].text);
  EXPECT_EQ(std::u16string(units).size(), 255u);
  EXPECT_EQ(units[255], 0);
}

TEST(FieldRecords, TraditionalFormsForLanguageOne) {
  BuiltContext b(Lines({"\xD5\xC5\xB9\xFA"}));  // 张国, 国 drawn as 國
  // The low byte is the lead and the high byte the trail, so 0x87E5 is written as E5 87. Only the
  // record takes this form: the context's own code for the second character, at 2 x 1, still
  // starts with B9.
  b.result[1].codeWord = 0x87E5;
  b.language = 1;
  Written w = WriteTyped(b, {0});
  ASSERT_EQ(w.count, 1);
  EXPECT_EQ(w.Text(0), "\xD5\xC5\xE5\x87");
  EXPECT_EQ(b.ctx->codes[2], 0xB9);
}

TEST(FieldRecords, RefusesMissingArguments) {
  // Starts at 5 to show that a refused call still clears the count.
  uint16_t count = 5;
  EXPECT_EQ(Card_WriteCardFields(nullptr, &count, nullptr), kCardBadArgument);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace cardtest
