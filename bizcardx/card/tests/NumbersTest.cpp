#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "card/fields/Numbers.h"
#include "card/fields/RecordWriting.h"

namespace cardtest {
namespace {

// A work array of 36 records over its own CardFields; record `at` holds
// the text, characters 10 px wide and 20 px high.
struct Work {
  std::vector<CardField> fields = std::vector<CardField>(kCardMaxFields);
  std::vector<FieldRecord> records = std::vector<FieldRecord>(kCardMaxFields);
  Work() {
    for (int k = 0; k < kCardMaxFields; ++k) {
      std::memset(&records[k], 0, sizeof(FieldRecord));
      records[k].text = fields[k].text;
      records[k].classes = fields[k].classes;
    }
  }
  RecordRun Put(int at, const std::string& text, int type = kFieldPhone) {
    FieldRecord& r = records[static_cast<size_t>(at)];
    r.type = type;
    r.box = {10, 10, static_cast<int16_t>(10 + 10 * text.size()), 30};
    RecordTerminate(r, 0);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      const bool wide = b >= 0x80 && i + 1 < text.size();
      RecordAppend(r, b, wide ? static_cast<uint8_t>(text[i + 1]) : 0, 'A',
                   {10, static_cast<int16_t>(10 + 10 * i), 10, 20, 0});
      if (wide) ++i;
    }
    return {records.data(), at, 1};
  }
  std::vector<std::string> Texts(const RecordRun& run) {
    std::vector<std::string> out;
    for (int k = 0; k < run.count; ++k) {
      FieldRecord& r = records[static_cast<size_t>(run.first + k)];
      Field_CompactRecordText(r);
      out.emplace_back(reinterpret_cast<const char*>(r.text));
    }
    return out;
  }
};

using Chain = int32_t (*)(RecordRun*);

std::vector<std::string> RunChain(Chain chain, const std::string& text, int at = 0) {
  Work w;
  RecordRun run = w.Put(at, text);
  EXPECT_EQ(chain(&run), 0);
  return w.Texts(run);
}

using V = std::vector<std::string>;

TEST(Numbers, ChainTable) {
  struct Case {
    Chain chain;
    std::string text;
    V out;
  } cases[] = {
      {Field_CleanPhone, "010-1234567/89", V{"0101234567", "0101234589"}},  // shared prefix
      {Field_CleanPhone, "0755 1234 5678 ext.1234", V{"075512345678p1234"}},
      {Field_CleanPhone, "0755 12345678 x12", V{"075512345678p12"}},
      {Field_CleanPhone, "x12345678", V{"12345678"}},                  // a leading 'p' never survives
      {Field_CleanPhone, "12345", V{}},                                 // short records drop
      {Field_CleanPhone, "0755-12345678, 0755-87654321", V{"075512345678", "075587654321"}},
      {Field_CleanPhone, "0755-12345678 0755-87654321", V{"075512345678", "075587654321"}},
      {Field_CleanPhone, "0755-12345678/0755-87654321", V{"075512345678", "075587654321"}},
      {Field_CleanPhone, "0755-12345678-123", V{"075512345678p123"}},
      {Field_CleanPhone, "O755-l2345678", V{"075512345678"}},           // letters inside digit runs
      {Field_CleanPhone, "024-q893 3246", V{"02498933246"}},
      {Field_CleanPhone, "+1 212 SSS o19o", V{"+12125550190"}},
      {Field_CleanPhone, "+1 212 555 0l9!", V{"+12125550191"}},
      // Old-style figures: look-alikes of any size in a number throughout.
      {Field_CleanPhone, "+i 6So SSS 0133", V{"+16505550133"}},
      {Field_CleanPhone, "OS71+320 6734", V{"05713206734"}},
      {Field_CleanPhone, "010-77]7 4608", V{"01077174608"}},
      {Field_CleanPhone, "l OS71+320 6734", V{"05713206734"}},  // the label's colon
      {Field_CleanMobile, "l 156 9ooi 57oz", V{"15690015702"}},
      {Field_CleanMobile, "O I36 4385 0456", V{"13643850456"}},  // a pictogram
      {Field_CleanMobile, "0 137 4056 qq03", V{"13740569903"}},
      {Field_CleanMobile, "O +i 917 555 0110", V{"+19175550110"}},
      {Field_CleanPhone, "0 0571 8742 1115", V{"0057187421115"}},  // a lone 0 is a digit
      {Field_CleanPhone, "(X)86 755 12345678", V{"0086 755 12345678"}},  // spaces split nothing here
      {Field_CleanPhone, "0755-12345678(\xD7\xDC\xBB\xFA)", V{"075512345678"}},  // (总机) goes
      {Field_CleanPhone, "0755-1234\xB7\xD6\xBB\xFA:5678", V{"07551234p5678"}},  // 分机
      {Field_CleanMobile, "13912345678/13887654321", V{"13912345678", "13887654321"}},
      {Field_CleanMobile, "139 1234 5678", V{"13912345678"}},
      {Field_CleanFax, "0755-12345678/9", V{"075512345678"}},
      {Field_CleanHomePhone, "(Office)0755-12345678", V{"075512345678"}},
      {Field_CleanPostcode, "518O/4", V{"518074"}},
      {Field_CleanPostcode, "51-8", V{}},
  };
  for (const Case& c : cases) {
    V out = RunChain(c.chain, c.text);
    // Dial filter leaves only digits, '+', '/' and 'p' in every record.
    for (std::string& s : out) s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    V want = c.out;
    for (std::string& s : want) s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    EXPECT_EQ(out, want) << c.text;
  }
}

TEST(Numbers, LimitOfThirtySixRecords) {
  // With 35 records written, the comma split does not happen.
  EXPECT_EQ(RunChain(Field_CleanPhone, "0755-12345678, 0755-87654321", 35), V{"07551234567807558765432"
                                                                             "1"});
  // A slash split the limit prevents still cuts the record at the slash.
  EXPECT_EQ(RunChain(Field_CleanPhone, "0755-12345678/0755-87654321", 35), V{"075512345678"});
  EXPECT_EQ(RunChain(Field_CleanPhone, "0755-12345678/0755-87654321", 34).size(), 2u);
}

TEST(Numbers, SplitRecordsTakeTheirEdges) {
  Work w;
  RecordRun run = w.Put(0, "0755-12345678,0755-87654321");
  ASSERT_EQ(Field_SplitAtPunctuation(&run), 0);
  ASSERT_EQ(run.count, 2);
  EXPECT_EQ(w.records[0].box.right, 10 + 10 * 12 + 10 + 1);  // left + width + 1 of the '8'
  EXPECT_EQ(w.records[1].box.left, 10 + 10 * 14);
  EXPECT_EQ(w.records[1].pieceCount, 1);
}

TEST(Numbers, DigitFixesNeedATrustedSize) {
  // No digit at all: no mean, nothing replaced.
  EXPECT_EQ(RunChain(Field_FixDigitConfusions, "OlZ"), V{"OlZ"});
  // A digit converted from a numeral turns the size test off.
  Work w;
  RecordRun run = w.Put(0, "1O");
  w.records[0].charBoxes[0].mark = 99;
  w.records[0].charBoxes[1].height = 60;
  ASSERT_EQ(Field_FixDigitConfusions(&run), 0);
  EXPECT_EQ(w.Texts(run), V{"10"});
  // An x-height 'o' (old-style figures) changes in a number throughout, not
  // in a record with other letters.
  for (const auto& [text, want] : {std::pair{"65o 555 0134", "650 555 0134"}, {"Fax 65o 0134", "Fax 65o 0134"}}) {
    Work x;
    RecordRun small = x.Put(0, text);
    x.records[0].charBoxes[std::string(text).find('o')].height = 13;
    ASSERT_EQ(Field_FixDigitConfusions(&small), 0);
    EXPECT_EQ(x.Texts(small), V{want}) << text;
  }
  // A ')' that closes no group of digits takes the digit it was also read as.
  for (const auto& [text, want] : {std::pair{"021-)709 5691", "021-7709 5691"}, {"(021)709 5691", "(021)709 5691"}}) {
    Work x;
    RecordRun paren = x.Put(0, text);
    x.records[0].charBoxes[std::string(text).find(')')].mark = '7';
    ASSERT_EQ(Field_FixDigitConfusions(&paren), 0);
    EXPECT_EQ(x.Texts(paren), V{want}) << text;
  }
  // A trusted digit of another size keeps the letter.
  Work v;
  RecordRun other = v.Put(0, "1O");
  v.records[0].charBoxes[1].height = 60;
  ASSERT_EQ(Field_FixDigitConfusions(&other), 0);
  EXPECT_EQ(v.Texts(other), V{"1O"});
}

TEST(Numbers, StepsRefuseAMissingRun) {
  for (Chain step : {Field_MarkExtensions, Field_FixDigitConfusions, Field_DropParentheses,
                     Field_SplitAtPunctuation, Field_SplitAtSpaces, Field_SplitAtSlash,
                     Field_SplitMobilesAtSlashes, Field_ExtensionAfterDash, Field_KeepDialChars,
                     Field_DropShortRecords})
    EXPECT_EQ(step(nullptr), kCardBadArgument);
}

}  // namespace
}  // namespace cardtest
