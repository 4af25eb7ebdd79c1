/*
 * Checks conversions between UTF-16 and code pages at two levels: win::ToUtf16 and win::FromUtf16
 * on whole strings, and MultiByteToWideChar and WideCharToMultiByte on caller's buffers. A table
 * of samples is converted both ways without loss. The other tests cover substitution, the loss
 * flag, measured sizes, pages without a converter, and texts long enough to be converted in
 * pieces.
 */
#include "win/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RoundTrip {
  UINT codePage;
  std::u16string text;
  std::string bytes;  // the text in that code page
};

class CodePageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, ConvertsBothWaysWithoutLoss) {
  const RoundTrip& c = GetParam();
  // Starts as true so that a conversion that never sets the flag fails the check.
  bool lost = true;
  EXPECT_EQ(win::FromUtf16(c.text, c.codePage, &lost), c.bytes);
  EXPECT_FALSE(lost);
  EXPECT_EQ(win::ToUtf16(c.bytes, c.codePage), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, CodePageRoundTrip,
    ::testing::Values(
        RoundTrip{936, u"中文", "\xD6\xD0\xCE\xC4"},
        RoundTrip{950, u"中文", "\xA4\xA4\xA4\xE5"},
        RoundTrip{932, u"日本", "\x93\xFA\x96\x7B"},
        RoundTrip{949, u"한국", "\xC7\xD1\xB1\xB9"},
        RoundTrip{1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
        RoundTrip{CP_ACP, u"路径/中文", "\xE8\xB7\xAF\xE5\xBE\x84/\xE4\xB8\xAD\xE6\x96\x87"},
        RoundTrip{CP_UTF8, u"\U0001F600", "\xF0\x9F\x98\x80"},
        RoundTrip{28591, u"\u00FC", "\xFC"},
        RoundTrip{20127, u"plain", "plain"},
        RoundTrip{1200, u"A", std::string("A\0", 2)}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) {
      // Test names must be unique, so a page can stand in the table only once. CP_ACP is 0 and
      // becomes "cp0", apart from CP_UTF8's "cp65001".
      return "cp" + std::to_string(info.param.codePage);
    });

TEST(CodePage, ReportsCharactersTheTargetCannotHold) {
  BOOL used = FALSE;
  char buf[16] = {};
  const std::u16string text = u"a中b";
  const int n = WideCharToMultiByte(1252, 0, text.c_str(), static_cast<int>(text.size()), buf,
                                    sizeof buf, nullptr, &used);
  EXPECT_EQ(std::string(buf, n), "a?b");
  EXPECT_TRUE(used);

  // UTF-8 holds everything and never reports.
  used = TRUE;
  // Length -1 includes the terminator: 1 + 3 + 1 + 1 = 6 bytes, which fit the buffer. The flag was
  // set beforehand to show that the call clears it.
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buf, sizeof buf, nullptr, &used);
  EXPECT_FALSE(used);
}

TEST(CodePage, CustomDefaultCharacter) {
  char buf[8] = {};
  BOOL used = FALSE;
  const int n = WideCharToMultiByte(936, 0, u"\u0E01x", 2, buf, sizeof buf, "#", &used);  // Thai: not in GBK
  EXPECT_EQ(std::string(buf, n), "#x");
  EXPECT_TRUE(used);
}

TEST(CodePage, MalformedInputIsSubstitutedNotRefused) {
  // A lone lead byte of GBK, then a valid character.
  EXPECT_EQ(win::ToUtf16("\xD6 a", 936), u"? a");
  EXPECT_EQ(win::ToUtf16("ab\xFF", CP_UTF8), u"ab\uFFFD");
  EXPECT_EQ(win::ToUtf16("x\xD6", 936), u"x?");  // truncated at the end
  // A lone surrogate has no UTF-8 form, so the three bytes of U+FFFD take its place.
  EXPECT_EQ(win::FromUtf16(std::u16string(1, char16_t(0xD800)), CP_UTF8), "\xEF\xBF\xBD");
}

TEST(CodePage, MeasuresThenConvertsAndRefusesSmallBuffers) {
  const char* src = "\xD6\xD0\xCE\xC4";
  EXPECT_EQ(MultiByteToWideChar(936, 0, src, -1, nullptr, 0), 3);  // with terminator
  WCHAR out[3];
  EXPECT_EQ(MultiByteToWideChar(936, 0, src, -1, out, 3), 3);
  EXPECT_EQ(std::u16string(out, 2), u"中文");
  // Two places cannot hold two characters and the terminator, so the call returns 0 instead of a
  // shortened count.
  EXPECT_EQ(MultiByteToWideChar(936, 0, src, -1, out, 2), 0);
  // Two characters of two bytes each and the terminator make 5.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"中文", -1, nullptr, 0, nullptr, nullptr), 5);
}

TEST(CodePage, KnowsWhichPagesItCannotConvert) {
  EXPECT_TRUE(IsValidCodePage(936));
  EXPECT_TRUE(IsValidCodePage(CP_ACP));
  EXPECT_TRUE(IsValidCodePage(54936));
  EXPECT_FALSE(IsValidCodePage(52936));  // HZ: no converter here
  EXPECT_FALSE(IsValidCodePage(57002));
  EXPECT_EQ(MultiByteToWideChar(52936, 0, "a", 1, nullptr, 0), 0);
  // The convenience form falls back to the system code page.
  EXPECT_EQ(win::ToUtf16("\xE4\xB8\xAD", 52936), u"中");
}

TEST(CodePage, LossReportingFollowsThePage) {
  EXPECT_TRUE(win::CodePageReportsLoss(936));
  EXPECT_FALSE(win::CodePageReportsLoss(CP_UTF8));
  EXPECT_FALSE(win::CodePageReportsLoss(50220));
  EXPECT_FALSE(win::CodePageReportsLoss(57005));
}

TEST(CodePage, StatefulPagesRoundTrip) {
  const std::string jis = win::FromUtf16(u"a日本b", 50220);
  EXPECT_NE(jis.find("\x1B$B"), std::string::npos);  // shifts into JIS X 0208
  // The last four bytes are the three-byte escape sequence back to ASCII and the letter itself.
  EXPECT_EQ(jis.substr(jis.size() - 4), "\x1B(Bb");  // and back before 'b'
  EXPECT_EQ(win::ToUtf16(jis, 50220), u"a日本b");
}

// Texts longer than the conversion buffer go through it in pieces, a
// stateful page keeping its shift state from piece to piece.
TEST(CodePage, LongTextsConvertWhole) {
  std::u16string text;
  // Each seventh step, from 0 on, adds "a" and U+FFFF, which neither page can hold; the others add
  // two Chinese characters. That makes 300000 units, with frequent shifts for the stateful page.
  for (int i = 0; i < 150000; ++i) text += i % 7 ? u"中文" : u"a\uFFFF";
  for (UINT cp : {936u, 50220u}) {
    bool lost = false;
    const std::string bytes = win::FromUtf16(text, cp, &lost);
    std::u16string expected = text;
    for (char16_t& c : expected)
      if (c == u'\uFFFF') c = u'?';
    EXPECT_EQ(win::ToUtf16(bytes, cp), expected) << cp;
  }
}

}  // namespace
