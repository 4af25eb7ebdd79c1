// Merging a line into the card buffer on crafted work and Latin buffers:
// rows without readings, rebuilt rows and the decisions between a hanzi and
// the Latin characters over it, and the card buffer's capacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharRows.h"

namespace {

using linerectest::Buffer;
using linerectest::Ch;
using linerectest::Laid;

LatinWordSpan Read(int row, int first, int last, int latinFirst, int latinCount) {
  return {0, 0, 0, 29, 0, static_cast<uint8_t>(row), static_cast<uint8_t>(first), static_cast<uint8_t>(last),
          static_cast<int16_t>(latinFirst), static_cast<int16_t>(latinCount), 30, 30};
}

Ch Placeholder(int left, int width) { return {"i", left, width, 30, 'A', kPlaceholderWord}; }

TEST(LineMerge, LinesWithoutReadings) {
  Buffer work, latin(kLatinBufferRoom);
  work.Row({{"电", 0, 30, 30, 'A', 0xF003}, Placeholder(40, 100)});
  work.Row({{"话", 0, 30, 30}, {"号", 40, 30, 30}}, 40);
  {
    // No spans: one space for the placeholder, rows after the card's last.
    Buffer card;
    card.Row({{"中", 0, 30, 30}});
    card->chars[0].row = 4;
    ASSERT_EQ(Card_MergeLineIntoCard(card.get(), work.get(), latin.get(), nullptr, 0), 0);
    EXPECT_EQ(card.Text(), "中电 话号");
    EXPECT_EQ(card->chars[1].row, 5);
    EXPECT_EQ(card->chars[3].row, 6);
    EXPECT_EQ(card->chars[1].codeWord, 0);
    EXPECT_EQ(card->chars[2].rowLength, 2);
  }
  {
    // Spans with a reading on the second row only: the first row's
    // placeholder becomes two spaces.
    latin.Row({{"H", 0, 14, 24}}, 40);
    const LatinWordSpan spans[] = {Read(0, 1, 1, -1, 0), Read(1, 1, 1, 0, 1)};
    Buffer card;
    ASSERT_EQ(Card_MergeLineIntoCard(card.get(), work.get(), latin.get(), spans, 2), 0);
    EXPECT_EQ(card.Text(0, 2), "电  ");
    EXPECT_EQ(card->codes[3], 0x20);
  }
  {
    // A full card buffer: nothing of the line is copied.
    Buffer card;
    card->count = 1020;
    Buffer five;
    five.Row(Laid({"一", "二", "三", "四", "五"}, 0, 30, 30, 4));
    EXPECT_EQ(Card_MergeLineIntoCard(card.get(), five.get(), latin.get(), nullptr, 0), kCardNoCharacter);
    EXPECT_EQ(card->count, 1020);
  }
}

// Rebuilt rows: placeholders give way to the Latin characters, a Chinese
// single-byte reading to the Latin one centred over it.
TEST(LineMerge, RebuiltRowsTakeTheLatinReading) {
  struct Case {
    const char* what;
    std::vector<Ch> chinese;
    std::vector<Ch> latin;
    std::string card;
  } cases[] = {
      {"all placeholders", {Placeholder(0, 60), Placeholder(70, 60)},
       Laid({"W", "e", "b"}, 2, 14, 24, 30), "Web"},
      {"0 under O", {{"电", 0, 30, 30}, {"0", 40, 16, 30}, {"1", 60, 8, 30}},
       {{"O", 41, 15, 30}, {"1", 60, 8, 30}}, "电O1"},
  };
  for (const Case& c : cases) {
    Buffer work, latin(kLatinBufferRoom), card;
    work.Row(c.chinese);
    latin.Row(c.latin);
    const int first = c.chinese.size() == 3 ? 1 : 0;
    const LatinWordSpan span = Read(0, first, static_cast<int>(c.chinese.size()) - 1, 0, static_cast<int>(c.latin.size()));
    ASSERT_EQ(Card_MergeLineIntoCard(card.get(), work.get(), latin.get(), &span, 1), 0) << c.what;
    EXPECT_EQ(card.Text(), c.card) << c.what;
    EXPECT_EQ(card->chars[0].rowLength, card->count) << c.what;
    for (int i = 0; i < card->count; ++i) EXPECT_EQ(card->chars[i].codeWord, 0) << c.what;
  }
}

// The decision between a hanzi and the Latin characters over it.
TEST(LineMerge, HanziAgainstLatinCharacters) {
  {
    // In a digit word, a 30 x 30 hanzi under two Latin characters (one
    // doubtful, neither a digit, I nor O) with gaps of 20 on both sides
    // stays Chinese: its shape holds and it stands apart.
    Buffer work, latin(kLatinBufferRoom), card;
    std::vector<Ch> chinese = Laid({"1", "2", "3", "4"}, 0, 16, 30, 4);
    chinese.push_back({"楼", 96, 30, 30});
    const std::vector<Ch> tail = Laid({"5", "6"}, 146, 16, 30, 4);
    chinese.insert(chinese.end(), tail.begin(), tail.end());
    work.Row(chinese);
    std::vector<Ch> l = Laid({"1", "2", "3", "4"}, 0, 16, 30, 4);
    l.push_back({"x", 96, 14, 30});
    l.push_back({"y", 112, 14, 30, 'D'});
    l.insert(l.end(), tail.begin(), tail.end());
    latin.Row(l);
    const LatinWordSpan span = Read(0, 0, 6, 0, 8);
    ASSERT_EQ(Card_MergeLineIntoCard(card.get(), work.get(), latin.get(), &span, 1), 0);
    EXPECT_EQ(card.Text(), "1234楼56");
  }
  {
    // 12 letters, 3 capitals of mean height 30, x-height letters of 20: a
    // lone 'o' of height 20 over a hanzi replaces it, though the hanzi
    // stands apart and has a hanzi's shape under a doubtful reading.
    Buffer work, latin(kLatinBufferRoom), card;
    const std::vector<std::string> text = {"H", "e", "l", "l", "o", "W", "o", "r", "l", "d", "O", "k"};
    std::vector<Ch> l;
    int x = 0;
    for (const std::string& t : text) {
      const bool tall = t == "H" || t == "W" || t == "O" || t == "l" || t == "d" || t == "k";
      l.push_back({t, x, 14, tall ? 30 : 20});
      x += l.size() == 4 ? 31 : l.size() == 5 ? 27 : 18;
    }
    l[4].mark = 'D';
    latin.Row(l);
    std::vector<Ch> chinese = l;
    chinese[4] = {"口", 82, 20, 20};
    work.Row(chinese);
    const LatinWordSpan span = Read(0, 0, 11, 0, 12);
    ASSERT_EQ(Card_MergeLineIntoCard(card.get(), work.get(), latin.get(), &span, 1), 0);
    EXPECT_EQ(card.Text(), "HelloWorldOk");
  }
}

// A rebuilt row passing 255 characters goes on as a new row; a row that
// does not fit leaves the count at the rows before it.
TEST(LineMerge, LongRowsAndCapacity) {
  {
    Buffer work, latin(kLatinBufferRoom), card;
    work.Row({Placeholder(0, 3000)});
    std::vector<Ch> l;
    for (int i = 0; i < 256; ++i) l.push_back({"e", 10 * i, 8, 20});
    latin.Row(l);
    latin->chars[255].rowLength = 1;  // as the Latin buffer numbers it
    for (int i = 0; i < 255; ++i) latin->chars[i].rowLength = 255;
    const LatinWordSpan span = Read(0, 0, 0, 0, 256);
    ASSERT_EQ(Card_MergeLineIntoCard(card.get(), work.get(), latin.get(), &span, 1), 0);
    ASSERT_EQ(card->count, 256);
    EXPECT_EQ(card->chars[0].rowLength, 255);
    EXPECT_EQ(card->chars[255].rowLength, 1);
    EXPECT_EQ(card->chars[255].row, 1);
  }
  {
    Buffer work, latin(kLatinBufferRoom), card;
    work.Row(Laid({"一", "二", "三", "四", "五"}, 0, 30, 30, 4));
    work.Row({Placeholder(0, 200)}, 40);
    latin.Row(Laid({"a", "b", "c", "d", "e"}, 0, 14, 20, 3), 40);
    const LatinWordSpan span = Read(1, 0, 0, 0, 5);
    card->count = 1016;
    EXPECT_EQ(Card_MergeLineIntoCard(card.get(), work.get(), latin.get(), &span, 1), kCardNoCharacter);
    EXPECT_EQ(card->count, 1021);
  }
}

}  // namespace
