// Graphic marks in front of recognised lines: dropped when they stand
// apart as a mark, kept when they are text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FieldFixture.h"

namespace cardtest {
namespace {

// One line: a lead piece (what the mark was read as) a gap before the rest
// of the line, characters 14 wide with 2 between them.
struct Lead {
  const char* gbk;      // the piece, single bytes or GBK pairs
  int width, height;    // of each of its characters; the rest is 14 x 20
  char classLetter;     // 'A', or 'D' doubtful
  int gap;              // pixels between the piece and the rest
  bool spaceAfter;      // the recogniser's word end after it
};

std::vector<std::string> AfterMarks(const Lead& lead, const std::string& rest) {
  const std::string piece = lead.gbk;
  ScriptedResult r({{piece + rest, 10, 10, 14, 20}});
  int pieces = 0;
  for (size_t i = 0; i < piece.size(); ++i, ++pieces)
    if (static_cast<uint8_t>(piece[i]) >= 0x80) ++i;
  for (int i = 0; i < pieces; ++i) {
    r[i].width = static_cast<int16_t>(lead.width);
    r[i].height = static_cast<int16_t>(lead.height);
    r[i].top = static_cast<int16_t>(30 - lead.height);
    r.buffer.classes[i] = static_cast<uint8_t>(lead.classLetter);
  }
  r[pieces - 1].flags |= lead.spaceAfter ? kCharSpaceAfter : 0;
  for (int i = 1; i < r.buffer.count; ++i) r[i].left = static_cast<int16_t>(r[i - 1].left + r[i - 1].width + 2);
  r.ShiftFrom(pieces, lead.gap);
  Card_DropLeadingMarks(&r.buffer);
  return r.Lines();
}

TEST(LineMarks, MarksGoTextStays) {
  const char* china = "\xC1\xC9\xC4\xFE\xCA\xA1\xC9\xF2\xD1\xF4";  // 辽宁省沈阳
  struct Case {
    const char* what;
    Lead lead;
    const char *rest, *want;
  } cases[] = {
      {"a handset taller than the digits", {"0", 14, 26, 'A', 12, true}, "+447700", "+447700"},
      {"an envelope read as a doubtful letter", {"M", 16, 20, 'D', 8, true}, "jo@ex.com", "jo@ex.com"},
      {"a pin read as a letter before Chinese", {"Q", 14, 20, 'A', 10, false}, china, china},
      {"a pin read as a digit before Chinese", {"0", 14, 20, 'A', 10, false}, china, china},
      {"a handset read as two symbols", {"('", 10, 24, 'A', 6, false}, "5550100", "5550100"},
      {"a house number", {"1", 6, 20, 'A', 10, true}, "Main St", "1Main St"},
      {"a doubtful house number, narrow", {"1", 6, 20, 'D', 10, true}, "Main St", "1Main St"},
      {"a one-letter label", {"T:", 12, 20, 'A', 10, true}, "5550100", "T:5550100"},
      {"a number's own plus", {"+", 14, 20, 'A', 10, true}, "1650555", "+1650555"},
      {"a handset read as a digit before a plus", {"0", 14, 20, 'A', 10, true}, "+1 650 555 0166",
       "+1 650 555 0166"},
      {"a handset read as 0 before a trunk 0", {"O", 14, 20, 'A', 10, true}, "028-9447 4917", "028-9447 4917"},
      {"a one-digit group before its number", {"7", 14, 20, 'A', 10, true}, "028-9447 4917", "7028-9447 4917"},
      {"a Chinese word before the rest", {"\xB5\xE7\xBB\xB0", 24, 24, 'A', 12, false}, "5550100",
       "\xB5\xE7\xBB\xB0"
       "5550100"},
      {"no gap after it", {"W", 18, 24, 'A', 0, false}, "estwood", "Westwood"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = AfterMarks(c.lead, c.rest);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], c.want) << c.what;
  }
}

// Only the lines that start with a mark lose a character; the others keep
// their bookkeeping.
TEST(LineMarks, OtherLinesKeepTheirRecords) {
  ScriptedResult r({{"Jane Doe", 10, 10, 14, 20}, {"0+447700", 40, 10, 14, 20}, {"Sales", 70, 10, 14, 20}});
  r[8].height = 27;
  r[8].top = 37;
  r.ShiftFrom(9, 12);
  r[8].flags |= kCharSpaceAfter;
  Card_DropLeadingMarks(&r.buffer);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"Jane Doe", "+447700", "Sales"}));
  EXPECT_EQ(r.buffer.count, 20);
  EXPECT_EQ(r[8].indexInRow, 0);
  EXPECT_EQ(r[14].rowLength, 7);
}

}  // namespace
}  // namespace cardtest
