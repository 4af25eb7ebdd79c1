// Name candidates by size and title evidence, and the choice among them.
#include <gtest/gtest.h>

#include "ScoringFixture.h"
#include "card/fields/Names.h"

namespace {

using cardtest::ScoredCard;
using cardtest::TextLine;

// Ordinary lines of height 30 far right, so the typical height is 30.
std::vector<TextLine> WithFiller(std::vector<TextLine> lines) {
  // Four lines of ordinary height outnumber the test's own lines, so one tall candidate does not
  // move the typical height it is measured against.
  for (int k = 0; k < 4; ++k) lines.push_back({"Room 12 Block A", static_cast<int16_t>(100 + 60 * k), 1500});
  return lines;
}

TEST(Names, ChineseCandidateBySizeAndTitleEvidence) {
  const struct {
    const char* title;
    int16_t height;
    int result, evidence;
  } cases[] = {{"经理", 45, 1, 1}, {"Manager", 45, 1, 0}, {nullptr, 30, 0, -1}, {nullptr, 45, 1, -1}};
  for (const auto& c : cases) {
    std::vector<TextLine> lines = {{"张小伟", 100, 100, 40, c.height}};
    if (c.title != nullptr) lines.push_back({c.title, 160, 100, 20, 30});
    ScoredCard card(WithFiller(lines));
    card.Prepare();
    if (c.title != nullptr) card.Line(1).type = kFieldTitle;
    EXPECT_EQ(Field_CheckChineseName(card.ctx(), 0), c.result) << c.height;
    EXPECT_EQ(card.Line(0).linkedLine, c.evidence) << c.height;
  }
}

TEST(Names, LatinCandidateRefusedAboveAnAmpersandCompany) {
  for (const bool ampersand : {false, true}) {
    // The two runs differ only in the leading ampersand. A company line that starts with one
    // continues the line above, so "John Smith" is then part of the company's name and is refused.
    ScoredCard card(WithFiller({{"John Smith", 100, 100, 20, 45}, {ampersand ? "& Partners Ltd" : "Partners Ltd", 160}}));
    card.Prepare();
    card.Line(1).type = kFieldCompany;
    EXPECT_EQ(Field_CheckLatinName(card.ctx(), 0), ampersand ? 0 : 1);
  }
}

TEST(Names, TallerLatinTitleAndTranscriptionBecomeNames) {
  {
    // No line is a name yet and both are titles. The one of height 42, 1.4 times the other, is
    // taken as the name, and the shorter one keeps its type.
    ScoredCard card(WithFiller({{"Sales Manager", 100, 100, 20, 42}, {"Director", 400, 100, 20, 30}}));
    card.Prepare();
    Field_SetType(card.ctx(), card.Line(0), kFieldTitle);
    Field_SetType(card.ctx(), card.Line(1), kFieldTitle);
    ASSERT_EQ(Field_FindNames(card.ctx(), nullptr), 0);
    EXPECT_EQ(card.Line(0).type, kFieldName);
    EXPECT_EQ(card.Line(1).type, kFieldTitle);
  }
  // One Chinese name; a Latin line 0.8 times as high directly below.
  ScoredCard card(WithFiller({{"张小伟", 500, 100, 50, 50}, {"Zhang Xiaowei", 560, 100, 12, 40}}));
  card.Prepare();
  ASSERT_EQ(Field_FindNames(card.ctx(), nullptr), 0);
  EXPECT_EQ(card.Line(0).type, kFieldName);
  EXPECT_EQ(card.Line(1).type, kFieldName);
  // The transcription must be counted as a Latin name as well as typed as one.
  EXPECT_EQ(card.ctx()->typeCountLatin[kFieldName], 1);
}

// Table 3 with one Chinese word.
struct VetoTable {
  std::vector<uint8_t> entry;
  KeywordTable table{};
  // Builds one entry: the character count, three letters, the entry's length, three zero bytes and
  // then the GBK pairs. For 中心 the count is 2 and the text 4 bytes. The word must consist of
  // two-byte characters only, or count and length come out wrong.
  explicit VetoTable(const std::string& utf8) {
    const std::string gbk = cardtest::Gbk(utf8);
    const int n = static_cast<int>(gbk.size() / 2);
    entry = {static_cast<uint8_t>(n), 'c', 'a', 'c', static_cast<uint8_t>(kKeywordEntryHeader + 2 * n), 0, 0, 0};
    for (int j = 0; j < n; ++j) {
      entry.push_back(static_cast<uint8_t>(gbk[2 * j]));
      entry.push_back(static_cast<uint8_t>(gbk[2 * j + 1]));
    }
    // The list pointers are taken only after the last push_back, since growing the vector can move
    // its bytes. The other 33 lists are empty but still get a valid pointer.
    table.lists[0] = {1, entry.data()};
    for (int j = 1; j < 34; ++j) table.lists[j] = {0, entry.data()};
  }
};

// Keeps the candidates in the order given, which lets a test show that the choice does not depend
// on it. The values are line indices, and cn and ln start out equal to the list sizes.
NameLists Lists(std::initializer_list<int16_t> chinese, std::initializer_list<int16_t> latin) {
  NameLists l;
  for (int16_t k : chinese) l.chinese[l.chineseSize++] = k;
  for (int16_t k : latin) l.latin[l.latinSize++] = k;
  l.cn = l.chineseSize;
  l.ln = l.latinSize;
  return l;
}

void MakeNames(ScoredCard& card, std::initializer_list<int> lines) {
  for (int k : lines) Field_SetType(card.ctx(), card.Line(k), kFieldName);
}

TEST(NameChoice, VetoWordRemovesTheCandidateAndTheLatinNameBelow) {
  VetoTable veto("中心");
  ScoredCard card(WithFiller({{"王中心", 500, 100, 40, 40}, {"Wang Zhong", 550, 100, 12, 30}}));
  card.Prepare();
  MakeNames(card, {0, 1});
  NameLists lists = Lists({0}, {1});
  ASSERT_EQ(Field_VetoNames(card.ctx(), &lists, &veto.table), 0);
  // -100 is the type of a rejected name. The Latin line holds no veto word itself; it falls with
  // the Chinese name 10 px above it.
  EXPECT_EQ(card.Line(0).type, -100);
  EXPECT_EQ(card.Line(1).type, -100);
  EXPECT_EQ(lists.cn + lists.ln, 0);
}

TEST(NameChoice, ChineseTitleEvidenceWinsInEitherOrder) {
  ScoredCard card(WithFiller({{"张伟", 100, 100}, {"李强", 300, 100}}));
  card.Prepare();
  card.Line(0).linkedLine = 0;
  card.Line(1).linkedLine = 1;
  EXPECT_EQ(Field_PickChineseName(card.ctx(), Lists({0, 1}, {})), 1);
  EXPECT_EQ(Field_PickChineseName(card.ctx(), Lists({1, 0}, {})), 1);
}

TEST(NameChoice, ChineseAndLatinOnOneRowStayAsThePair) {
  ScoredCard card(WithFiller({{"王芳", 300, 900, 40, 40}, {"Wang Fang", 305, 400, 20, 30}, {"李强", 700, 100, 40, 40},
                              {"Peter Li", 800, 600, 20, 30}}));
  card.Prepare();
  MakeNames(card, {0, 1, 2, 3});
  NameLists lists = Lists({2, 0}, {3, 1});
  ASSERT_EQ(Field_ChooseNames(card.ctx(), &lists, nullptr), 0);
  ASSERT_EQ(lists.cn, 1);
  ASSERT_EQ(lists.ln, 1);
  EXPECT_EQ(lists.chinese[0], 0);
  EXPECT_EQ(lists.latin[0], 1);
  EXPECT_EQ(card.Line(2).type, -100);
  EXPECT_EQ(card.Line(3).type, -100);
}

TEST(NameChoice, FewestDoubtfulLatinCandidateStays) {
  ScoredCard card(WithFiller({{"John Smith", 300, 100}, {"Jane Brown", 600, 100}}));
  card.Prepare();
  MakeNames(card, {0, 1});
  card.Line(0).doubtfulCount = 2;
  NameLists lists = Lists({}, {0, 1});
  ASSERT_EQ(Field_ChooseNames(card.ctx(), &lists, nullptr), 0);
  ASSERT_EQ(lists.ln, 1);
  EXPECT_EQ(lists.latin[0], 1);
  EXPECT_EQ(card.Line(0).type, -100);
}

TEST(NameChoice, LoneCandidateFarFromTheTitleOutsideTheMiddleThird) {
  // The title stays at top 100, on the other side of the card. A name at 1000 is far from it and
  // outside the middle third, so it is dropped; at 550 its place in the middle keeps it.
  for (const auto& [top, kept] : {std::pair<int16_t, bool>{1000, false}, {550, true}}) {
    ScoredCard card(WithFiller({{"John Smith", top, 100}, {"Manager", 100, 900}}));
    card.Prepare();
    MakeNames(card, {0});
    Field_SetType(card.ctx(), card.Line(1), kFieldTitle);
    NameLists lists = Lists({}, {0});
    ASSERT_EQ(Field_ChooseNames(card.ctx(), &lists, nullptr), 0);
    EXPECT_EQ(lists.ln, kept ? 1 : 0) << top;
    EXPECT_EQ(card.Line(0).type, kept ? kFieldName : -100) << top;
  }
}

TEST(NameChoice, BadArgumentsAndOnePixelLines) {
  EXPECT_EQ(Field_ChooseNames(nullptr, nullptr, nullptr), kCardBadArgument);
  EXPECT_EQ(Field_DropNamesWithoutTitles(nullptr, nullptr, -1, -1), kCardBadArgument);
  // Lines of no height: no shares, no aspect, no division by 0.
  ScoredCard card(WithFiller({{"王芳", 300, 900, 40, 1}, {"Wang Fang", 300, 400, 20, 1}}));
  card.Prepare();
  MakeNames(card, {0, 1});
  NameLists lists = Lists({0}, {1});
  // Only the return code is checked; which of the two names stays is left open.
  EXPECT_EQ(Field_ChooseNames(card.ctx(), &lists, nullptr), 0);
}

}  // namespace
