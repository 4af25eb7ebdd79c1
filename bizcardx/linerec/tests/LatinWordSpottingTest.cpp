// Latin word spotting on crafted rows of the work buffer: whole rows, unit
// words after digits, the lone digit between hanzi, the last character
// after a '.', and rows without a hanzi reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharRows.h"

namespace {

using linerectest::Buffer;
using linerectest::Ch;
using linerectest::Laid;

std::vector<Ch> Hanzi(const std::string& text, int x, int gap = 4) {
  std::vector<std::string> cs;
  for (size_t i = 0; i < text.size(); i += 3) cs.push_back(text.substr(i, 3));
  return Laid(cs, x, 30, 30, gap);
}

std::vector<Ch> Join(std::vector<Ch> a, const std::vector<Ch>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Spotted {
  std::vector<LatinWordSpan> spans = std::vector<LatinWordSpan>(kSpanRoom);
  int count = -1;
  int32_t rc = 0;
  // Script: the line recognition's language word, undecided unless given.
  explicit Spotted(Buffer& b, int vertical = 0, int32_t script = 255) {
    rc = Card_FindLatinWords(spans.data(), &count, b.get(), vertical, script);
  }
};

TEST(LatinWordSpotting, WholeRowsAndRowsWithoutWords) {
  {
    // A card judged Latin: each horizontal row is one span.
    Buffer b;
    b.Row(Join(Hanzi("北京", 0), Laid({"a", "b"}, 70, 14, 20, 3)));
    b.Row(Laid({"x", "y", "z"}, 0, 14, 20, 3), 40);
    const Spotted s(b, 0, 16);
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.spans[0].firstIndex, 0);
    EXPECT_EQ(s.spans[0].lastIndex, 3);
    EXPECT_EQ(s.spans[1].row, 1);
    EXPECT_EQ(s.spans[1].top, 40);
    EXPECT_EQ(s.spans[1].pitch, -1);
    EXPECT_EQ(s.spans[1].latinFirst, -1);
  }
  struct Case {
    const char* what;
    std::vector<Ch> row;
    int spans;
  } cases[] = {
      {"hanzi only", Hanzi("中国电子集团", 0), 0},
      {"no hanzi height: one span", Laid({"T", "e", "l", "1", "2"}, 0, 14, 24, 3), 1},
      {"one character (mean gap 0)", {{"8", 0, 14, 24}}, 1},
      {"lone 1 first, far from its hanzi", Join({{"1", 0, 4, 30}}, Hanzi("中国电子集团有限公", 24)), 0},
  };
  for (const Case& c : cases) {
    Buffer b;
    b.Row(c.row);
    const Spotted s(b);
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(s.count, c.spans) << c.what;
    if (c.spans == 1) {
      EXPECT_EQ(s.spans[0].firstIndex, 0) << c.what;
      EXPECT_EQ(s.spans[0].lastIndex, c.row.size() - 1) << c.what;
    }
  }
}

// 号 after a digit is a unit word: marked, and the digits' word stops
// before it.
TEST(LatinWordSpotting, UnitWordStopsTheDigits) {
  Buffer b;
  std::vector<Ch> row = Hanzi("北京市海淀区", 0);
  int x = 6 * 34;
  for (const char* d : {"1", "2", "8"}) {
    row.push_back({d, x, 16, 30});
    x += 20;
  }
  row = Join(row, Hanzi("号大楼", x));
  b.Row(row);
  const Spotted s(b);
  ASSERT_EQ(s.count, 1);
  EXPECT_EQ(s.spans[0].lastIndex, 8);
  EXPECT_LE(s.spans[0].firstIndex, 6);
  EXPECT_EQ(b->chars[9].codeWord & 0xFF00, kUnitMarker);
  EXPECT_EQ(b->chars[10].codeWord & 0xFF00, 0);
  EXPECT_EQ(b->chars[7].codeWord & 0xFF00, kWordMarker);
  EXPECT_EQ(s.spans[0].hanziHeight, 30);
  EXPECT_EQ(s.spans[0].pitch, 30);
}

// A lone 1 between hanzi in a row of many accepted hanzi starts a word only
// when it stands close to a neighbour (or a digit or colon two away).
TEST(LatinWordSpotting, LoneDigitBetweenHanzi) {
  for (auto [gapBefore, spans] : {std::pair{2, 1}, std::pair{20, 0}}) {
    Buffer b;
    std::vector<Ch> row = Hanzi("中国电子", 0);
    const int x = 4 * 34 - 4 + gapBefore;
    row.push_back({"1", x, 4, 30});
    row = Join(row, Hanzi("集团有限公", x + 3 + 20));
    b.Row(row);
    const Spotted s(b);
    ASSERT_EQ(s.count, spans) << gapBefore;
    if (spans == 1) {
      EXPECT_LE(s.spans[0].firstIndex, 4);
      EXPECT_GE(s.spans[0].lastIndex, 4);
    }
  }
}

// Right growth that reaches a '.' as the row's second-last character takes
// the last character too, however far it stands.
TEST(LatinWordSpotting, DotBeforeTheLastCharacter) {
  for (auto [third, last] : {std::pair{".", 11}, std::pair{"c", 10}}) {
    Buffer b;
    std::vector<Ch> row = Hanzi("中国电子集团有限", 0);
    row = Join(row, Laid({"a", "b", third}, 8 * 34, 14, 20, 3));
    row.push_back({"公", 8 * 34 + 3 * 17 + 60, 30, 30});
    b.Row(row);
    const Spotted s(b);
    ASSERT_EQ(s.count, 1) << third;
    EXPECT_EQ(s.spans[0].firstIndex, 8) << third;
    EXPECT_EQ(s.spans[0].lastIndex, last) << third;
  }
}

// On a vertical line a row's spans stand only when turned single-byte
// glyphs outnumber upright ones.
TEST(LatinWordSpotting, VerticalRowsNeedTurnedGlyphs) {
  for (auto [flags, spans] : {std::pair{0, 0}, std::pair{1, 1}}) {
    Buffer b;
    std::vector<Ch> row = Laid({"T", "e", "l"}, 0, 14, 24, 3);
    for (Ch& c : row) c.flags = static_cast<uint8_t>(flags);
    b.Row(row);
    EXPECT_EQ(Spotted(b, 1).count, spans) << flags;
  }
}

TEST(LatinWordSpotting, HanziHeightAndPitch) {
  Buffer b;
  b.Row(Hanzi("中国电子集团", 0));
  const CharRecord* r = b->chars;
  EXPECT_EQ(Card_RowHanziHeight(r, b->codes, b->classes, 6), 30);
  int pitch = 0;
  ASSERT_EQ(Card_RowHanziPitch(&pitch, r, b->codes, b->classes, 6, 30), 0);
  EXPECT_EQ(pitch, 30);
  // Without double-byte characters no height; a tiny H keeps P = H.
  Buffer l;
  l.Row(Laid({"a", "b"}, 0, 14, 20, 3));
  EXPECT_EQ(Card_RowHanziHeight(l->chars, l->codes, l->classes, 2), -1);
  ASSERT_EQ(Card_RowHanziPitch(&pitch, r, b->codes, b->classes, 6, 2), 0);
  EXPECT_EQ(pitch, 2);
}

}  // namespace
