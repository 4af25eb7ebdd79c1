// Keyword entries as the builder writes them and the field model read back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "EngineFixture.h"
#include "KeywordModel.h"
#include "card/FieldModel.h"

namespace {

// Runs one list line through the builder's three steps: parse, code the word, pack the entry. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value; at(0) throws
// if parsing gave no line.
std::vector<uint8_t> Entry(const char* line) {
  std::vector<KeywordLine> k;
  std::string error;
  EXPECT_TRUE(ParseKeywordList(line, k, error)) << error;
  std::vector<uint16_t> codes;
  EXPECT_TRUE(KeywordCodes(k.at(0), codes));
  return KeywordEntryBytes(k[0], codes);
}

// Byte 0 counts the codes, byte 1 is the script, byte 2 is 'a' plus the type, byte 4 is the length
// of the entry, and the two-byte codes start at byte 8. "Tel" has 3 codes, so its length is 8 + 2
// x 3 = 14. A "-" column is stored as 0.
TEST(KeywordEntries, BuilderBytes) {
  EXPECT_EQ(Entry("8 e a h Tel"),
            (std::vector<uint8_t>{3, 'e', 'a' + 8, 'a', 14, 0, 'h', 0, 't', 0, 'e', 0, 'l', 0}));
  // GBK: lead + 256 x trail, little-endian.
  EXPECT_EQ(Entry("10 c a l 传真"),
            (std::vector<uint8_t>{2, 'c', 'a' + 10, 'a', 12, 0, 'l', 0, 0xB4, 0xAB, 0xD5, 0xE6}));
  // Windows-1252, lower-cased and sign-extended.
  EXPECT_EQ(Entry("5 e - - É"), (std::vector<uint8_t>{1, 'e', 'a' + 5, 0, 10, 0, 0, 0, 0xE9, 0xFF}));
  // Each script has 17 lists, types 0 to 16, so a type of 17 would index into the Latin half.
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
  // The header is 212 four-byte words, so entries start at byte 848. The loaded model points into
  // the section itself, which must therefore outlive it.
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
  // Every second word from 4 on gets 848, the length of this section, so the lists start at its
  // end; the words between them stay 0.
  for (int w = 4; w < 212; w += 2) cardtest::PutWord(empty, 4 * w, 212 * 4);
  ASSERT_EQ(Card_LoadFieldModel(empty.data(), empty.size()), 0);
  EXPECT_EQ(Card_FieldModel->tables[3].lists[0].count, 0);
  Card_FreeFieldModel();
  // 100 bytes cannot hold the 848-byte header, so the load is refused.
  EXPECT_EQ(Card_LoadFieldModel(empty.data(), 100), kCardNoMemory);
}

}  // namespace

namespace {

// Every word the lists must cover lands in the list of its table, type and
// script of the model the builder makes from the committed lists.
TEST(FieldModel, CommittedListsCoverTheFieldWords) {
  std::vector<KeywordLine> tables[4];
  std::string error;
  for (int t = 0; t < 4; ++t) {
    std::ifstream in(std::string(CARDMODEL_KEYWORDS_DIR) + "table" + std::to_string(t) + ".txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also reads as empty text, so this catches a wrong directory
    // too.
    ASSERT_FALSE(text.empty()) << t;
    ASSERT_TRUE(ParseKeywordList(text, tables[t], error)) << error;
  }
  std::vector<uint8_t> section;
  ASSERT_TRUE(BuildFieldModelSection(tables, section, error)) << error;
  ASSERT_EQ(Card_LoadFieldModel(section.data(), section.size()), 0);
  // Table 3 keeps its words under type 0, whatever field they belong to. An empty side of the "|"
  // means no word of that script is required.
  const struct {
    const char* tables;  // which of tables 0, 1, 2
    int type;
    const char* words;  // Chinese words, "|", Latin ones; comma-separated
  } cover[] = {
      {"012", 8, "电话,电话号码,直线,总机|tel,phone"},
      {"012", 10, "传真|fax"},
      {"012", 11, "手机,移动电话|mobile,mob,cell"},
      {"012", 12, "邮箱,电子邮件|e-mail,email"},
      {"012", 13, "网址,网站|web,website"},
      {"12", 13, "|www,http"},
      {"012", 5, "地址|address,add"},
      {"012", 6, "邮编,邮政编码|zip,postcode"},
      {"012", 7, "信箱|p.o. box"},
      {"012", 9, "住宅电话|home"},
      {"012", 14, "微信|qq,msn,skype"},
      {"012", 15, "编号|no."},
      {"012", 1, "总经理,经理,主任,总监,董事长,工程师,教授,主管,助理,顾问,会计师,分析师,专员,合伙人,创始人|manager,director,president,engineer,consultant"},
      {"012", 2, "博士,硕士,学士|ph.d,mba"},
      {"012", 3, "事业部,办事处|department,dept.,division"},
      {"1", 3, "部|"},
      {"012", 4, "有限公司,股份有限公司,集团,公司,研究所,大学,银行|ltd,limited,inc.,corp.,group,gmbh,university"},
      {"12", 4, "|co."},
      {"1", 5, "路,街,号,区,市,省,县,大厦,楼,室|road,street,avenue,suite,floor,building"},
      {"0", 5, "大厦|road,street,avenue,suite,floor,building"},
      {"3", 0,
       "公司,有限,集团,大学,银行,中心,电话,传真,手机,地址,邮编,经理,总监,主任,路,街,市,省,区|ltd,inc,co,corp,company,"
       "group,university,bank,street,road,avenue,suite,tel,fax,mobile,email,www,manager,director,department"},
  };
  for (const auto& c : cover)
    for (const char* t = c.tables; *t != 0; ++t) {
      const KeywordTable& table = Card_FieldModel->tables[*t - '0'];
      std::istringstream words(c.words);
      std::string chinese, latin;
      // For "|www,http" the first read gives an empty Chinese list and the second "www,http"; for
      // "部|" the second read finds nothing and leaves the Latin list empty.
      std::getline(words, chinese, '|');
      std::getline(words, latin);
      for (const auto& [list, script] : {std::pair{chinese, 'c'}, std::pair{latin, 'e'}}) {
        std::istringstream each(list);
        for (std::string w; std::getline(each, w, ',');) {
          if (w.empty()) continue;
          KeywordLine k;
          k.type = c.type;
          k.script = script;
          k.word = w;
          std::vector<uint16_t> codes;
          ASSERT_TRUE(KeywordCodes(k, codes)) << k.word;
          // Chinese lists come first, Latin ones 17 later: Latin type 8 is list 25.
          const KeywordList& l = table.lists[(script == 'c' ? 0 : 17) + c.type];
          bool found = false;
          const uint8_t* e = l.first;
          // Entries differ in length, so the walk steps by each entry's own length byte and is
          // bounded by the list's count alone. Comparing the code counts first keeps "co" from
          // matching "co." and keeps the code loop inside the entry.
          for (int i = 0; i < l.count && !found; ++i, e += e[4]) {
            bool same = e[0] == codes.size();
            for (size_t j = 0; same && j < codes.size(); ++j)
              same = (e[8 + 2 * j] | (e[9 + 2 * j] << 8)) == codes[j];
            found = same;
          }
          EXPECT_TRUE(found) << "table " << *t << " type " << c.type << " '" << k.word << "'";
        }
      }
    }
  Card_FreeFieldModel();
  // The builder refuses words without a code and words over 32 characters.
  std::vector<KeywordLine> bad;
  // The 33 letters parse without complaint; it is the coding step that turns them down.
  ASSERT_TRUE(ParseKeywordList("4 e - - " + std::string(33, 'a') + "\n", bad, error));
  std::vector<uint16_t> codes;
  EXPECT_FALSE(KeywordCodes(bad.at(0), codes));
}

}  // namespace
