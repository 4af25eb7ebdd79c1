// Word lookups: letters cut from EUC-KR bytes, skipped letters, and the flag
// rules of the last cell, on builder files and on hand-made images.
#include <gtest/gtest.h>

#include "testsupport/BadFiles.h"
#include "testsupport/TempDir.h"
#include "TrieTestSupport.h"

using namespace sylla32_test;

namespace {

// 가, 가나다 and 나 as the builder writes them.
Record BuiltDictionary(const testsupport::TempDir& dir) {
  // 가나다 is listed before 가, so 가 ends on a transition that already leads further and gets flag 1,
  // while 나 becomes a leaf with flag 0xFF. The lookups below need both kinds.
  testsupport::WriteFile(dir / "words.txt", Lines({Euc("가나다"), Euc("가"), Euc("나")}));
  Record b = NewRecord();
  EXPECT_EQ(OpenStore(b.get(), (dir / "words.txt").c_str()), 0);
  EXPECT_EQ(CreateStates(b.get()), 0);
  EXPECT_EQ(CreateDict(b.get(), (dir / "d.db").c_str()), 1);
  // The answers come from a second record that reads d.db back, so they test the written bytes and
  // not the builder's own state.
  Record r = NewRecord();
  EXPECT_EQ(OpenTrieCreator(r.get(), (dir / "d.db").c_str(), 0), 0);
  return r;
}

TEST(TrieLookupTest, BuiltDictionaryAnswersTheTable) {
  testsupport::TempDir dir;
  Record r = BuiltDictionary(dir);
  const std::string ga = Euc("가"), na = Euc("나"), da = Euc("다");
  // A pair is letter (lead - 0xB0) * 94 + (trail - 0xA1), so 나 (B3 AA) is 3 * 94 + 9 = 291. Row
  // 0xC9 would start at 25 * 94 = 2350, one past the last letter, and is skipped like these three.
  const std::string hanja = "\xCA\xA1", symbol = "\xA1\xA1", row9 = "\xA9\xA1";
  struct Case {
    const char* what;
    std::string word;
    int expected;
  } cases[] = {
      {"word with flag 1 (prefix that is a word)", ga, 1},
      {"leaf", ga + na + da, 1},
      {"prefix only", ga + na, -1},
      {"single leaf", na, 1},
      {"letter not in any word", Euc("마"), -1},
      {"letter not at this place", na + ga, -1},
      {"longer than any word", ga + na + da + da, -1},
      {"hanja skipped", ga + hanja + na + da, 1},
      {"row A1 symbol skipped", symbol + ga, 1},
      {"row A9 symbol skipped", ga + na + row9 + da, 1},
      {"lead 0x81 with a trail is letter 0 (가)", "\x81\x41" + na + da, 1},
      {"lead 0xA0 with a trail is letter 0 (가)", std::string("\xA0\xFE"), 1},
      {"empty word", "", -1},
      {"only skipped letters", hanja + symbol, -1},
      {"ASCII byte is its own letter", "a", -1},
      {"row 0xC9 lies past letter 2349", ga + "\xC9\xA1", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWord(r.get(), c.word), c.expected) << c.what;
}

TEST(TrieLookupTest, NothingIsReadPastTheLength) {
  testsupport::TempDir dir;
  Record r = BuiltDictionary(dir);
  // The lead byte in the last place is a one-byte letter (0xB3 = 179),
  // whatever the buffer holds after it.
  const std::string na = Euc("나");
  EXPECT_EQ(IsWordTrieCreator(r.get(), na.data(), 1), -1);
  // Five of these six bytes leave 가, 나 and the lone lead 0xB4, which counts as letter 180 and has
  // no column.
  const std::string gana = Euc("가나다");
  EXPECT_EQ(IsWordTrieCreator(r.get(), gana.data(), 2), 1);  // 가
  EXPECT_EQ(IsWordTrieCreator(r.get(), gana.data(), 5), -1);  // 가나 + lone lead
  // A negative length answers like the empty word.
  EXPECT_EQ(IsWordTrieCreator(r.get(), gana.data(), -3), -1);
}

TEST(TrieLookupTest, ItemIsTheLastCell) {
  testsupport::TempDir dir;
  Record r = BuiltDictionary(dir);
  const std::string ga = Euc("가"), word = Euc("가나다");
  TrieItem* item = nullptr;
  ASSERT_EQ(IsWordTrieCreator(r.get(), ga.data(), 2, &item), 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->flag, 1);
  // check holds the parent's cell, and 가 is reached from the root at cell 0.
  EXPECT_EQ(item->check, 0);
  TrieItem* leaf = nullptr;
  ASSERT_EQ(IsWordTrieCreator(r.get(), word.data(), 6, &leaf), 1);
  EXPECT_EQ(leaf->base, 0xFFFF);
  EXPECT_EQ(leaf->flag, 0xFF);
  // The item points into the record's own cells and not at a copy, so it must not outlive them.
  // The strict lower bound leaves out the root.
  EXPECT_TRUE(leaf > r->cells && leaf < r->cells + r->stateCount);
  TrieItem* untouched = nullptr;
  // Four bytes are 가나, a prefix only. A failed lookup leaves the out pointer as it was, so test
  // the result before using the item.
  EXPECT_EQ(IsWordTrieCreator(r.get(), word.data(), 4, &untouched), -1);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(IsWordTrieCreator(r.get(), ga.data(), 2, nullptr), 1);
}

TEST(TrieLookupTest, FlagValuesOfHandMadeCells) {
  // Root base 1; letters 가 (0) and 나 (291) in columns 0 and 1. Cell 1
  // (가) is a leaf with flag 5, cell 2 (나) has a child at 3 and flag 5,
  // cell 3 is a leaf with flag 0.
  Record r = NewRecord();
  ASSERT_EQ(OpenBytes(r.get(),
                      TrieBlock({{0, 0}, {291, 1}},
                                {{1, 0xFFFF, 0xFF}, {0xFFFF, 0, 5}, {2, 0, 5}, {0xFFFF, 2, 0}}),
                      0),
            0);
  // A leaf returns its flag as it stands, except that the 0xFF of built files counts as 1.
  EXPECT_EQ(IsWord(r.get(), Euc("가")), 5);
  // The same flag 5 on a cell with a child does not make a word, whereas flag 1 does.
  EXPECT_EQ(IsWord(r.get(), Euc("나")), -1);
  // Base 2 plus column 1 is cell 3, whose check 2 matches. The 0 is the flag of a leaf that was
  // found, while a miss is -1.
  EXPECT_EQ(IsWord(r.get(), Euc("나나")), 0);
  // A column pointing past the cells or at a cell of another parent.
  EXPECT_EQ(IsWord(r.get(), Euc("나가")), -1);
  // 나가 leads to cell 2 + 0 = 2, whose check is 0 and not 2. 가가 starts from a leaf, whose base
  // 0xFFFF leads to none of the four cells.
  EXPECT_EQ(IsWord(r.get(), Euc("가가")), -1);
}

TEST(TrieLookupTest, KeywordIndexStub) {
  Record r = NewRecord();
  int indices[4] = {9, 9, 9, 9};
  // count goes in and comes out: 5 is reset to 0, but a negative value stays, and the index array
  // is not written in either case.
  int count = 5;
  char word[] = "\xB0\xA1";
  EXPECT_EQ(IsWordWithKeyWordIndex(r.get(), word, 2, indices, count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(indices[0], 9);
  count = -2;
  EXPECT_EQ(IsWordWithKeyWordIndex(r.get(), word, 2, indices, count), 0);
  EXPECT_EQ(count, -2);
}

TEST(TrieLookupTest, UnopenedAndMissingRecordsFindNothing) {
  Record r = NewRecord();
  EXPECT_EQ(IsWord(r.get(), Euc("가")), -1);
  EXPECT_EQ(OpenTrieCreator(r.get(), "/nonexistent/Dedodezar.db", 0), -1);
  // The path is kept even when the open fails.
  EXPECT_STREQ(r->dictPath, "/nonexistent/Dedodezar.db");
  EXPECT_EQ(r->stateCount, 0);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), -1);
  EXPECT_EQ(IsWord(nullptr, Euc("가")), -1);
  EXPECT_EQ(IsWordTrieCreator(r.get(), nullptr, 2), -1);
  EXPECT_EQ(InitTrieDictCreator(nullptr), -1);
  EXPECT_EQ(DeleteTrieDictCreator(nullptr), -1);
}

TEST(TrieLookupTest, DictionaryThatIsNoReadableRegularFileIsRefused) {
  testsupport::TempDir dir;
  // Only the d.db this leaves on disk is wanted here; the returned record is released at once.
  BuiltDictionary(dir);
  for (testsupport::BadFile kind : testsupport::BadFileKinds()) {
    testsupport::BadFileInPlace bad(dir / "d.db", kind);
    for (int mode : {0, 1}) {
      Record r = NewRecord();
      EXPECT_EQ(OpenTrieCreator(r.get(), (dir / "d.db").c_str(), mode), -1)
          << testsupport::BadFileName(kind) << " mode " << mode;
      EXPECT_EQ(IsWord(r.get(), Euc("가")), -1);
    }
  }
  // The good file opens again at the end, so the refusals above came from the bad kinds put in its
  // place.
  Record r = NewRecord();
  EXPECT_EQ(OpenTrieCreator(r.get(), (dir / "d.db").c_str(), 0), 0);
  EXPECT_EQ(IsWord(r.get(), Euc("가")), 1);
}

TEST(TrieLookupTest, ReaderRecordIsNotRebuilt) {
  testsupport::TempDir dir;
  Record r = BuiltDictionary(dir);
  // The two calls fail with different values: -1 here, but 0 from CreateDict, where 1 is success.
  // The lookup after them shows that the cells are left intact.
  EXPECT_EQ(CreateStates(r.get()), -1);
  EXPECT_EQ(CreateDict(r.get(), (dir / "again.db").c_str()), 0);
  EXPECT_EQ(IsWord(r.get(), Euc("가나다")), 1);
}

}  // namespace
