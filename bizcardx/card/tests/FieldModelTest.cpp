// Keyword entries as the builder writes them and the field model read back.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "KeywordModel.h"
#include "card/FieldModel.h"

namespace {

std::vector<uint8_t> Entry(const char* line) {
  std::vector<KeywordLine> k;
  std::string error;
  EXPECT_TRUE(ParseKeywordList(line, k, error)) << error;
  std::vector<uint16_t> codes;
  EXPECT_TRUE(KeywordCodes(k.at(0), codes));
  return KeywordEntryBytes(k[0], codes);
}

TEST(KeywordEntries, BuilderBytes) {
  EXPECT_EQ(Entry("8 e a h Tel"),
            (std::vector<uint8_t>{3, 'e', 'a' + 8, 'a', 14, 0, 'h', 0, 't', 0, 'e', 0, 'l', 0}));
  // GBK: lead + 256 x trail, little-endian.
  EXPECT_EQ(Entry("10 c a l 传真"),
            (std::vector<uint8_t>{2, 'c', 'a' + 10, 'a', 12, 0, 'l', 0, 0xB4, 0xAB, 0xD5, 0xE6}));
  // Windows-1252, lower-cased and sign-extended.
  EXPECT_EQ(Entry("5 e - - É"), (std::vector<uint8_t>{1, 'e', 'a' + 5, 0, 10, 0, 0, 0, 0xE9, 0xFF}));
  std::vector<KeywordLine> k;
  std::string error;
  EXPECT_FALSE(ParseKeywordList("17 e a h tel\n", k, error));
}

TEST(FieldModel, ListsTotalsAndTableThree) {
  std::vector<uint8_t> section = cardtest::StarterFieldModel();
  ASSERT_EQ(Card_LoadFieldModel(section.data(), section.size()), 0);
  ASSERT_NE(Card_FieldModel, nullptr);
  const KeywordTable& t0 = Card_FieldModel->tables[0];
  EXPECT_EQ(t0.total, 3);
  EXPECT_EQ(t0.lists[17 + 8].count, 1);
  EXPECT_EQ(t0.lists[17 + 8].first[8], 't');
  EXPECT_EQ(t0.lists[10].count, 1);
  EXPECT_EQ(t0.lists[4].count, 1);
  EXPECT_EQ(t0.firstEntry, section.data() + kKeywordEntryHeader * 0 + 212 * 4);
  const KeywordTable& t3 = Card_FieldModel->tables[3];
  EXPECT_EQ(t3.total, 2);
  EXPECT_EQ(t3.lists[0].count, 1);
  EXPECT_EQ(t3.lists[17].count, 1);
  EXPECT_EQ(t3.lists[5].count, 0);
  Card_FreeFieldModel();
  EXPECT_EQ(Card_FieldModel, nullptr);

  // Empty name lists still load.
  std::vector<uint8_t> empty(212 * 4, 0);
  for (int w = 4; w < 212; w += 2) cardtest::PutWord(empty, 4 * w, 212 * 4);
  ASSERT_EQ(Card_LoadFieldModel(empty.data(), empty.size()), 0);
  EXPECT_EQ(Card_FieldModel->tables[3].lists[0].count, 0);
  Card_FreeFieldModel();
  EXPECT_EQ(Card_LoadFieldModel(empty.data(), 100), kCardNoMemory);
}

}  // namespace
