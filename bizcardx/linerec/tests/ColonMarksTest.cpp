// Semicolons whose ink in the line bitmap is a colon's: two dots of one
// height become ':', a dot over a dot with a tail stays ';'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharRows.h"
#include "linerec/LineRecognition.h"
#include "linerec/chinese/ClassTables.h"

namespace {

using linerectest::Buffer;
using linerectest::Ch;

struct LineBits {
  int length, thickness;
  std::vector<uint8_t> bits;
  LineBits(int l, int t) : length(l), thickness(t), bits(static_cast<size_t>((l + 7) / 8) * t) {}
  void Box(int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) bits[y * ((length + 7) / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
};

TEST(ColonMarks, TwoDotsOfOneHeightAreAColon) {
  const struct {
    int lowerHeight;  // the upper dot is 5 rows high
    int parts;
    const char* want;
  } cases[] = {{5, 2, ":"}, {6, 2, ":"}, {9, 2, ";"}, {5, 1, ";"}, {5, 3, ";"}};
  for (const auto& c : cases) {
    LineBits line(60, 40);
    // 地 beside the mark, whose ink is in the box at columns 30..33.
    line.Box(2, 25, 8, 33);
    if (c.parts == 1) {
      line.Box(30, 33, 12, 28);
    } else {
      line.Box(30, 33, 12, 16);
      line.Box(30, 33, 24, 23 + c.lowerHeight);
      if (c.parts == 3) line.Box(30, 33, 34, 35);
    }
    Buffer b;
    b.Row({{"地", 2, 24, 26, 'A', 2, 8}, {";", 30, 4, 24, 'A', 2, 12}});
    Card_MendColons(b.get(), 0, line.bits.data(), line.length, line.thickness);
    EXPECT_EQ(b.Text(), std::string("地") + c.want) << c.lowerHeight << " " << c.parts;
    EXPECT_EQ(b->chars[1].classWord, c.want[0] == ':' ? AsciiClass(':') : 100);
  }
}

}  // namespace
