/*
 * Writes tiny Latin models and a word list into a temporary folder, loads them through
 * Card_LoadLatinDictionaries and checks the global state that results, such as latinModels,
 * latinModelCount, latinLangLoaded and latinWordTrie. Word lookups then run against the loaded
 * trie, directly or through Latin_IsKnownWord, which also tries a word's stem. A refused load must
 * return its own code and leave the globals empty, so the fault tests damage one input at a time
 * and check both. The stemmer tests need no loaded data and stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "LatinFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/KnownWord.h"
#include "latin/Stemmer.h"
#include "latin/WordTrie.h"

namespace {

using latintest::TinyModel;
using latintest::WriteModel;
using latintest::WriteWords;

// Gives each code the same folder. Nothing checks the number of codes or the folder's length
// against the arrays in LatinLangDesc, so callers must stay within them.
LatinLangDesc Request(std::initializer_list<int> codes, const std::string& folder) {
  LatinLangDesc d{};
  for (int c : codes) {
    d.codes[d.count] = c;
    std::strcpy(d.folders[d.count], folder.c_str());
    ++d.count;
  }
  return d;
}

class DictionariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteModel(dir_ / "tqwestrec.db", TinyModel("tqwestrec.db", "aeo"));
    WriteModel(dir_ / "tqgrn20.db", TinyModel("tqgrn20.db", "\xE4\xF6\xFC"));
    // "Dog" tests case folding; "it's" and the word ending in byte 0xE9 are listed, yet the
    // lookups below expect not to find "its" or that word.
    WriteWords(dir_ / "ENWList.db", {"cat", "Dog", "run", "connect", "relate", "it's", "caf\xE9"});
  }
  // The dictionaries are globals that outlive the fixture, so without this call one test's load
  // would be visible to the next.
  void TearDown() override { Card_FreeLatinDictionaries(); }
  std::string Folder() const { return dir_.path() + "/"; }
  // Looks at the model buffers as well as the counters, so a load that fails halfway and keeps a
  // buffer is caught.
  void ExpectNothingLoaded() {
    EXPECT_EQ(latinDictLoaded, 0);
    EXPECT_EQ(latinModelCount, 0);
    EXPECT_EQ(latinWordTrie, nullptr);
    for (const LatinModel& m : latinModels) EXPECT_TRUE(m.buffer.empty());
  }
  testsupport::TempDir dir_;
};

TEST_F(DictionariesTest, EnglishAloneOrWithOnePack) {
  ASSERT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({}, "")), 0);
  EXPECT_EQ(latinModelCount, 1);
  EXPECT_EQ(latinDictLoaded, 1);
  int flags = 0;
  // A sum of 1 over the whole table, together with the check of entry 101, proves that no other
  // language is flagged.
  for (int c = 0; c < 256; ++c) flags += latinLangLoaded[c];
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(latinLangLoaded[101], 1);
  EXPECT_EQ(latinModels[0].protoCount, 3);
  EXPECT_EQ(latinModels[0].protoCodes[2], 'o');
  EXPECT_EQ(adaptiveTarget, 2);
  EXPECT_EQ(adaptiveCodes[0], '!');
  // '!' is 33 and '~' is 126, so index 93 fits a run of consecutive codes: 33 + 93 = 126.
  EXPECT_EQ(adaptiveCodes[93], '~');

  // German from the same folder; an entry naming English is not read twice.
  ASSERT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({101, 104}, Folder())), 0);
  // The earlier load was not freed first, yet the count is 2 and not 3: a new load replaces the
  // old one.
  EXPECT_EQ(latinModelCount, 2);
  EXPECT_EQ(latinLangLoaded[104], 1);
  EXPECT_EQ(latinModels[1].protoCodes[0], 0xE4);
  EXPECT_TRUE(latinModels[2].buffer.empty());
}

TEST_F(DictionariesTest, ModelWithoutClustersOrShortlistBindsNulls) {
  auto m = TinyModel("tqwestrec.db", "ab");
  m.centres.clear();
  m.clusterEnds.clear();
  m.shortlist.clear();
  WriteModel(dir_ / "tqwestrec.db", m);
  ASSERT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({}, "")), 0);
  EXPECT_EQ(latinModels[0].clusterCentres, nullptr);
  EXPECT_EQ(latinModels[0].clusterEnds, nullptr);
  EXPECT_EQ(latinModels[0].shortlist, nullptr);
}

TEST_F(DictionariesTest, BadModelFilesLoadNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t code;
  };
  auto bytesOf = [](const LatinModelData& m) { return latintest::Bytes(SerialiseLatinModel(m)); };
  auto good = TinyModel("tqwestrec.db", "abc");
  auto rising = good;
  // The extra centre goes with the second end. Both ends, 2 and 1, are within the three
  // prototypes, so only their order is wrong.
  rising.centres.push_back(latintest::Filled(1));
  rising.clusterEnds = {2, 1};
  auto pastN = good;
  pastN.clusterEnds = {4};
  auto badShort = good;
  // Indices count from 0, so with three prototypes 2 is the last valid one and 3 is just past it.
  badShort.shortlist = {0, 3};
  std::string longName = bytesOf(TinyModel(std::string(70, 'x'), "a"));
  std::string truncated = bytesOf(good).substr(0, bytesOf(good).size() - 3);
  std::string hugeN = bytesOf(good);
  // The count follows a 4-byte name length and the 12 characters of "tqwestrec.db", hence offset
  // 16. Low byte first, these bytes make 0x7FFFFFFF, the largest int32_t.
  hugeN[16] = '\xFF', hugeN[17] = '\xFF', hugeN[18] = '\xFF', hugeN[19] = '\x7F';
  std::string manyN = bytesOf(good);
  // 0x8000 is 32768, one more than a signed 16-bit class number can hold.
  manyN[16] = '\x00', manyN[17] = '\x80', manyN[18] = '\x00', manyN[19] = '\x00';
  std::string negative = bytesOf(good);
  // Four 0xFF bytes read as a name length of -1.
  std::memset(negative.data(), 0xFF, 4);
  // A length that can be read but is zero or negative gives -1007; the other rows, the empty file
  // among them, give -1100.
  const Case cases[] = {
      {"another pack's name", bytesOf(TinyModel("tqgrn20.db", "a")), -1100},
      {"a name past its slot", longName, -1100},
      {"empty file", "", -1100},
      {"name length 0", std::string(8, '\0'), -1007},
      {"negative name length", negative, -1007},
      {"sections past the end", truncated, -1100},
      {"prototype count past the file", hugeN, -1100},
      {"more prototypes than 16-bit classes", manyN, -1100},
      {"cluster ends falling", bytesOf(rising), -1100},
      {"cluster end past N", bytesOf(pastN), -1100},
      {"shortlist index past N", bytesOf(badShort), -1100},
  };
  for (const Case& c : cases) {
    testsupport::WriteFile(dir_ / "tqwestrec.db", c.bytes);
    EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({}, "")), c.code) << c.what;
    ExpectNothingLoaded();
  }
}

TEST_F(DictionariesTest, BadRequestsAndMissingFiles) {
  EXPECT_EQ(Card_LoadLatinDictionaries(nullptr, Request({}, "")), -1005);
  LatinLangDesc three = Request({102, 103}, Folder());
  // Raised by hand, so that Request fills only two entries while the descriptor claims three.
  three.count = 3;
  EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), three), -1005);
  LatinLangDesc negative = Request({}, "");
  negative.count = -1;
  EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), negative), -1005);
  EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({98}, Folder())), -1005);
  EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({114}, Folder())), -1005);
  LatinLangDesc unterminated = Request({104}, Folder());
  // Fills the array to its last byte, leaving no NUL to end the folder name.
  std::memset(unterminated.folders[0], 'a', sizeof unterminated.folders[0]);
  EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), unterminated), -1005);
  ExpectNothingLoaded();

  // Code 105 gets past the request checks that stop 98 and 114; it fails later because SetUp wrote
  // no model for it.
  EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({105}, Folder())), -1100);
  ExpectNothingLoaded();
  std::remove((dir_ / "ENWList.db").c_str());
  EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({}, "")), -1);
  ExpectNothingLoaded();
}

TEST_F(DictionariesTest, WordListFaultsAreRefused) {
  const std::string good = testsupport::ReadFile(dir_ / "ENWList.db");
  auto withI32 = [&](size_t at, int32_t v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  // The first 1024 bytes have room for 256 four-byte entries indexed by character code, with
  // another integer at 1024. The first case ends at 1027, one byte short of that integer; the
  // others put an out-of-range value in it or in the entry for 'a' or 'b'.
  const std::string cases[] = {good.substr(0, 1027), withI32(1024, 0), withI32(1024, 1 << 28),
                               withI32(4 * 'a', 1 << 20), withI32(4 * 'b', -5)};
  for (const std::string& bytes : cases) {
    testsupport::WriteFile(dir_ / "ENWList.db", bytes);
    EXPECT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({}, "")), -1);
    ExpectNothingLoaded();
  }
}

TEST_F(DictionariesTest, TrieLookups) {
  ASSERT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({}, "")), 0);
  // Borrowed from the global, so it is valid only until the dictionaries are freed or loaded
  // again.
  const WordTrie* t = latinWordTrie.get();
  struct Case {
    const char* text;
    // The prefix is the length of a listed word that starts the text, or -1: "connected" gives 7
    // for "connect", while "ca" gives -1 because a path that stops inside "cat" is no word.
    int contains, prefix;
  } cases[] = {
      {"cat", 1, 3},     {"Cat", 1, 3},  {"DOG", 1, 3},   {"cats", -1, 3}, {"ca", -1, -1},
      {"", -1, -1},      {"it", -1, -1}, {"its", -1, -1}, {"xyz", -1, -1}, {"connected", -1, 7},
      {"caf\xE9", -1, -1},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(Latin_TrieContains(t, c.text, n), c.contains) << c.text;
    EXPECT_EQ(Latin_TriePrefixLength(t, c.text, n), c.prefix) << c.text;
  }
  // A lead byte in the last place is one unit; nothing past the length is read.
  char lead[] = {'c', 'a', 't', '\xB5'};
  EXPECT_EQ(Latin_TrieContains(t, lead, 4), -1);
  EXPECT_EQ(Latin_TriePrefixLength(t, lead, 4), 3);
  // A two-byte unit outside the table moves nothing.
  char skipped[] = {'c', '\xC1', '\xC1', 'a', 't'};
  EXPECT_EQ(Latin_TrieContains(t, skipped, 5), 1);
  EXPECT_EQ(Latin_TrieContains(nullptr, "cat", 3), -1);
}

TEST_F(DictionariesTest, KnownWordsThroughTheirStems) {
  ASSERT_EQ(Card_LoadLatinDictionaries(Folder().c_str(), Request({}, "")), 0);
  EXPECT_EQ(Latin_IsKnownWord("cat", 3), 1);
  EXPECT_EQ(Latin_IsKnownWord("connecting", 10), 1);  // stem "connect"
  EXPECT_EQ(Latin_IsKnownWord("running", 7), 1);      // stem "run"
  // "relate" is in the list, but the stem is looked up as it stands, without its 'e' put back.
  EXPECT_EQ(Latin_IsKnownWord("relating", 8), -1);    // stem "relat", not itself listed
  EXPECT_EQ(Latin_IsKnownWord("cart", 4), -1);
  EXPECT_EQ(Latin_IsKnownWord("cat", -1), -1);
  const std::string longWord(300, 'a');
  EXPECT_EQ(Latin_IsKnownWord(longWord.data(), 300), -1);
}

TEST(StemmerTest, SuffixRules) {
  // Rules can chain: "generalization" goes through "generalize" and "general" to "gener". Removing
  // "ing" may also undouble a consonant ("hopping", "hop") or restore an 'e' ("filing", "file").
  // "ion" stays whole, as nothing would be left before the suffix.
  struct Case {
    const char* word;
    const char* stem;
  } cases[] = {
      {"caresses", "caress"}, {"ponies", "poni"},         {"agreed", "agre"},   {"hopping", "hop"},
      {"filing", "file"},     {"happy", "happi"},         {"relational", "relat"}, {"possibly", "possibl"},
      {"archaeology", "archaeolog"}, {"ies", "i"},        {"ion", "ion"},       {"is", "is"},
      {"a", "a"},             {"", ""},                   {"generalization", "gener"}, {"adjustment", "adjust"},
      {"hopefulness", "hope"}, {"controlling", "control"}, {"sized", "size"},   {"conflated", "conflat"},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(std::strlen(c.word));
    char out[64];
    // No stem has length -7, so a call that forgets to write the length fails the comparison
    // below.
    int newLength = -7;
    const int r = Latin_StemWord(c.word, out, n, &newLength);
    EXPECT_EQ(std::string(out), c.stem) << c.word;
    EXPECT_EQ(r, newLength);
    EXPECT_EQ(r, static_cast<int>(std::strlen(c.stem)));
  }
  // Only length bytes are read; no NUL is needed.
  const char unterminated[] = {'r', 'u', 'n', 's'};
  char out[8];
  int n = 0;
  EXPECT_EQ(Latin_StemWord(unterminated, out, 4, &n), 3);
  EXPECT_STREQ(out, "run");
  EXPECT_EQ(Latin_StemWord("x", out, -2, &n), -1);
}

}  // namespace
