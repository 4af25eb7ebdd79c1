// The Dedodezar.db made at build time from hunspell-ko: every selected word
// is found, and neither the words left out nor the prefixes of the selected
// words that are not words themselves.
#include <gtest/gtest.h>

#include <unordered_set>

#include "testsupport/TempDir.h"
#include "TrieTestSupport.h"

using namespace sylla32_test;

namespace {

std::vector<std::string> SelectedWords() {
  const std::string text = testsupport::ReadFile(TRIEDICT_WORDS);
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) break;
    words.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return words;
}

class DedodezarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words_ = SelectedWords();
    ASSERT_GT(words_.size(), 35000u);
    ASSERT_EQ(OpenTrieCreator(dict_.get(), TRIEDICT_DB, 0), 0);
  }
  std::vector<std::string> words_;
  Record dict_ = NewRecord();
};

TEST_F(DedodezarTest, EverySelectedWordIsFound) {
  int missing = 0;
  for (const auto& w : words_) missing += IsWord(dict_.get(), w) != 1;
  EXPECT_EQ(missing, 0);
  EXPECT_LT(dict_->stateCount, 65536);
}

TEST_F(DedodezarTest, UnlistedPrefixesAreNotWords) {
  const std::unordered_set<std::string> listed(words_.begin(), words_.end());
  int checked = 0;
  int found = 0;
  for (const auto& w : words_) {
    for (size_t n = 2; n < w.size(); n += 2) {
      const std::string prefix = w.substr(0, n);
      if (listed.count(prefix) != 0) continue;
      ++checked;
      found += IsWord(dict_.get(), prefix) != -1;
    }
  }
  EXPECT_GT(checked, 10000);
  EXPECT_EQ(found, 0);
}

TEST_F(DedodezarTest, WordsLeftOutAreNotFound) {
  const std::unordered_set<std::string> listed(words_.begin(), words_.end());
  // Conjugated forms and plain verbs are left out; noun + 하다 stays.
  EXPECT_EQ(IsWord(dict_.get(), Euc("가감")), 1);
  EXPECT_EQ(IsWord(dict_.get(), Euc("가감하다")), 1);
  for (const char* w : {"가감하여", "가감한", "가감할", "감쪽같다", "감쪽같은", "사랑해", "가"})
    EXPECT_EQ(IsWord(dict_.get(), Euc(w)), -1) << w;
  // Syllable pairs that are no word.
  int checked = 0;
  int found = 0;
  for (int a = 0; a < 2350; a += 7) {
    for (int b = 3; b < 2350; b += 131) {
      std::string w;
      for (int letter : {a, b}) {
        w += static_cast<char>(0xB0 + letter / 94);
        w += static_cast<char>(0xA1 + letter % 94);
      }
      if (listed.count(w) != 0) continue;
      ++checked;
      found += IsWord(dict_.get(), w) != -1;
    }
  }
  EXPECT_GT(checked, 5000);
  EXPECT_EQ(found, 0);
}

}  // namespace
