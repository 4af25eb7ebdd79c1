// Post-correction of a line's characters on lines built from text: in-place
// and resizing corrections, row bounds, boxes of the new characters, limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "linerec/LineRecognition.h"
#include "linerec/PostCorrectionTables.h"
#include "linerec/chinese/ClassTables.h"
#include "win/codepage.h"

namespace {

// A card buffer of kCharRoom holding `before` filler characters, then the
// line: characters 20 pixels apart, 18 wide; '|' starts the next row.
struct Line {
  // `work` is the second buffer handed to Card_PostCorrectLine. It gets the same room as `card`,
  // and both live as long as the Line.
  CharBuffer card{}, work{};
  int n = 0;
  Line(const std::u16string& text, int before = 0) {
    EXPECT_EQ(Card_AllocCharBuffer(&card, kCharRoom), 0);
    EXPECT_EQ(Card_AllocCharBuffer(&work, kCharRoom), 0);
    for (int i = 0; i < before; ++i) Put(u'x', 0, i);
    // Filler takes row 0, so the text starts at row 1 when there is filler and at row 0 otherwise.
    int row = before > 0 ? 1 : 0, x = 0;
    for (char16_t c : text) {
      if (c == u'|') {
        ++row, x = 0;
        continue;
      }
      Put(c, row, x++);
      ++n;
    }
    // Row lengths are known only once every character is placed, hence this second pass. A row's
    // characters lie next to each other, so a change of row number ends the group.
    for (int i = 0; i < card.count;) {
      int j = i;
      while (j < card.count && card.chars[j].row == card.chars[i].row) ++j;
      for (int k = i; k < j; ++k) {
        card.chars[k].rowLength = static_cast<uint8_t>(j - i);
        card.chars[k].indexInRow = static_cast<uint8_t>(k - i);
      }
      i = j;
    }
  }
  ~Line() {
    Card_FreeCharBuffer(&card);
    Card_FreeCharBuffer(&work);
  }
  // Appends one character as its GBK bytes, with a zero second byte for a single-byte code. Mark
  // 'D' and class word 7 are the same everywhere, so a cell the correction rewrote stands out.
  void Put(char16_t c, int row, int x) {
    const int i = card.count++;
    const std::string gbk = win::FromUtf16(std::u16string_view(&c, 1), 936);
    card.codes[2 * i] = static_cast<uint8_t>(gbk[0]);
    card.codes[2 * i + 1] = gbk.size() > 1 ? static_cast<uint8_t>(gbk[1]) : 0;
    card.classes[i] = 'D';
    CharRecord& r = card.chars[i];
    r.row = static_cast<uint8_t>(row);
    r.left = static_cast<int16_t>(20 * x);
    r.width = 18;
    // Neighbours sit one pixel apart in height, so a box joined from two of them is 21 high and
    // not 20.
    r.top = static_cast<int16_t>(100 + row * 30 + (x % 2));
    r.height = 20;
    r.classWord = 7;
  }
  // `n` counts the text's characters over all its rows, without filler or '|'. It is not updated
  // when the line changes length, so call this once per Line.
  void Correct() { Card_PostCorrectLine(&card, n, &work); }
  // Rows run together without a separator. The second byte decides between one and two bytes, so a
  // hanzi corrected to ':' reads properly only if that byte was cleared.
  std::u16string Text(int from = 0) const {
    std::u16string t;
    for (int i = from; i < card.count; ++i) {
      const char b[2] = {static_cast<char>(card.codes[2 * i]),
                         static_cast<char>(card.codes[2 * i + 1])};
      t += win::ToUtf16(std::string_view(b, b[1] != 0 ? 2 : 1), 936);
    }
    return t;
  }
  std::string Marks() const {
    return std::string(reinterpret_cast<const char*>(card.classes), card.count);
  }
};

// The class table's form of a character: ASCII repeats its byte, so 'e' is 0x6565, and a GBK pair
// has its first byte in the low half.
uint16_t TableCode(char16_t c) {
  if (c < 0x80) return static_cast<uint16_t>(c | (c << 8));
  const std::string gbk = win::FromUtf16(std::u16string_view(&c, 1), 936);
  return static_cast<uint16_t>(static_cast<uint8_t>(gbk[0]) | (static_cast<uint8_t>(gbk[1]) << 8));
}

bool HasClass(char16_t c) {
  return std::find(ClassCodeTable, ClassCodeTable + kClassCount, TableCode(c)) !=
         ClassCodeTable + kClassCount;
}

TEST(PostCorrectLine, KnownMisreadings) {
  struct Case {
    std::u16string in, out;
    std::string marks;
  } cases[] = {
      {u"Tcl:", u"Tel:", "DADD"},            // either case matches, only the rewritten cell marked
      {u"z司", u"公司", "AD"},
      {u"1晾", u"北京", "AA"},
      {u"电话二010", u"电话:010", "DDADDD"},
      {u"wvvw", u"www", "DAD"},
      {u"'vww.", u"www.", "ADDD"},          // a w's first stroke read as a mark
      {u"http y", u"http y", "DDDDDD"},  // a space breaks the pattern
      {u"httpy", u"http://", "DDDDAAA"},
      {u"Tc|l:", u"Tcl:", "DDDD"},          // a pattern over two rows is left alone
      {u"z", u"z", "D"},                     // one character stays
      {u"中,cj", u"中心", "DA"},
  };
  for (const Case& c : cases) {
    Line line(c.in);
    line.Correct();
    // The message narrows each UTF-16 unit to a byte, so only ASCII inputs print legibly.
    EXPECT_EQ(line.Text(), c.out) << std::string(c.in.begin(), c.in.end());
    EXPECT_EQ(line.Marks(), c.marks);
  }
}

TEST(PostCorrectLine, CorrectedCharactersCarryTheirClassPlusTenThousand) {
  Line line(u"1晾");
  line.Correct();
  // A rewritten cell holds its class index plus 10000, so taking that off gives an index into
  // ClassCodeTable.
  EXPECT_EQ(ClassCodeTable[line.card.chars[0].classWord - 10000], TableCode(u'北'));
  EXPECT_EQ(ClassCodeTable[line.card.chars[1].classWord - 10000], TableCode(u'京'));
  Line ascii(u"tcl:");
  ascii.Correct();
  EXPECT_EQ(ascii.card.chars[1].classWord - 10000, AsciiClass('e'));
  EXPECT_EQ(ascii.card.chars[0].classWord, 7);
}

TEST(PostCorrectLine, ReplacementsShareTheReplacedSpanInEqualSteps) {
  // v w v w: all four give way to three w over their span 0..77.
  Line line(u"vwvw");
  line.Correct();
  ASSERT_EQ(line.Text(), u"www");
  for (int i = 0; i < 3; ++i) {
    const CharRecord& r = line.card.chars[i];
    // The last of the four starts at 60 and is 18 wide, so the span is 78 pixels and each third
    // 26, with no gaps.
    EXPECT_EQ(r.left, 26 * i);
    EXPECT_EQ(r.width, 26);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.height, 21);  // union of tops 100 and 101
    EXPECT_EQ(r.indexInRow, i);
    EXPECT_EQ(r.rowLength, 3);
    EXPECT_EQ(r.codeWord, 0);
  }
  // w v v w: the two v give way to one w spanning both.
  Line two(u"wvvw");
  two.Correct();
  // The two v cover 20..37 and 40..57, which makes 38 pixels. The last w moves down one index but
  // keeps its own box.
  EXPECT_EQ(two.card.chars[1].left, 20);
  EXPECT_EQ(two.card.chars[1].width, 38);
  EXPECT_EQ(two.card.chars[2].left, 60);
}

TEST(PostCorrectLine, VerticalCharactersShareTheSpanDownTheColumn) {
  Line line(u"vwvw");
  for (int i = 0; i < 4; ++i) {
    CharRecord& r = line.card.chars[i];
    r.flags = kCharVerticalLine;
    // Swapping the axes turns the row into a column with tops 0, 20, 40 and 60, so the third w
    // starts at 2 * 26 = 52.
    std::swap(r.left, r.top);
    std::swap(r.width, r.height);
  }
  line.Correct();
  ASSERT_EQ(line.Text(), u"www");
  EXPECT_EQ(line.card.chars[2].top, 52);
  EXPECT_EQ(line.card.chars[2].height, 26);
  EXPECT_EQ(line.card.chars[2].left, 100);
  EXPECT_EQ(line.card.chars[2].width, 21);
}

TEST(PostCorrectLine, OnlyTheLastLineChangesAndLaterRowsKeepTheirNumbers) {
  Line line(u"ab|httpy|fah", 3);
  line.Correct();
  // The middle row grows from five characters to seven, which moves the last row from index 10 to
  // 12, and its own correction must still land.
  EXPECT_EQ(line.card.count, 3 + 2 + 7 + 3);
  EXPECT_EQ(line.Text(), u"xxxabhttp://fax");
  for (int i = 5; i < 12; ++i) {
    EXPECT_EQ(line.card.chars[i].row, 2);
    EXPECT_EQ(line.card.chars[i].rowLength, 7);
    EXPECT_EQ(line.card.chars[i].indexInRow, i - 5);
  }
  EXPECT_EQ(line.card.chars[12].row, 3);
  EXPECT_EQ(line.card.chars[14].indexInRow, 2);
}

TEST(PostCorrectLine, LengtheningStopsAtTheBufferAndTheRowLimits) {
  Line full(u"httpy", kCharRoom - 6);  // would end at 1026
  full.Correct();
  EXPECT_EQ(full.card.count, kCharRoom - 1);
  EXPECT_EQ(full.Text(kCharRoom - 6), u"httpy");
  // Here the two extra characters fill the buffer exactly, which is allowed.
  Line fits(u"httpy", kCharRoom - 7);
  fits.Correct();
  EXPECT_EQ(fits.card.count, kCharRoom);
  // A row of 254 would pass 255 characters.
  Line row(std::u16string(249, u'a') + u"httpy");
  row.Correct();
  EXPECT_EQ(row.card.count, 254);
  // 253 characters grow to 255, the most a uint8_t row length can hold.
  Line shorter(std::u16string(248, u'a') + u"httpy");
  shorter.Correct();
  EXPECT_EQ(shorter.card.count, 255);
  EXPECT_EQ(shorter.card.chars[254].rowLength, 255);
}

TEST(PostCorrectionTables, EveryCharacterTheRulesWriteHasAClassAndFits) {
  for (const InPlaceCorrection& e : Card_InPlaceCorrections()) {
    const std::u16string p = e.pattern, r = e.replacement;
    // An in-place replacement must end within the matched pattern, or it would overwrite
    // characters that were never matched.
    EXPECT_LE(e.from + r.size(), p.size());
    for (char16_t c : r) EXPECT_TRUE(HasClass(c)) << static_cast<int>(c);
  }
  for (const ResizingCorrection& e : Card_ResizingCorrections()) {
    const std::u16string p = e.pattern, r = e.replacement;
    // Kept and replaced characters must both lie in the pattern, though the replacement itself may
    // be longer. Pattern characters after them may stay as context, like the last w of wvvw.
    EXPECT_LE(static_cast<size_t>(e.kept + e.replaced), p.size());
    for (char16_t c : r) EXPECT_TRUE(HasClass(c)) << static_cast<int>(c);
  }
}

}  // namespace
