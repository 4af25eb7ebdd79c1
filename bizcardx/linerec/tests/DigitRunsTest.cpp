// Digits inside Chinese rows: look-alike marks between digits or before an
// address unit, and a 1 read as a letter at an end of a number, read as
// digits; in rows without hanzi only a 1 between digits; everything else
// stays as read.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "linerec/DigitRuns.h"

namespace {

// Marks of one row, all of one height; '^' after a mark makes it short
// (x-height), a digit in `alternatives` at a mark's place is its digit
// candidate ('.' none).
std::u16string Read(const std::u16string& text, const std::u16string& alternatives = u"",
                    const std::u16string& second = u"") {
  std::vector<LineMark> marks;
  for (char16_t c : text) {
    if (c == u'^') {
      marks.back().height = 20;
      continue;
    }
    const size_t at = marks.size();
    const char16_t alt = at < alternatives.size() && alternatives[at] != u'.' ? alternatives[at] : 0;
    marks.push_back({c, alt, 30, 0});
  }
  for (char16_t c : second) marks.push_back({c, 0, 30, 1});
  ReadDigitRuns(marks.data(), static_cast<int>(marks.size()));
  std::u16string out;
  for (const LineMark& m : marks) out += m.value;
  return out;
}

struct Case {
  std::u16string read, want;
};
void ExpectReadings(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Read(c.read), c.want) << std::string(c.read.begin(), c.read.end());
}

TEST(DigitRunsTest, LookAlikesBetweenDigitsOrBeforeAUnitReadAsDigits) {
  ExpectReadings({
      {u"朝阳路1O号楼2单元9○4号", u"朝阳路10号楼2单元904号"},
      {u"国贸大厦3OOS房", u"国贸大厦3005房"},
      {u"建国路l号院", u"建国路1号院"},
      {u"中关村IO2l室", u"中关村1021室"},
      {u"朝阳路]0号楼", u"朝阳路10号楼"},      // a 1 with a foot read as a bracket
      {u"7栋]2层", u"7栋12层"},
      {u"A座12B3层", u"A座1283层"},
      {u"三里屯SOHO中心", u"三里屯SOHO中心"},  // no digit, no unit
      {u"B座", u"B座"},                       // 座 after a lone letter that reads no digit
      {u"A栋", u"A栋"},
      {u"3D打印中心", u"3D打印中心"},          // D stands for no digit
      {u"Room 1O", u"Room 1O"},               // no hanzi in the row
      {u"电话1o^2", u"电话1o2"},              // an x-height 'o' is a letter
      {u"手机l39l2345678", u"手机13912345678"},  // a 1 at either end of a number
      {u"分机802l", u"分机8021"},
      {u"传真:02I-5566", u"传真:021-5566"},
      {u"分机l2", u"分机l2"},                 // one digit is no number
      {u"国道G15", u"国道G15"},               // only a mark like a 1 reads at an end
      {u"楼la3", u"楼la3"},                   // a letter inside the run
      {u"电话|01065432100", u"电话|01065432100"},  // a bar parts a label from its number
  });
}

TEST(DigitRunsTest, InARowWithoutHanziOnlyAOneBetweenDigitsReadsAsOne) {
  ExpectReadings({
      {u"+862l55667788", u"+862155667788"},
      {u"Tel01065432I00", u"Tel01065432100"},
      {u"Tel010", u"Tel010"},      // the 'l' of a word
      {u"Fax l00", u"Fax l00"},    // a digit on one side only
      {u"2O0", u"2O0"},            // only a 1 reads so
      {u"010|6543", u"010|6543"},  // a bar between two numbers
  });
}

TEST(DigitRunsTest, TheMarksOwnDigitCandidateComesFirstAndRowsStayApart) {
  // 'S' read with an '8' among its candidates reads 8, not the 5 it looks like.
  EXPECT_EQ(Read(u"楼3S2号", u"..8"), u"楼382号");
  // A unit in the next row does not reach back.
  EXPECT_EQ(Read(u"金融街O", u"", u"号"), u"金融街O号");
}

}  // namespace
