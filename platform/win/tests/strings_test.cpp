#include "win/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, Utf8AndUtf16RoundTrip) {
  const std::u16string text = u"A中\U0001F600é";
  EXPECT_EQ(win::Utf8ToUtf16(win::Utf16ToUtf8(text)), text);
  EXPECT_EQ(win::WideToUtf16(win::Utf16ToWide(text)), text);
  EXPECT_EQ(win::Utf8ToWide("中"), L"中");
}

TEST(Strings, MalformedUtf8BecomesReplacement) {
  // Overlong '/', a surrogate, a truncated sequence.
  EXPECT_EQ(win::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(win::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(win::Utf8ToUtf16("a\xE4\xB8"), u"a\uFFFD\uFFFD");
}

TEST(Strings, CodePointsOneAtATime) {
  const std::string text = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
  const std::u32string points = U"A\u00E9\u4E2D\U0001F600";
  EXPECT_EQ(win::Utf8ToUtf32(text), points);
  EXPECT_EQ(win::Utf32ToUtf8(points), text);
  std::string out;
  for (char32_t c : points) win::AppendUtf8(out, c);
  EXPECT_EQ(out, text);
  // A bad byte moves one on; what cannot be written becomes U+FFFD.
  size_t i = 0;
  EXPECT_EQ(win::DecodeUtf8("\xE4\xB8x", i), U'\uFFFD');
  EXPECT_EQ(i, 1u);
  EXPECT_EQ(win::Utf32ToUtf8(U"\x110000"), "\xEF\xBF\xBD");
  EXPECT_EQ(win::Utf32ToUtf8(std::u32string(1, char32_t{0xDC00})), "\xEF\xBF\xBD");
}

// The strict reading refuses each kind of bad sequence where the lenient one
// gives U+FFFD, and reads nothing past the end of the view it is given.
TEST(Strings, StrictReadingRefusesBadSequences) {
  struct Case {
    const char* what;
    std::string text;
    size_t good;  // well-formed code points before the bad sequence
  };
  const Case bad[] = {
      {"truncated at the end", "a\xE4\xB8", 1},
      {"truncated four-byte", "\xF0\x9F\x98", 0},
      {"overlong two-byte", "\xC0\xAF", 0},
      {"overlong three-byte", "\xE0\x80\xAF", 0},
      {"overlong four-byte", "\xF0\x80\x80\xAF", 0},
      {"lone continuation byte", "\xE4\xB8\xAD\x80", 1},
      {"surrogate", "\xED\xA0\x80", 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"lead byte F8", "\xF8\x88\x80\x80\x80", 0},
      {"lead without continuation", "\xC3x", 0},
  };
  for (const Case& c : bad) {
    EXPECT_FALSE(win::IsValidUtf8(c.text)) << c.what;
    EXPECT_FALSE(win::SoleCodePoint(c.text)) << c.what;
    size_t i = 0;
    for (size_t k = 0; k < c.good; ++k) ASSERT_TRUE(win::DecodeUtf8Strict(c.text, i)) << c.what;
    const size_t at = i;
    EXPECT_FALSE(win::DecodeUtf8Strict(c.text, i)) << c.what;
    EXPECT_EQ(i, at + 1) << c.what;
  }
  // A sequence cut by the view's end is refused though the bytes go on.
  const std::string whole = "\xE4\xB8\xAD";
  EXPECT_FALSE(win::IsValidUtf8(std::string_view(whole).substr(0, 2)));
  size_t end = 0;
  EXPECT_FALSE(win::DecodeUtf8Strict(std::string_view(whole).substr(0, 0), end));
  EXPECT_EQ(end, 0u);

  // A U+FFFD the text holds is a character like any other.
  EXPECT_TRUE(win::IsValidUtf8("a\xEF\xBF\xBD\xF4\x8F\xBF\xBF"));
  EXPECT_EQ(win::SoleCodePoint("\xEF\xBF\xBD"), U'\uFFFD');
  EXPECT_EQ(win::SoleCodePoint("\xE4\xB8\xAD"), U'\u4E2D');
  EXPECT_FALSE(win::SoleCodePoint(""));
  EXPECT_FALSE(win::SoleCodePoint("ab"));
  EXPECT_TRUE(win::IsValidUtf8(""));
}

// Long ASCII runs go many characters at a time: a character after a run
// of any length converts as it does alone.
TEST(Strings, LongRunsConvertAsTheirPieces) {
  const char* const ends[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xFF", "\xC0\xAF", "\xEF\xBF\xBD"};
  for (size_t run = 0; run <= 40; ++run)
    for (const char* end : ends) {
      const std::string ascii(run, 'a');
      const std::string utf8 = ascii + end + ascii;
      const std::u16string expected = win::Utf8ToUtf16(ascii) + win::Utf8ToUtf16(end) + win::Utf8ToUtf16(ascii);
      std::u16string appended = u"x";
      const bool replaced = win::AppendUtf8AsUtf16(utf8, appended);
      EXPECT_EQ(appended, u"x" + expected) << run << " " << end;
      EXPECT_EQ(replaced, expected.find(u'\uFFFD') != std::u16string::npos) << run << " " << end;
      EXPECT_EQ(win::Utf8ToUtf16(win::Utf16ToUtf8(expected)), expected);
      EXPECT_EQ(win::Utf16ToUtf8(expected),
                win::Utf16ToUtf8(std::u16string(run, u'a')) + win::Utf16ToUtf8(win::Utf8ToUtf16(end)) +
                    win::Utf16ToUtf8(std::u16string(run, u'a')));
    }
  // A lone surrogate after a long run.
  EXPECT_EQ(win::Utf16ToUtf8(std::u16string(20, u'b') + u'\xD800'), std::string(20, 'b') + "\xEF\xBF\xBD");
}

TEST(Strings, ParseIntReadsLeadingNumber) {
  EXPECT_EQ(win::ParseInt(u"200"), 200);
  EXPECT_EQ(win::ParseInt(u"  -7x"), -7);
  EXPECT_EQ(win::ParseInt(u""), 0);
  EXPECT_EQ(win::ParseInt(u"abc"), 0);
  EXPECT_EQ(win::ParseInt(u"99999999999"), 2147483647);
}

TEST(Strings, FormatTakesEveryStringTypeForPercentS) {
  const std::u16string u16 = u"页";
  const std::string u8 = "\xE4\xB8\xAD";
  EXPECT_EQ(win::Format(L"[%s|%s|%s|%d]", u16, u8, L"w", 5), L"[页|中|w|5]");
  EXPECT_EQ(win::Format(L"%-4s|%c|%%", std::u16string(u"ab"), L'x'), L"ab  |x|%");
  EXPECT_EQ(win::Format(L"no arguments %%d"), L"no arguments %d");
}

TEST(Strings, FormatGrowsForLongTexts) {
  const std::string big(5000, 'z');
  EXPECT_EQ(win::Format(L"%s", big).size(), 5000u);
}

}  // namespace
