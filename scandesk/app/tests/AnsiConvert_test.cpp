/*
 * Holds CStringToAnsi to its contract: false means the text was written as UTF-8 with its NUL,
 * true means it did not fit the given size.
 */
#include "app/AnsiConvert.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win/strings.h"

namespace {

TEST(CStringToAnsi, ExactFitSucceedsOneByteLessLeavesTheBufferUntouched) {
  const std::u16string text = u"页面/中文.jpg";  // 4 CJK chars × 3 bytes + 5 ASCII = 17, + NUL
  const std::string utf8 = win::Utf16ToUtf8(text);
  ASSERT_EQ(utf8.size(), 17u);

  char exact[18];
  std::memset(exact, 'x', sizeof exact);
  EXPECT_FALSE(CStringToAnsi(text, exact, 18));
  EXPECT_STREQ(exact, utf8.c_str());

  char small[260] = {};
  // 17 bytes would hold the text but not its NUL, so nothing is written.
  EXPECT_TRUE(CStringToAnsi(text, small, 17));
  EXPECT_EQ(small[0], 0);  // a caller's zeroed buffer stays empty
}

TEST(CStringToAnsi, ChineseRoundTripAndEmptyText) {
  const std::u16string text = u"书籍\\第一章";
  char buf[260] = {};
  ASSERT_FALSE(CStringToAnsi(text, buf, sizeof buf));
  EXPECT_EQ(win::Utf8ToUtf16(buf), text);

  char one[1] = {'x'};
  EXPECT_FALSE(CStringToAnsi(u"", one, 1));
  EXPECT_EQ(one[0], 0);
  // Even an empty text needs one byte for the NUL.
  EXPECT_TRUE(CStringToAnsi(u"", one, 0));
}

}  // namespace
