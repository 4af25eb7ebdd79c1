// Malformed dictionary images under AddressSanitizer: every count is checked
// before the record points into the image, a refused image finds nothing and
// is still released with the record.
#include <gtest/gtest.h>

#include "TrieTestSupport.h"

using namespace sylla32_test;

namespace {

// A well-formed mode 1 image: text, main trie {가}, second trie {나} and two
// keyword lists.
std::string ModeOneImage() {
  std::string s;
  const std::string text = Lines({Euc("가")});
  PutLe32(s, 1);
  PutLe32(s, static_cast<int32_t>(text.size()));
  s += text;
  s += TrieBlock({{0, 0}}, {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 0xFF}});
  s += TrieBlock({{291, 0}}, {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 0xFF}});
  PutLe32(s, 2);
  PutLe32(s, 2);
  PutLe32(s, 11);
  PutLe32(s, 12);
  PutLe32(s, 0);
  return s;
}

void ExpectRefused(const std::string& image, int mode, const char* what) {
  Record r = NewRecord();
  EXPECT_EQ(OpenBytes(r.get(), image, mode), -1) << what;
  EXPECT_EQ(r->stateCount, 0) << what;
  EXPECT_EQ(r->secondTrie, nullptr) << what;
  EXPECT_EQ(r->keywordLists, nullptr) << what;
  EXPECT_EQ(IsWord(r.get(), Euc("가")), -1) << what;
}

TEST(TrieImageAsanTest, WellFormedImagesParse) {
  Record r = NewRecord();
  ASSERT_EQ(OpenBytes(r.get(), ModeOneImage(), 1), 0);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), 1);
  ASSERT_NE(r->secondTrie, nullptr);
  EXPECT_EQ(IsWord(r->secondTrie, Euc("나")), 1);
  ASSERT_EQ(r->keywordListCount, 2);
  EXPECT_EQ(r->keywordLists[0].values[1], 12);
  EXPECT_EQ(r->keywordLists[1].values, nullptr);
  // Bytes after the last list are not the parser's concern.
  Record longer = NewRecord();
  EXPECT_EQ(OpenBytes(longer.get(), ModeOneImage() + "xyz", 1), 0);
  // Reopening the record drops what the earlier open held.
  EXPECT_EQ(OpenBytes(r.get(), TrieBlock({{291, 0}}, {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 0xFF}}), 0), 0);
  EXPECT_EQ(r->secondTrie, nullptr);
  EXPECT_EQ(IsWord(r.get(), Euc("나")), 1);
}

TEST(TrieImageAsanTest, EveryTruncationIsRefused) {
  const std::string mode1 = ModeOneImage();
  for (size_t n = 0; n < mode1.size(); ++n) ExpectRefused(mode1.substr(0, n), 1, "mode 1 truncated");
  const std::string mode0 = TrieBlock({{0, 0}}, {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 0xFF}});
  for (size_t n = 0; n < mode0.size(); ++n) ExpectRefused(mode0.substr(0, n), 0, "mode 0 truncated");
}

TEST(TrieImageAsanTest, CorruptCountsAreRefused) {
  const std::string good = ModeOneImage();
  const size_t textLength = 4;
  const size_t mainBlock = 8 + 4;
  const size_t secondBlock = mainBlock + 4704 + 12;
  const size_t keywordCount = secondBlock + 4704 + 12;
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
  } cases[] = {
      {"negative text length", textLength, -1},
      {"text past the end", textLength, 0x7FFFFFFF},
      {"negative cell count", mainBlock + 4700, -5},
      {"cells past the end", mainBlock + 4700, 0x20000000},
      {"second cells past the end", secondBlock + 4700, 1000000},
      {"negative keyword count", keywordCount, -1},
      {"keyword lists past the end", keywordCount, 0x40000000},
      {"list values past the end", keywordCount + 4, 3},
      {"negative list count", keywordCount + 4, -7},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    std::string v;
    PutLe32(v, c.value);
    bad.replace(c.offset, 4, v);
    ExpectRefused(bad, 1, c.what);
  }
  std::string mode0 = TrieBlock({}, {{1, 0xFFFF, 0xFF}});
  mode0.replace(4700, 4, "\xFF\xFF\xFF\x7F");
  ExpectRefused(mode0, 0, "mode 0 cell count");
}

TEST(TrieImageAsanTest, RefusedImageIsStillOwned) {
  // The record takes the image over whether or not it parses; deleting the
  // record frees it (the leak check would report it otherwise).
  Record r = NewRecord();
  char* image = static_cast<char*>(std::malloc(10));
  std::memset(image, 0xEE, 10);
  EXPECT_EQ(OpenTrieCreator(r.get(), image, 10, 1), -1);
  EXPECT_EQ(r->image, image);
  EXPECT_EQ(OpenTrieCreator(nullptr, static_cast<char*>(std::malloc(4)), 4, 0), -1);
}

}  // namespace
