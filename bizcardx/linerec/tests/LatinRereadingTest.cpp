// Latin re-reading with scripted result chains: the characters a reading
// appends, their code words and text codes, the split at wide gaps, hanzi
// stretches of unread runs and their merge back into the word.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "latin/PassState.h"
#include "CharRows.h"
#include "linerec/chinese/ClassTables.h"

namespace {

using linerectest::Buffer;
using linerectest::Ch;
using linerectest::LatinChains;
using linerectest::LatinScript;
using linerectest::Laid;
using linerectest::ScriptWords;
using linerectest::Word;

LatinWordSpan SpanOver(int row, int first, int last, int left, int right, int top = 0, int bottom = 29) {
  return {static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(right),
          static_cast<int16_t>(bottom), 0, static_cast<uint8_t>(row), static_cast<uint8_t>(first),
          static_cast<uint8_t>(last), -1, 0, 30, 30};
}

TEST(LatinRereading, AppendedCharactersTakeCodesMarksAndCodeWords) {
  LatinRunContext run;
  LatinChains chains;
  Buffer work, latin(kLatinBufferRoom);
  work.Row({{"中", 0, 30, 30, 'A', 0xF005}, {"文", 40, 30, 30, 'A', 7}});
  LatinWordSpan span = SpanOver(0, 0, 1, 0, 69, 10, 39);
  // ä (past ASCII) with a printable alternative, a ligature class without
  // one, a doubtful x, in two words.
  chains.readings.push_back({{{{0xE4, 'a'}, 50, 0, 12}, {{21, 0xE9}, 150, 14, 26}}, {{{'x'}, 150, 44, 56}}});
  const LatinLineResults r = LatinChains::Read(run, nullptr, 70, 30, nullptr);
  ASSERT_EQ(Card_AppendLatinWord(work.get(), latin.get(), &span, r.get(), 'H'), 3);
  EXPECT_EQ(latin.Text(), "a~x");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(latin->classes), 3), "ADD");
  EXPECT_EQ(latin->codes[1], 0);
  EXPECT_EQ(latin->chars[0].codeWord, 0xF005);  // the hanzi under it
  EXPECT_EQ(latin->chars[2].codeWord, 7);
  EXPECT_EQ(latin->chars[1].flags, kCharSpaceAfter);
  EXPECT_EQ(latin->chars[0].flags, 0);
  EXPECT_EQ(latin->chars[2].left, 44);
  EXPECT_EQ(latin->chars[2].top, 12);
  EXPECT_EQ(latin->chars[2].rowTop, 10);
  EXPECT_EQ(latin->chars[2].rowExtent, 30);
  EXPECT_EQ(latin->chars[2].rowLength, 3);
  EXPECT_EQ(latin->chars[2].indexInRow, 2);
  EXPECT_EQ(span.latinFirst, 0);
  EXPECT_EQ(span.latinCount, 3);
  // An empty reading leaves the span unread.
  LatinWordSpan empty = SpanOver(0, 0, 1, 0, 69);
  EXPECT_EQ(Card_AppendLatinWord(work.get(), latin.get(), &empty, nullptr, 'V'), 0);
  EXPECT_EQ(empty.latinFirst, -1);
}

// A Chinese digit of a word before a unit word wins over a Latin letter.
TEST(LatinRereading, ChineseDigitBeforeAUnitWordWins) {
  LatinRunContext run;
  LatinChains chains;
  Buffer work, latin(kLatinBufferRoom);
  work.Row({{"8", 0, 16, 30, 'A', 0xF002}, {"号", 20, 30, 30, 'A', 0xE002}});
  LatinWordSpan span = SpanOver(0, 0, 0, 0, 15);
  chains.readings.push_back({{{{'B'}, 40, 0, 15}}});
  ASSERT_EQ(Card_AppendLatinWord(work.get(), latin.get(), &span, LatinChains::Read(run, nullptr, 16, 30, nullptr).get(), 'H'),
            1);
  EXPECT_EQ(latin.Text(), "8");
  EXPECT_EQ(latin->classes[0], 'A');
}

// A Latin reading of part of an accepted Chinese digit's glyph, its stroke
// come apart in a photo, is that digit (a 7's stem read '/', a 5's bowl
// '0'); one of the whole glyph or of a dot in it stays.
TEST(LatinRereading, ReadingOfPartOfAChineseDigitIsThatDigit) {
  const struct {
    const char* digit;
    LatinScript read;
    const char* want;
  } cases[] = {{"7", {{'/'}, 150, 3, 7, 12, 23}, "7"},
               {"5", {{'0'}, 40, 0, 12, 13, 24}, "5"},
               {"1", {{'l'}, 40, 2, 9, 6, 23}, "l"},
               {"5", {{'.'}, 150, 4, 7, 20, 23}, "."}};
  for (const auto& c : cases) {
    LatinRunContext run;
    LatinChains chains;
    Buffer work, latin(kLatinBufferRoom);
    work.Row({{c.digit, 0, 12, 18, 'A', 1, 6}, {"栋", 20, 27, 27, 'A', 0xE001, 1}});
    LatinWordSpan span = SpanOver(0, 0, 0, 0, 11);
    chains.readings.push_back({{c.read}});
    ASSERT_EQ(Card_AppendLatinWord(work.get(), latin.get(), &span, LatinChains::Read(run, nullptr, 12, 30, nullptr).get(),
                                   'H'),
              1);
    EXPECT_EQ(latin.Text(), c.want) << c.digit << " read " << static_cast<char>(c.read.codes[0]);
  }
}

// The Latin buffer stops at 256 characters.
TEST(LatinRereading, FullLatinBufferStopsTheWord) {
  LatinRunContext run;
  LatinChains chains;
  Buffer work, latin(kLatinBufferRoom);
  work.Row({{"i", 0, 3000, 30, 'A', 0xFFFF}});
  LatinWordSpan span = SpanOver(0, 0, 0, 0, 2999);
  chains.readings.push_back({Word(std::string(300, 'e'), 0, 8, 2)});
  ASSERT_EQ(
      Card_AppendLatinWord(work.get(), latin.get(), &span, LatinChains::Read(run, nullptr, 3000, 30, nullptr).get(), 'H'),
      kLatinBufferRoom);
  EXPECT_EQ(latin->count, kLatinBufferRoom);
  // A row's byte count holds 255: the last character goes on as a row of one.
  EXPECT_EQ(latin->chars[0].rowLength, 255);
  EXPECT_EQ(latin->chars[255].rowLength, 1);
  EXPECT_EQ(latin->chars[255].indexInRow, 0);
}

TEST(LatinRereading, WordSplitsAtWideGaps) {
  struct Case {
    int gap, extent;
    bool split;
  } cases[] = {{60, 20, true}, {39, 10, false}, {60, 31, false}};
  for (const Case& c : cases) {
    Buffer b;
    std::vector<Ch> row = Laid({"a", "b"}, 0, 10, 20, 2);
    const std::vector<Ch> tail = Laid({"c", "d"}, 21 + c.gap, 10, 20, 2);
    row.insert(row.end(), tail.begin(), tail.end());
    b.Row(row, 0, c.extent);
    Card_SplitWordAtGaps(b->chars, 4);
    EXPECT_EQ(b->chars[0].rowLength, c.split ? 2 : 4) << c.gap;
    EXPECT_EQ(b->chars[3].rowLength, c.split ? 2 : 4) << c.gap;
    EXPECT_EQ(b->chars[2].indexInRow, c.split ? 0 : 2) << c.gap;
  }
}

// Hanzi stretches inside a run of Latin characters over a placeholder.
TEST(LatinRereading, HanziStretchesOfUnreadRuns) {
  std::vector<LatinWordSpan> st(kSpanRoom);
  {
    // Digit-rich: a character 28 wide among digits 30 high is odd.
    Buffer b;
    std::vector<Ch> row = Laid({"1", "2", "3", "4", "5", "6"}, 0, 16, 30, 4);
    row.push_back({"8", 120, 28, 30});
    for (Ch& c : row) c.word = kPlaceholderWord;
    b.Row(row);
    ASSERT_EQ(Card_FindUnreadRun(st.data(), b->codes, b->classes, b->chars, 7), 1);
    EXPECT_EQ(st[0].lastIndex, 6);
    EXPECT_GE(st[0].firstIndex, 4);
    EXPECT_EQ(st[0].latinFirst, -1);
    EXPECT_EQ(b->chars[6].codeWord, kStretchMarker);
  }
  {
    // A hanzi read as two doubtful digits standing taller than the sure
    // digits (转 read "59" between "2100" and "806" on a photo): both are
    // one stretch, ended by the sure digits beside them. Sure digits of
    // that height, or doubtful ones of the digits' height, start none.
    for (const auto& [mark, height, stretches] :
         {std::tuple{'D', 25, 1}, std::tuple{'A', 25, 0}, std::tuple{'D', 21, 0}}) {
      Buffer b;
      std::vector<Ch> row = Laid({"2", "1", "0", "0"}, 0, 12, 20, 7);
      row.push_back({"5", 76, 11, height, mark});
      row.push_back({"9", 87, 15, height - 1, mark});
      for (const Ch& c : Laid({"8", "0", "6"}, 122, 12, 20, 7)) row.push_back(c);
      b.Row(row);
      ASSERT_EQ(Card_FindHanziStretches(b->chars, b->codes, b->classes, 9, st.data(), 0), stretches)
          << mark << " " << height;
      if (stretches == 0) continue;
      EXPECT_EQ(st[0].firstIndex, 4);
      EXPECT_EQ(st[0].lastIndex, 5);
      EXPECT_EQ(st[0].left, 76);
      EXPECT_EQ(st[0].right, 101);
    }
  }
  {
    // A '(' 8 wide and 32 high, accepted and touching nothing, is not odd.
    Buffer b;
    std::vector<Ch> row = Laid({"1", "2", "3", "(", "4", "5", "6"}, 0, 16, 30, 4);
    row[3].width = 8;
    row[3].height = 32;
    b.Row(row);
    EXPECT_EQ(Card_FindHanziStretches(b->chars, b->codes, b->classes, 7, st.data(), 0), 0);
  }
  {
    // Unreadable characters covering most of a run of few readable letters:
    // one stretch over the whole run, counted from the run's base.
    Buffer b;
    std::vector<Ch> row = Laid({"~", "~", "a", "~", "~"}, 100, 14, 30, 1);
    for (Ch& c : row) c.mark = 'D';
    b.Row(row);
    ASSERT_EQ(Card_FindHanziStretches(b->chars, b->codes, b->classes, 5, st.data(), 3), 1);
    EXPECT_EQ(st[0].firstIndex, 3);
    EXPECT_EQ(st[0].lastIndex, 7);
    EXPECT_EQ(st[0].left, 100);
    EXPECT_EQ(st[0].right, 100 + 5 * 15 - 2);
  }
}

// The hanzi read over a stretch replace the Latin characters under them;
// the word is built in the card buffer's free room, which must hold it.
TEST(LatinRereading, HanziMergeIntoTheWord) {
  Buffer latin(kLatinBufferRoom), hanzi(kLatinBufferRoom);
  std::vector<Ch> word = Laid({"T", "e", "l", "~", "~"}, 0, 14, 24, 2);
  word[3].word = word[4].word = kPlaceholderWord;
  word[3].mark = word[4].mark = 'D';
  latin.Row(word, 0, 30);
  hanzi.Row({{"电", 48, 30, 30}}, 0, 30);
  LatinWordSpan st = SpanOver(0, 3, 4, 48, 77);
  st.latinFirst = 0;
  st.latinCount = 1;
  {
    Buffer card;
    card->count = 10;
    ASSERT_EQ(Card_MergeHanziIntoWord(card.get(), latin.get(), 0, 5, hanzi.get(), &st, 1), 4);
    EXPECT_EQ(card->count, 10);
    EXPECT_EQ(latin.Text(), "Tel电");
    EXPECT_EQ(latin->count, 4);
    EXPECT_EQ(latin->chars[3].rowLength, 4);
    EXPECT_EQ(latin->chars[3].indexInRow, 3);
  }
  {
    Buffer card;
    card->count = 1022;
    EXPECT_EQ(Card_MergeHanziIntoWord(card.get(), latin.get(), 0, 4, hanzi.get(), &st, 1), kCardNoCharacter);
  }
}

// Hanzi stretches are looked for on a Chinese card only: the odd, wide
// character of a digit run over a placeholder is marked on one and not on
// a card judged Latin.
std::vector<uint16_t>& SeenWords() {
  static std::vector<uint16_t> words;
  return words;
}
void KeepWords(const CharBuffer*, const CharBuffer* latin, const LatinWordSpan*, int) {
  SeenWords().assign(latin->count, 0);
  for (int i = 0; i < latin->count; ++i) SeenWords()[i] = latin->chars[i].codeWord;
}

TEST(LatinRereading, NoHanziStretchOnALatinCard) {
  for (auto [mode, script, marked] : {std::tuple{0, 255, true}, std::tuple{16, 16, false}}) {
    ScriptWords words(mode, script);
    LatinChains chains;
    const int length = 200, thickness = 30;
    std::vector<uint8_t> bits(static_cast<size_t>((length + 7) / 8 * thickness));
    LineImage line{0, 0, static_cast<int16_t>(length - 1), static_cast<int16_t>(thickness - 1), 0, 0, bits.data()};
    Buffer work, card;
    work.Row({{"i", 0, length, 30, 'A', kPlaceholderWord, 0}}, 0, 30);
    std::vector<LatinScript> digits = Word("123456", 0, 16, 4);
    digits.push_back({{'8'}, 50, 120, 147});
    chains.readings.push_back({digits});
    Card_LatinWordObserver().spansRead = KeepWords;
    std::vector<SegCharResult> candidates(kSegResultRoom);
    const int32_t rc = Card_RereadLatinWords(words.run, nullptr, card.get(), &line, length, thickness, work.get(), candidates.data());
    Card_LatinWordObserver() = {};
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(SeenWords().size(), 7u);
    EXPECT_EQ(SeenWords()[6], marked ? kStretchMarker : kPlaceholderWord) << mode;
    EXPECT_EQ(SeenWords()[0], kPlaceholderWord) << mode;
  }
}

// The whole road of a Latin card's line: each row is a span, cut out
// widened by a fifth of its height within the line, read, and merged.
TEST(LatinRereading, LatinCardRowsAreCutOutReadAndMerged) {
  ScriptWords words(16, 16);
  LatinChains chains;
  const int length = 200, thickness = 60;
  std::vector<uint8_t> bits(static_cast<size_t>((length + 7) / 8 * thickness));
  LineImage line{100, 50, static_cast<int16_t>(50 + length - 1), static_cast<int16_t>(100 + thickness - 1), 0, 0, bits.data()};
  Buffer work, card;
  work.Row({{"i", 0, length, 25, 'A', kPlaceholderWord, 3}}, 3, 25);
  // A row reaching past the line is cut out within it.
  work.Row({{"i", 0, length + 50, 20, 'A', kPlaceholderWord, 35}}, 35, 20);
  chains.readings.push_back({Word("Tel", 2, 12, 3)});
  chains.readings.push_back({});  // nothing read: the placeholder stays out
  std::vector<SegCharResult> candidates(kSegResultRoom);
  ASSERT_EQ(Card_RereadLatinWords(words.run, nullptr, card.get(), &line, length, thickness, work.get(), candidates.data()), 0);
  ASSERT_EQ(chains.cutSizes.size(), 2u);
  EXPECT_EQ(chains.cutSizes[0], std::make_pair(length, 3 + 25 + 5));  // 3 rows above the row
  EXPECT_EQ(chains.cutSizes[1], std::make_pair(length, 20 + 4 + 4));
  EXPECT_EQ(card.Text(), "Tel  ");
  EXPECT_EQ(card->chars[0].top, 2);  // row 2 of the cut-out, which starts at the line's top
  EXPECT_EQ(card->chars[0].rowLength, 3);
  EXPECT_EQ(card->chars[3].row, 1);
  EXPECT_EQ(card->chars[0].codeWord, 0);
}

// A card buffer that fills inside a line keeps the rows completed before,
// placed on the page.
TEST(LatinRereading, RowsKeptBeforeAFullCardAreOnThePage) {
  ScriptWords words(16, 16);
  LatinChains chains;
  const int length = 200, thickness = 60, stride = (length + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(stride * thickness));
  for (int y : {5, 35})
    for (int r = y; r < y + 20; ++r)
      for (int x = 10; x < 190; ++x) bits[r * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  LineImage line{100, 50, static_cast<int16_t>(50 + length - 1), static_cast<int16_t>(100 + thickness - 1), 0, 0, bits.data()};
  // Each bar's unlisted word in strokes that bold is read twice, the second time thinned.
  for (int k = 0; k < 4; ++k) chains.readings.push_back({Word("abcde", 10, 20, 10)});
  Buffer work, card;
  card->count = 1016;
  std::vector<ScriptRegion> regions = {{0, 0, static_cast<int16_t>(length - 1), static_cast<int16_t>(thickness - 1), 0, 0, 0, 16}};
  std::vector<SegCharResult> candidates(kSegResultRoom);
  EXPECT_EQ(Card_RecogniseLineRegions(words.run, nullptr, card.get(), &line, length, thickness, regions.data(), 1, work.get(),
                                      candidates.data()),
            kCardNoCharacter);
  ASSERT_EQ(work->count, 2);
  EXPECT_EQ(card->count, 1021);
  EXPECT_EQ(card.Text(1016, 5), "abcde");
  EXPECT_EQ(card->chars[1016].left, 50 + 10);
  EXPECT_GE(card->chars[1016].top, 100);
}

}  // namespace

// Digits of a face whose strokes come apart: a bowl read 'o' under a bar of
// its own is a 5, a small mark at the digits' top touching the next digit
// goes; without the bar, or with the mark standing apart, both stay.
TEST(LatinRereading, LooseDigitPartsAreMended) {
  constexpr int kLength = 120, kThickness = 40, kStride = (kLength + 7) / 8;
  struct Case {
    bool bar;
    int markGap;
    const char* want;
  } cases[] = {{true, 1, "65421"}, {false, 8, "6o4'21"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bits(static_cast<size_t>(kStride) * kThickness, 0);
    auto fill = [&](int x0, int x1, int y0, int y1) {
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) bits[y * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    const int two = 58 + 3 + c.markGap;
    fill(10, 21, 10, 27);               // 6
    fill(26, 37, 19, 27);               // the bowl
    if (c.bar) fill(26, 37, 10, 11);    // its bar
    fill(42, 53, 10, 27);               // 4
    fill(58, 60, 11, 14);               // the mark
    fill(two, two + 11, 10, 27);        // 2
    fill(two + 16, two + 23, 10, 27);   // 1
    Buffer latin(kLatinBufferRoom);
    latin.Row({{"6", 10, 12, 18, 'A', 2, 10},
               {"o", 26, 12, 9, 'A', 2, 19},
               {"4", 42, 12, 18, 'A', 2, 10, kCharSpaceAfter},
               {"'", 58, 3, 4, 'A', 2, 11},
               {"2", two, 12, 18, 'A', 2, 10},
               {"1", two + 16, 8, 18, 'A', 2, 10}},
              5, 30);
    const int n = Card_MendLooseDigitParts(latin.get(), 0, 6, bits.data(), kLength, kThickness);
    EXPECT_EQ(latin.Text(0, n), c.want) << c.bar;
    EXPECT_EQ(latin->count, n);
    EXPECT_EQ(latin->chars[n - 1].indexInRow, n - 1);
    // The 4 still ends its word.
    EXPECT_EQ(latin->chars[2].flags & kCharSpaceAfter, kCharSpaceAfter);
  }
}

// A word of digits and letters drawn like them, one of them a sure digit
// or the word beside it such a number, is a number, inside its brackets
// too (an area code, its closing bracket read turned or not); a word with
// another letter, one of one character or one beside no number stays; the
// first word after a phone label is read as beside a number. Words are
// "|"-separated.
TEST(LatinRereading, WordsOfDigitsAndDigitShapedLettersReadAsNumbers) {
  const struct {
    const char* words;
    const char* want;
    bool afterPhoneLabel = false;
  } cases[] = {{"iooo8o", "100080"}, {"Tel|0l0", "Tel010"}, {"io|0080", "100080"}, {"lo|io8x", "loio8x"},
               {"o|8", "o8"}, {"lo|Il", "loIl"}, {"(oio)|6543", "(010)6543"}, {"(ol0)", "(010)"},
               {"(oio)|Tel", "(oio)Tel"}, {"(o)|8", "(o)8"}, {"(oio|6543", "(oio6543"},
               {"(010(|6543", "(010)6543"}, {"(oxo(", "(oxo("},
               {"(oio)", "(010)", true}, {"oio|Tel", "010Tel", true}, {"Tel|oio", "Teloio", true}};
  for (const auto& c : cases) {
    std::vector<Ch> chars;
    int x = 10;
    for (const char* p = c.words; *p != 0; ++p) {
      if (*p == '|') continue;
      const bool last = p[1] == 0 || p[1] == '|';
      chars.push_back({std::string(1, *p), x, 10, 18, 'A', 2, -1, last ? kCharSpaceAfter : uint8_t{0}});
      x += 14;
    }
    Buffer latin(kLatinBufferRoom);
    latin.Row(chars, 5, 30);
    Card_ReadDigitWords(latin.get(), 0, latin->count, c.afterPhoneLabel);
    EXPECT_EQ(latin.Text(), c.want) << c.words << (c.afterPhoneLabel ? " after a phone label" : "");
  }
}

// A word of figures led by a mark lower than the figures and clear of their
// top reads it as a plus sign, one mark or a star or an 'r' and a hyphen
// (its two strokes); a mark as tall as the figures, a lone hyphen, or a word with a
// letter after the lead stays.
TEST(LatinRereading, LowMarkBeforeFiguresReadsAsPlus) {
  const struct {
    std::vector<Ch> lead;
    const char* tail;
    const char* want;
  } cases[] = {{{{"F", 10, 8, 13, 'D', 2, 14}}, "86", "+86"},
               {{{"*", 10, 5, 11, 'D', 2, 15}, {"-", 15, 4, 3, 'A', 2, 19}}, "86", "+86"},
               {{{"r", 10, 5, 13, 'D', 2, 14}, {"-", 15, 4, 3, 'A', 2, 19}}, "86", "+86"},
               {{{"F", 10, 8, 20, 'A', 2, 10}}, "86", "F86"},
               {{{"-", 10, 8, 3, 'A', 2, 18}}, "86", "-86"},
               {{{"F", 10, 8, 13, 'D', 2, 14}}, "8x", "F8x"}};
  for (const auto& c : cases) {
    std::vector<Ch> chars = c.lead;
    int x = 24;
    for (const char* p = c.tail; *p != 0; ++p, x += 14)
      chars.push_back({std::string(1, *p), x, 12, 20, 'A', 2, 10, p[1] == 0 ? kCharSpaceAfter : uint8_t{0}});
    chars.push_back({"2", x + 20, 12, 20, 'A', 2, 10, kCharSpaceAfter});
    Buffer latin(kLatinBufferRoom);
    latin.Row(chars, 5, 30);
    const int n = Card_ReadPlusSigns(latin.get(), 0, latin->count);
    EXPECT_EQ(latin.Text(0, n), std::string(c.want) + "2") << c.want;
    EXPECT_EQ(latin->count, n);
    EXPECT_EQ(latin->chars[n - 1].indexInRow, n - 1);
  }
}
