#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "card/fields/LabelInternals.h"

namespace cardtest {
namespace {

// One line typed t with its label ending at keyEnd, stripped and trimmed.
std::string Strip(const std::string& text, int type, int keyEnd, BuiltContext* keep = nullptr) {
  BuiltContext b({{text, 10, 10, 10, 20}});
  b.Build();
  EXPECT_EQ(b.code, 0);
  b.Line(0).type = static_cast<int16_t>(type);
  b.Line(0).keyEnd[type] = static_cast<int16_t>(keyEnd);
  EXPECT_EQ(Field_StripLabels(b.ctx.get()), 0);
  EXPECT_EQ(Field_CleanByType(b.ctx.get()), 0);
  if (keep != nullptr) *keep->ctx = *b.ctx;
  return b.Text(0);
}

TEST(Labels, StripAndTrimTable) {
  struct Case {
    std::string text;
    int type, keyEnd;
    std::string out;
  } cases[] = {
      {"Tele:5550100", kFieldPhone, 4, "5550100"},         // label and its ':' go
      {"010:12345678", kFieldPhone, 0, "010:12345678"},     // three digits before ':' stay
      {"Tel:12345678", kFieldPhone, 0, "12345678"},         // a short prefix before ':' goes
      {"12345678 Tel", kFieldFax, -4, "12345678"},          // a label after the number
      {"Manager Sales", kFieldTitle, 7, "Manager Sales"},  // titles keep their labels
      {"Dept Sales", kFieldDepartment, 4, "Dept Sales"},
      {"Example Ltd", kFieldCompany, 3, "Example Ltd"},
      {"Label 12345678", kFieldNumber, 5, "Label 12345678"},
      {"Some text here", kFieldOther, 4, "Some text here"},
      {"(Example) Ltd", kFieldCompany, 0, "(Example) Ltd"},
      {"-Example Ltd", kFieldCompany, 0, "Example Ltd"},
      {"Web www.example.com", kFieldWeb, 0, "Web www.example.com"},
      {"--www.example.com", kFieldWeb, 0, "www.example.com"},
      {"Mail: a@example.com", kFieldEmail, 0, "a@example.com"},
      {"Abc", kFieldPhone, 30, ""},                        // a label end past the line
      // A label no keyword matched, known by its place and form.
      {"iUrE:1 Main Street", kFieldAddress, 0, "1 Main Street"},
      {"A:10 Anson Road", kFieldAddress, 0, "10 Anson Road"},
      {"\xB5\xD8\xD6\xB7\xA3\xBA\xB1\xB1\xBE\xA9\xCA\xD0", kFieldAddress, 0, "\xB1\xB1\xBE\xA9\xCA\xD0"},
      {"Suite 5:12 Main St", kFieldAddress, 0, "Suite 5:12 Main St"},  // a digit before the colon
      {"http://example.com", kFieldWeb, 0, "http://example.com"},
      // A symbol in front of a Chinese address (◆北京市海淀区) goes; a
      // full-width digit (１号楼北京) and a bracket stay.
      {"\xA1\xF4\xB1\xB1\xBE\xA9\xCA\xD0\xBA\xA3\xB5\xED\xC7\xF8", kFieldAddress, 0,
       "\xB1\xB1\xBE\xA9\xCA\xD0\xBA\xA3\xB5\xED\xC7\xF8"},
      {"\xA3\xB1\xBA\xC5\xC2\xA5\xB1\xB1\xBE\xA9", kFieldAddress, 0, "\xA3\xB1\xBA\xC5\xC2\xA5\xB1\xB1\xBE\xA9"},
      {"\xA3\xA8\xB1\xB1\xBE\xA9\xA3\xA9\xCA\xD0\xC7\xF8", kFieldAddress, 0,
       "\xA3\xA8\xB1\xB1\xBE\xA9\xA3\xA9\xCA\xD0\xC7\xF8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Strip(c.text, c.type, c.keyEnd), c.out) << c.text;
}

TEST(Labels, StrippedAddressLabelMarksTheLine) {
  BuiltContext b({{"Addr:1 Main Street", 10, 10, 10, 20}});
  EXPECT_EQ(Strip("Addr:1 Main Street", kFieldAddress, 4, &b), "1 Main Street");
  EXPECT_EQ(b.Line(0).hitScoreSum[kFieldAddress], -1);
}

TEST(Labels, GapsMoveWithTheCut) {
  // "Tel 555 0100": spaces after "Tel" and "555".
  BuiltContext b({{"Tel5550100", 10, 10, 10, 20}});
  b.result[2].flags |= kCharSpaceAfter;
  b.result[5].flags |= kCharSpaceAfter;
  b.Build();
  ASSERT_EQ(b.Line(0).gapCount, 2);
  b.Line(0).type = kFieldPhone;
  b.Line(0).keyEnd[kFieldPhone] = 4;  // after "Tel "
  ASSERT_EQ(Field_StripLabels(b.ctx.get()), 0);
  EXPECT_EQ(b.Text(0), "5550100");
  ASSERT_EQ(b.Line(0).gapCount, 1);
  EXPECT_EQ(b.Line(0).gapTable[1], 3);  // after "555"
  EXPECT_EQ(b.Line(0).gapTable[2], 8);
}

TEST(Labels, ChineseNumeralPostcodeBecomesDigits) {
  // 一二三四五六
  BuiltContext b({{"\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9", 10, 10, 20, 20}});
  b.Build();
  b.Line(0).type = kFieldPostcode;
  ASSERT_EQ(Field_CleanByType(b.ctx.get()), 0);
  EXPECT_EQ(b.Text(0), "123456");
  EXPECT_EQ(b.ctx->charBoxes[0].mark, 99);
  EXPECT_EQ(b.ctx->altCodes[1], '1');
}

TEST(Labels, RefuseAMissingContext) {
  EXPECT_EQ(Field_StripLabels(nullptr), kCardBadArgument);
  EXPECT_EQ(Field_CleanByType(nullptr), kCardBadArgument);
}

}  // namespace
}  // namespace cardtest
