// The builder writes the dictionary file byte for byte: columns by first
// occurrence, the root at cell 0 with base 1, nodes placed by transition
// count, word ends marked on the transition that reaches them.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/BadFiles.h"
#include "testsupport/TempDir.h"
#include "TrieTestSupport.h"

using namespace sylla32_test;

namespace {

class TrieBuilderTest : public ::testing::Test {
 protected:
  // Builds `words` (word-list text) into a mode 0 file; returns its bytes.
  std::string Build(const std::string& words, Record* keep = nullptr) {
    const std::string list = dir_ / "words.txt";
    const std::string db = dir_ / "out.db";
    testsupport::WriteFile(list, words);
    Record d = NewRecord();
    EXPECT_EQ(OpenStore(d.get(), list.c_str()), 0);
    EXPECT_EQ(CreateStates(d.get()), 0);
    EXPECT_EQ(CreateDict(d.get(), db.c_str()), 1);
    if (keep != nullptr) *keep = std::move(d);
    return testsupport::ReadFile(db);
  }

  Record Open(const std::string& bytes, int mode = 0) {
    Record r = NewRecord();
    EXPECT_EQ(OpenBytes(r.get(), bytes, mode), 0);
    return r;
  }

  testsupport::TempDir dir_;
};

TEST_F(TrieBuilderTest, SingleWordGivesTwoCells) {
  Record builder;
  const std::string file = Build(Lines({Euc("가")}), &builder);
  EXPECT_EQ(file, TrieBlock({{0, 0}}, {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 0xFF}}));
  EXPECT_EQ(file.size(), 4716u);
  EXPECT_EQ(builder->stateCount, 2);
  EXPECT_EQ(builder->wordCount, 1);
  EXPECT_EQ(IsWord(Open(file).get(), Euc("가")), 1);
}

constexpr int kGa = 0;   // 가
constexpr int kNa = 291; // 나
constexpr int kDa = 432; // 다

TEST_F(TrieBuilderTest, ColumnsFollowFirstOccurrence) {
  // 나 is met first (column 0). The root's list is sorted by column; 가's
  // node, queued after the root, finds cells 1 and 2 taken and gets base 3.
  const std::string file = Build(Lines({Euc("나"), Euc("가나")}));
  EXPECT_EQ(file, TrieBlock({{kNa, 0}, {kGa, 1}},
                            {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 0xFF}, {3, 0, 0xFF}, {0xFFFF, 2, 0xFF}}));
  Record r = Open(file);
  EXPECT_EQ(IsWord(r.get(), Euc("나")), 1);
  EXPECT_EQ(IsWord(r.get(), Euc("가나")), 1);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), -1);
}

TEST_F(TrieBuilderTest, LaterNodeOfEqualCountIsPlacedFirst) {
  // 가 and 나 each lead to one transition; 나 was queued later and goes
  // first, taking base 2 before 가's node gets base 3.
  const std::string file = Build(Lines({Euc("가나"), Euc("나나")}));
  EXPECT_EQ(file, TrieBlock({{kGa, 0}, {kNa, 1}},
                            {{1, 0xFFFF, 0xFF}, {3, 0, 0xFF}, {2, 0, 0xFF}, {0xFFFF, 2, 0xFF}, {0xFFFF, 1, 0xFF}}));
}

TEST_F(TrieBuilderTest, PrefixAfterItsLongerWordGetsFlagOne) {
  const std::string file = Build(Lines({Euc("가나"), Euc("가")}));
  EXPECT_EQ(file, TrieBlock({{kGa, 0}, {kNa, 1}},
                            {{1, 0xFFFF, 0xFF}, {1, 0, 1}, {0xFFFF, 1, 0xFF}}));
  Record r = Open(file);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), 1);
  EXPECT_EQ(IsWord(r.get(), Euc("가나")), 1);
}

TEST_F(TrieBuilderTest, LineEndingInHanjaMarksNoWordEnd) {
  // 가나 followed by a hanja leaves the path 가-나 unmarked: once 가나다
  // gives it children, 가나 is a prefix only. Without the hanja it is a word.
  const std::string hanja = "\xCA\xA1";
  Record withHanja = Open(Build(Lines({Euc("가나") + hanja, Euc("가나다")})));
  EXPECT_EQ(IsWord(withHanja.get(), Euc("가나")), -1);
  EXPECT_EQ(IsWord(withHanja.get(), Euc("가나다")), 1);
  Record plain = Open(Build(Lines({Euc("가나"), Euc("가나다")})));
  EXPECT_EQ(IsWord(plain.get(), Euc("가나")), 1);
}

TEST_F(TrieBuilderTest, EmptyLineEndsTheList) {
  Record builder;
  const std::string file = Build(Lines({Euc("가"), "", Euc("나")}), &builder);
  EXPECT_EQ(builder->wordCount, 1);
  Record r = Open(file);
  EXPECT_EQ(r->letterColumns[kNa], 0xFFFF);
  EXPECT_EQ(IsWord(r.get(), Euc("나")), -1);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), 1);
}

TEST_F(TrieBuilderTest, LastLineWithoutCrLfIsRead) {
  Record r = Open(Build(Lines({Euc("가")}) + Euc("나다")));
  EXPECT_EQ(IsWord(r.get(), Euc("나다")), 1);
}

TEST_F(TrieBuilderTest, ListWithoutWordsWritesTheRootAlone) {
  const std::string empty = Build("");
  EXPECT_EQ(empty, TrieBlock({}, {{1, 0xFFFF, 0xFF}}));
  // Lines whose letters are all skipped add no transition either.
  const std::string symbols = Build(Lines({"\xA1\xA1\xCA\xA1"}));
  EXPECT_EQ(symbols, empty);
  Record r = Open(empty);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), -1);
  EXPECT_EQ(IsWord(r.get(), ""), -1);
}

TEST_F(TrieBuilderTest, LineTooLongForTheBufferIsSkippedWhole) {
  // 255 bytes fit the 256-byte line buffer; 256 do not and must not become
  // a cut word.
  const std::string fits(255, 'a');
  const std::string tooLong = std::string(200, 'b') + std::string(56, 'c');
  Record builder;
  Record r = Open(Build(Lines({Euc("가"), tooLong, fits, Euc("나")}), &builder));
  EXPECT_EQ(builder->wordCount, 3);
  EXPECT_EQ(IsWord(r.get(), fits), 1);
  EXPECT_EQ(IsWord(r.get(), tooLong), -1);
  EXPECT_EQ(IsWord(r.get(), std::string(200, 'b')), -1);
  EXPECT_EQ(r->letterColumns['b'], 0xFFFF);
  EXPECT_EQ(IsWord(r.get(), Euc("나")), 1);
}

TEST_F(TrieBuilderTest, MoreThan65536NodesFails) {
  // 517 lines of 127 letters on separate paths need 65,660 nodes.
  std::string words;
  for (int line = 0; line < 517; ++line) {
    std::string w;
    for (int i = 0; i < 127; ++i) {
      const int letter = (line + i) % 2350;
      w += static_cast<char>(0xB0 + letter / 94);
      w += static_cast<char>(0xA1 + letter % 94);
    }
    words += w + "\r\n";
  }
  testsupport::WriteFile(dir_ / "many.txt", words);
  Record d = NewRecord();
  ASSERT_EQ(OpenStore(d.get(), (dir_ / "many.txt").c_str()), 0);
  EXPECT_EQ(CreateStates(d.get()), -1);
  EXPECT_EQ(d->stateCount, 65536);
}

TEST_F(TrieBuilderTest, FailuresAreReportedAndLeaveNothing) {
  Record d = NewRecord();
  EXPECT_EQ(OpenStore(d.get(), (dir_ / "missing.txt").c_str()), -1);
  EXPECT_EQ(d->text, nullptr);
  testsupport::WriteFile(dir_ / "empty.txt", "");
  EXPECT_EQ(OpenStore(d.get(), (dir_ / "empty.txt").c_str()), 0);
  // No states built yet: nothing to write.
  EXPECT_EQ(CreateDict(d.get(), (dir_ / "a.db").c_str()), 0);
  EXPECT_EQ(CreateStates(d.get()), 0);
  EXPECT_EQ(d->stateCount, 1);
  const std::string target = dir_ / "no-such-folder/out.db";
  EXPECT_EQ(CreateDict(d.get(), target.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(CreateDict(nullptr, target.c_str()), 0);
}

TEST_F(TrieBuilderTest, WordListThatIsNoRegularFileIsRefused) {
  testsupport::WriteFile(dir_ / "words.txt", Lines({Euc("가")}));
  for (testsupport::BadFile kind : testsupport::BadFileKinds()) {
    testsupport::BadFileInPlace bad(dir_ / "words.txt", kind);
    Record d = NewRecord();
    EXPECT_EQ(OpenStore(d.get(), (dir_ / "words.txt").c_str()), kind == testsupport::BadFile::kEmpty ? 0 : -1)
        << testsupport::BadFileName(kind);
    EXPECT_EQ(d->text, nullptr);
  }
}

TEST_F(TrieBuilderTest, CreateDictReplacesTheTargetWhole) {
  const std::string db = dir_ / "out.db";
  Build(Lines({Euc("가나다라"), Euc("마")}));
  const std::string small = Build(Lines({Euc("가")}));
  EXPECT_EQ(testsupport::ReadFile(db), small);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // words.txt and out.db, no temporary left
}

// Mode 1: the word list text, the main trie, a second trie and keyword lists.
TEST_F(TrieBuilderTest, ModeOneRoundTrips) {
  const std::string secondDb = dir_ / "second.db";
  {
    testsupport::WriteFile(dir_ / "second.txt", Lines({Euc("다라")}));
    Record s = NewRecord();
    ASSERT_EQ(OpenStore(s.get(), (dir_ / "second.txt").c_str()), 0);
    ASSERT_EQ(CreateStates(s.get()), 0);
    ASSERT_EQ(CreateDict(s.get(), secondDb.c_str()), 1);
  }
  const std::string words = Lines({Euc("가"), Euc("나다"), Euc("가나")});
  testsupport::WriteFile(dir_ / "main.txt", words);
  const std::string db = dir_ / "main.db";
  Record d = NewRecord();
  ASSERT_EQ(OpenStore(d.get(), (dir_ / "main.txt").c_str()), 0);
  d->secondTrie = NewRecord().release();
  ASSERT_EQ(OpenTrieCreator(d->secondTrie, secondDb.c_str(), 0), 0);
  ASSERT_EQ(CreateStates(d.get()), 0);
  ASSERT_NE(d->keywordLists, nullptr);
  auto* values = static_cast<int32_t*>(std::malloc(3 * sizeof(int32_t)));
  values[0] = 7;
  values[1] = -8;
  values[2] = 9;
  d->keywordLists[0] = {values, 3};
  d->keywordListCount = 2;
  ASSERT_EQ(CreateDict(d.get(), db.c_str()), 1);
  // Line offsets are noted for the nodes that end words: 나다 (node 3) at
  // byte 4, 가나 (node 4) at byte 10.
  EXPECT_EQ(d->nodeWordOffsets[3], 4);
  EXPECT_EQ(d->nodeWordOffsets[4], 10);

  const std::string file = testsupport::ReadFile(db);
  const std::string second = testsupport::ReadFile(secondDb);
  std::string keywords;
  PutLe32(keywords, 2);
  for (int32_t v : {3, 7, -8, 9, 0}) PutLe32(keywords, v);
  ASSERT_GT(file.size(), second.size() + keywords.size());
  EXPECT_EQ(file.substr(file.size() - keywords.size()), keywords);
  EXPECT_EQ(file.substr(file.size() - keywords.size() - second.size(), second.size()), second);

  Record r = NewRecord();
  ASSERT_EQ(OpenTrieCreator(r.get(), db.c_str(), 1), 0);
  EXPECT_EQ(r->wordCount, 3);
  EXPECT_EQ(std::string(r->text, static_cast<size_t>(r->textLength)), words);
  EXPECT_EQ(IsWord(r.get(), Euc("나다")), 1);
  EXPECT_EQ(IsWord(r.get(), Euc("다라")), -1);
  ASSERT_NE(r->secondTrie, nullptr);
  EXPECT_EQ(IsWord(r->secondTrie, Euc("다라")), 1);
  ASSERT_EQ(r->keywordListCount, 2);
  EXPECT_EQ(r->keywordLists[0].count, 3);
  EXPECT_EQ(r->keywordLists[0].values[1], -8);
  EXPECT_EQ(r->keywordLists[1].count, 0);
  EXPECT_EQ(r->keywordLists[1].values, nullptr);
  EXPECT_STREQ(r->dictPath, db.c_str());

  // The two-path open swaps in another second trie.
  Record swapped = NewRecord();
  ASSERT_EQ(OpenTrieCreator(swapped.get(), db.c_str(), secondDb.c_str()), 0);
  EXPECT_EQ(IsWord(swapped->secondTrie, Euc("다라")), 1);
  EXPECT_EQ(OpenTrieCreator(swapped.get(), db.c_str(), (dir_ / "missing.db").c_str()), -1);
  EXPECT_EQ(IsWord(swapped.get(), Euc("가나")), 1);
  EXPECT_EQ(IsWord(swapped->secondTrie, Euc("다라")), -1);
  EXPECT_EQ(OpenTrieCreator(swapped.get(), (dir_ / "missing.db").c_str(), secondDb.c_str()), -1);
}

TEST_F(TrieBuilderTest, ModeOneWithoutKeywordListsHasNoArray) {
  const std::string secondDb = dir_ / "second.db";
  testsupport::WriteFile(secondDb, TrieBlock({}, {{1, 0xFFFF, 0xFF}}));
  testsupport::WriteFile(dir_ / "main.txt", Lines({Euc("가")}));
  Record d = NewRecord();
  ASSERT_EQ(OpenStore(d.get(), (dir_ / "main.txt").c_str()), 0);
  d->secondTrie = NewRecord().release();
  ASSERT_EQ(OpenTrieCreator(d->secondTrie, secondDb.c_str(), 0), 0);
  ASSERT_EQ(CreateStates(d.get()), 0);
  ASSERT_EQ(CreateDict(d.get(), (dir_ / "main.db").c_str()), 1);
  const std::string file = testsupport::ReadFile(dir_ / "main.db");
  std::string expected;
  PutLe32(expected, 1);
  PutLe32(expected, 4);
  expected += Lines({Euc("가")});
  expected += TrieBlock({{kGa, 0}}, {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 0xFF}});
  expected += TrieBlock({}, {{1, 0xFFFF, 0xFF}});
  PutLe32(expected, 0);
  EXPECT_EQ(file, expected);
  Record r = NewRecord();
  ASSERT_EQ(OpenTrieCreator(r.get(), (dir_ / "main.db").c_str(), 1), 0);
  EXPECT_EQ(r->keywordListCount, 0);
  EXPECT_EQ(r->keywordLists, nullptr);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), 1);
}

}  // namespace
