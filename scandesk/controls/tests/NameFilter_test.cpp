/*
 * Checks which UTF-16 units a typed name may not contain, and how input is cut so that the text,
 * less any selection it replaces, stays within twenty units.
 */
#include "controls/core/NameFilter.h"

#include <gtest/gtest.h>

namespace controls {
namespace {

TEST(NameFilter, RefusesExactlyTheThirtyTwoCharacters) {
  int refused = 0;
  // The counter is wider than char16_t because a 16-bit one would wrap at 0xFFFF and never end the
  // loop.
  for (char32_t c = 0; c < 0x10000; ++c)
    if (IsRefusedNameChar(static_cast<char16_t>(c))) ++refused;
  EXPECT_EQ(refused, 32);
  for (char16_t c : std::u16string(u"/\\:*?\"<>|~!@#$%^&;,{}'\uFF1F\u2026\u3001\u3002\uFF1A"))
    EXPECT_TRUE(IsRefusedNameChar(c)) << static_cast<int>(c);
  for (char16_t c : std::u16string(u"aZ09_-.()[]+=\u4E2D\u00E9 v"))
    EXPECT_FALSE(IsRefusedNameChar(c)) << static_cast<int>(c);
}

TEST(NameFilter, DropsRefusedAndCapsAtTwenty) {
  EXPECT_EQ(AcceptedNameInput(u"a/b", 0, 0), u"ab");
  EXPECT_EQ(AcceptedNameInput(u"x", 19, 0), u"x");
  EXPECT_EQ(AcceptedNameInput(u"x", 20, 0), u"");
  EXPECT_EQ(AcceptedNameInput(u"x", 20, 1), u"x");  // replaces a selection
  EXPECT_EQ(AcceptedNameInput(u"abcdef", 17, 0), u"abc");
  EXPECT_EQ(AcceptedNameInput(u"x", 25, 0), u"");   // an over-long text only shrinks
}

TEST(NameFilter, KeepsSurrogatePairsWhole) {
  const std::u16string emoji = u"a\U0001F600";
  // The emoji takes two units, so with 18 used only "a" fits: half a pair is never kept. With 17
  // used, all three units fit exactly.
  EXPECT_EQ(AcceptedNameInput(emoji, 18, 0), u"a");
  EXPECT_EQ(AcceptedNameInput(emoji, 17, 0), emoji);
}

}  // namespace
}  // namespace controls
