// Input conversion, the turned output image and the record texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "card/ImageConvert.h"

namespace {

// Pixels are stored blue, green, red. The greys of the three pure colours add up to that of white:
// 28 + 150 + 77 = 255, so full white neither darkens nor overflows a byte.
TEST(ConvertInput, ColourWeightsAndPaddedRows) {
  struct Case {
    uint8_t b, g, r;
    int grey;
  };
  for (const Case& c : {Case{255, 0, 0, 28}, Case{0, 0, 255, 77}, Case{0, 255, 0, 150},
                        Case{255, 255, 255, 255}}) {
    uint8_t px[3] = {c.b, c.g, c.r};
    uint8_t* grey = nullptr;
    int16_t w = 0, h = 0;
    ASSERT_EQ(Card_ConvertInput(px, 1, 1, 2, &grey, &w, &h), 0);
    EXPECT_EQ(grey[0], c.grey);
    // Format 2 hands back a new buffer that the caller releases with free, unlike format 1 at the
    // end of this test.
    std::free(grey);
  }
  // Format 3, width 5: rows of 8 bytes, bottom row first.
  std::vector<uint8_t> padded(8 * 2, 0xEE);
  // Five pixels are padded to the next multiple of four, 8 bytes. Columns 5 to 7 keep 0xEE, which
  // would show up in the result if padding were copied.
  for (int x = 0; x < 5; ++x) {
    padded[x] = static_cast<uint8_t>(10 + x);      // bottom row
    padded[8 + x] = static_cast<uint8_t>(20 + x);  // top row
  }
  uint8_t* grey = nullptr;
  int16_t w = 0, h = 0;
  ASSERT_EQ(Card_ConvertInput(padded.data(), 5, 2, 3, &grey, &w, &h), 0);
  // The result is packed to 5 bytes a row and flipped: the row stored second (20 to 24) comes out
  // first.
  EXPECT_EQ(std::vector<uint8_t>(grey, grey + 10),
            (std::vector<uint8_t>{20, 21, 22, 23, 24, 10, 11, 12, 13, 14}));
  std::free(grey);
  // Format 1 shares the caller's buffer.
  ASSERT_EQ(Card_ConvertInput(padded.data(), 5, 2, 1, &grey, &w, &h), 0);
  // The pointer still belongs to the vector, so it must not be freed here.
  EXPECT_EQ(grey, padded.data());
}

TEST(ConvertInput, RefusesBeforeTouchingTheImage) {
  // Starts as a non-null value so that the null check below proves the refused call cleared it.
  uint8_t* grey = reinterpret_cast<uint8_t*>(1);
  int16_t w = 0, h = 0;
  uint8_t px[4] = {};
  EXPECT_EQ(Card_ConvertInput(nullptr, 10, 10, 2, &grey, &w, &h), kCardBadArgument);
  EXPECT_EQ(grey, nullptr);
  EXPECT_EQ(Card_ConvertInput(px, 0, 10, 2, &grey, &w, &h), kCardBadArgument);
  EXPECT_EQ(Card_ConvertInput(px, 10, -3, 4, &grey, &w, &h), kCardBadArgument);
  // The size is valid here, so the format alone decides, and it has its own error code.
  EXPECT_EQ(Card_ConvertInput(px, 1, 1, 5, &grey, &w, &h), kCardUnsupported);
}

TEST(OutputImage, SmallAnglesQuarterTurnsAndRows) {
  std::vector<uint8_t> grey(300 * 200);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 7);
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  ASSERT_EQ(Card_MakeOutputImage(grey.data(), 300, 200, 1, 500, &out, &w, &h), 0);
  // A small angle turns nothing and returns the input pointer itself, so this result is not
  // released.
  EXPECT_EQ(out, grey.data());
  // Format 3 at angle 0 gives a new, unpadded, top-first copy.
  std::vector<uint8_t> padded(300 * 200, 0);
  // A width of 300 is already a multiple of four, so rows have no padding. Rows are stored bottom
  // first, which puts the top row last, at offset 199 * 300 = 59700.
  padded[199 * 300] = 42;  // first pixel of the top row
  ASSERT_EQ(Card_MakeOutputImage(padded.data(), 300, 200, 3, 0, &out, &w, &h), 0);
  ASSERT_NE(out, padded.data());
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(out[0], 42);
  EXPECT_TRUE(Card_ReleaseOutputImage(out));
  // Orientation 1 with no skew turns 300 x 200 into 200 x 300.
  ASSERT_EQ(Card_MakeOutputImage(grey.data(), 300, 200, 1, -102943, &out, &w, &h), 0);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 300);
  EXPECT_TRUE(Card_ReleaseOutputImage(out));
  std::vector<uint8_t> colour(30 * 20 * 3, 9);
  // About twice the size of the quarter turn above, so width and height keep their places.
  ASSERT_EQ(Card_MakeOutputImage(colour.data(), 30, 20, 2, 205887, &out, &w, &h), 0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);
  // The third channel of the pixel in row 10, column 15. Rows are 30 * 3 = 90 bytes with no
  // padding, and the middle of the image stays clear of any border effect.
  EXPECT_EQ(out[(10 * 30 + 15) * 3 + 2], 9);
  EXPECT_TRUE(Card_ReleaseOutputImage(out));
  EXPECT_EQ(Card_MakeOutputImage(nullptr, 30, 20, 2, 0, &out, &w, &h), kCardBadArgument);
  // An unknown format is no error here: the call returns 0 and reports the missing image through a
  // null pointer, whereas Card_ConvertInput returns kCardUnsupported.
  EXPECT_EQ(Card_MakeOutputImage(colour.data(), 30, 20, 9, 0, &out, &w, &h), 0);
  EXPECT_EQ(out, nullptr);
}

// The field starts zeroed, so bytes after a short input act as terminator. Longer input is clipped
// to the field.
CardField WithText(const std::vector<uint8_t>& bytes) {
  CardField f{};
  std::memcpy(f.text, bytes.data(), std::min(bytes.size(), sizeof f.text));
  return f;
}

std::u16string Text(const CardField& f) { return reinterpret_cast<const char16_t*>(f.text); }

TEST(FieldsToUtf16, CodePage936PerCharacter) {
  struct Case {
    std::vector<uint8_t> gbk;
    std::u16string utf16;
  };
  const Case cases[] = {
      {{'T', 'e', 'l', 0}, u"Tel"},
      {{0xB4, 0xAB, 0xD5, 0xE6, 0}, u"\u4F20\u771F"},  // 传真
      {{0x80, 'x', 0}, u"\u20ACx"},
      {{0xFF, 0xA1, 'a', 0}, u"\uFFFEa"},
      {{0xA2, 0xA0, 'b', 0}, u"\uFFFEb"},  // a pair without a character
      {{'a', 0xB4, 0}, u"a"},             // a lead byte before the terminator ends it
  };
  for (const Case& c : cases) {
    CardField f = WithText(c.gbk);
    // Converts in place: the same bytes hold code page 936 before the call and UTF-16 after it. In
    // the 0xFF case the bad lead byte takes 0xA1 with it, giving one U+FFFE before the 'a'.
    Card_FieldsToUtf16(&f, 1);
    EXPECT_EQ(Text(f), c.utf16);
  }
}

TEST(FieldsToUtf16, StaysInsideTheField) {
  // 300 single-byte characters without a terminator in the 512 bytes.
  CardField f{};
  std::memset(f.text, 'x', sizeof f.text);
  std::memset(f.classes, 'Q', sizeof f.classes);
  Card_FieldsToUtf16(&f, 1);
  // The 512 bytes hold 256 UTF-16 units, and one is kept for the terminator, which leaves 255
  // characters even though more input was there.
  EXPECT_EQ(Text(f), std::u16string(255, u'x'));
  EXPECT_EQ(f.classes[0], 'Q');
  // 255 double-byte characters fill the field exactly.
  CardField g{};
  // Uses 510 bytes and leaves the last two zero. Each pair becomes one unit of the same size, so
  // nothing is cut.
  for (int i = 0; i < 255; ++i) {
    g.text[2 * i] = 0xB4;
    g.text[2 * i + 1] = 0xAB;
  }
  Card_FieldsToUtf16(&g, 1);
  EXPECT_EQ(Text(g), std::u16string(255, u'\u4F20'));
}

}  // namespace
