#include "Training.h"

#include <gtest/gtest.h>

namespace {

// A word list is read as UTF-8 only when it is well-formed throughout; any
// malformed sequence makes the whole list ISO-8859-1, byte for byte.
TEST(PackLetters, ReadsAListAsUtf8OnlyWhenWellFormed) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<uint8_t> letters;
  };
  const Case cases[] = {
      {"UTF-8", "caf\xC3\xA9\n", {0xC9, 0xE9}},
      {"ISO-8859-1", "caf\xE9\nd\xE9j\xE0\n", {0xC0, 0xC9, 0xE0, 0xE9}},
      // ISO-8859-1 text whose bytes look like UTF-8 to a loose check.
      {"overlong form", "\xC0\xAF\n", {0xC0, 0xE0}},
      {"surrogate", "\xED\xA0\x80\n", {0xCD, 0xED}},
      {"above U+10FFFF", "\xF4\x90\x80\x80\n", {0xD4, 0xF4}},
      {"truncated at the end", "caf\xC3\xA9\nna\xC3", {0xC3, 0xE3}},
      {"lone continuation byte", "\xC3\xA9\n\x9F\n", {0xC3, 0xE3}},
  };
  for (const Case& c : cases) EXPECT_EQ(PackLetters(c.list), c.letters) << c.what;
}

}  // namespace
