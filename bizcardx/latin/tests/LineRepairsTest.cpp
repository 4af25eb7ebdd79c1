// Line-level repairs: initial capitals, words read by their neighbour
// words, punctuation marks, quote pairs and doubtful characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WordFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/LineRepairs.h"

namespace {

using namespace wordtest;

using Line = std::unique_ptr<LatinWordSlot>;

class LineRepairsTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    run.pass.resegmenting = 0;
  }
  void TearDown() override { run.pass.resegmenting = 0; }
};

// Words of 10-column glyphs with 2-column letter gaps and 12-column spaces,
// rows 0..19; each string is one word, each character one glyph whose
// alternatives are the character and, for 'l', also 'I' and '1'.
Line Words(const std::vector<std::string>& words, uint32_t flags = 0) {
  std::vector<LatinWordCand*> built;
  int x = 0;
  for (const std::string& text : words) {
    std::vector<CharSpec> specs;
    for (char c : text) {
      const std::string alts = c == 'l' ? "lI1" : std::string(1, c);
      specs.push_back({alts, x, 0, x + 9, 19});
      x += 12;
    }
    x += 10;
    built.push_back(MakeWord(specs, flags));
  }
  LatinWordSlot* line = MakeLine({});
  std::unique_ptr<LatinWordCand>* tail = &line->words;
  for (LatinWordCand* w : built) {
    tail->reset(w);
    tail = &w->next;
    ++line->wordCount;
  }
  line->top = 0;
  line->bottom = 19;
  return Line(line);
}

TEST_F(LineRepairsTest, LeadingLsOfALineOfCapitalsAreCapitalI) {
  Line caps = Words({"lNC", "2024", "lTD"});
  Latin_LineInitialI(run, caps.get());
  EXPECT_EQ(Text(caps.get()), "INC 2024 ITD");
  // An at sign anywhere keeps them.
  Line mail = Words({"lnfo", "l@x"});
  Latin_LineInitialI(run, mail.get());
  EXPECT_EQ(Text(mail.get()), "lnfo l@x");
  // A word starting small keeps them too.
  Line small = Words({"lNC", "and"});
  Latin_LineInitialI(run, small.get());
  EXPECT_EQ(Text(small.get()), "lNC and");
}

TEST_F(LineRepairsTest, ShortWordsReadByTheirNeighbourWords) {
  Line between = Words({"12", "lo", "34"}, 0x80);
  Latin_RepairWordsByLineContext(run, between.get());
  EXPECT_EQ(Text(between.get()), "12 10 34");
  // After a skipped separator the word before it decides.
  Line separated = Words({"755", "-", "ol"}, 0x80);
  Latin_RepairWordsByLineContext(run, separated.get());
  EXPECT_EQ(Text(separated.get()), "755 - 01");
  // Between words of letters it stays.
  Line letters = Words({"ab", "lo", "cd"}, 0x80);
  Latin_RepairWordsByLineContext(run, letters.get());
  EXPECT_EQ(Text(letters.get()), "ab lo cd");

  // A word of undecided case before a word of capitals takes capitals.
  Line caps = Words({"sol", "ABC"}, 0x80);
  caps->words->flags |= 0x40;
  caps->words->next->flags |= 0x20;
  Latin_RepairWordsByLineContext(run, caps.get());
  EXPECT_EQ(Text(caps.get()), "SOI ABC");
}

TEST_F(LineRepairsTest, CapitalIAfterASentenceEnd) {
  Line line = Words({"end.", "lt", "ls"});
  Latin_CapitalIAfterSentenceEnd(run, line.get());
  EXPECT_EQ(Text(line.get()), "end. It ls");
}

TEST_F(LineRepairsTest, TwoApostrophesAreOneDoubleQuote) {
  Line line = Words({"''A", "'''"});
  Latin_JoinQuotePairs(run, line.get());
  EXPECT_EQ(Text(line.get()), "\"A '''");
  EXPECT_EQ(line->words->charCount, 2);
  EXPECT_EQ(line->words->chars->right, 21);
}

TEST_F(LineRepairsTest, DoubtfulCharacters) {
  struct Case {
    const char* codes;
    int w, h, score;
    int wantScore;
    uint32_t wantFlags;
  };
  const std::vector<Case> cases = {
      {"l", 2, 19, 400, 99, 0},     // tall narrow stroke: eased
      {"l", 3, 14, 150, 75, 0},     // not four times as tall: halved
      {".", 2, 2, 150, 99, 0},      // a mark: 99, not doubtful
      {"x", 9, 9, 150, 150, 0x300},  // doubtful
      {"\xE9", 9, 9, 150, 150, 0},  // accented: only over 200
      {"\xE9", 9, 9, 250, 250, 0x300},
  };
  for (const Case& c : cases) {
    Line line = Words({"a"});
    LatinChar* ch = line->words->chars.get();
    ch->codes[0] = static_cast<uint8_t>(c.codes[0]);
    ch->right = static_cast<int16_t>(ch->left + c.w);
    ch->bottom = static_cast<int16_t>(ch->top + c.h);
    ch->scores[0] = static_cast<uint16_t>(c.score);
    ch->flags = c.codes[0] == '.' ? 0x300u : 0u;
    Latin_MarkDoubtfulCharacters(run, line.get());
    EXPECT_EQ(ch->scores[0], c.wantScore) << c.codes;
    EXPECT_EQ(ch->flags, c.wantFlags) << c.codes;
  }
  // The second score is kept within 99 of the eased first.
  Line two = Words({"l"});
  LatinChar* ch = two->words->chars.get();
  ch->right = static_cast<int16_t>(ch->left + 2);
  ch->scores[0] = 400;
  ch->scores[1] = 500;
  Latin_MarkDoubtfulCharacters(run, two.get());
  EXPECT_EQ(ch->scores[1], 198);
  // The final pass sets no doubt marks.
  run.pass.resegmenting = 1;
  Line final = Words({"x"});
  final->words->chars->scores[0] = 300;
  Latin_MarkDoubtfulCharacters(run, final.get());
  EXPECT_EQ(final->words->chars->flags, 0u);
}

// A word at column x: an x-height 'a' (rows 10..29), a tall 'b' (rows
// 0..29) and the marks given after them.
LatinWordCand* MarkedWord(int x, const std::vector<CharSpec>& marks, uint32_t flags = 0) {
  std::vector<CharSpec> specs = {{"a", x, 10, x + 9, 29}, {"b", x + 12, 0, x + 21, 29}};
  for (CharSpec m : marks) {
    m.left += x;
    m.right += x;
    specs.push_back(m);
  }
  return MakeWord(specs, flags);
}

struct SlotTable {
  LatinSlotTable slots = LatinSlotTable(128, LatinCharSlot{});
};

TEST_F(LineRepairsTest, SpecksGoAndSmallCommasReadAsPeriodsLineWide) {
  // "ab*" with a one-pixel '*': a speck under a fifth of the word height.
  Line speck(MakeLine({MarkedWord(0, {{"*", 24, 15, 24, 15}})}));
  SlotTable t;
  Latin_ValidateWordPunctuation(run, speck.get(), &t.slots);
  EXPECT_EQ(Text(speck.get()), "ab");
  EXPECT_EQ(speck->words->charCount, 2);

  // "ab." "ab," "ab,": the first comma is no taller than the period and
  // reads as one; the tall one stays a comma.
  Line line(MakeLine({MarkedWord(0, {{".", 24, 26, 27, 29}}), MarkedWord(50, {{",", 24, 26, 26, 29}}),
                      MarkedWord(100, {{",", 24, 26, 26, 33}})}));
  Latin_ValidateWordPunctuation(run, line.get(), &t.slots);
  EXPECT_EQ(Text(line.get()), "ab. ab. ab,");
}

TEST_F(LineRepairsTest, FinalPassOnlyCollectsMarksOfWordsNotMarkedForRerepair) {
  auto line = [](uint32_t flags) {
    // "n'a" with a fitting apostrophe at the n's shoulder, then a speck; a
    // word led by a dot off the base line.
    return Line(MakeLine({MakeWord({{"n", 0, 10, 9, 29},
                                    {"'", 9, 9, 10, 13},
                                    {"a", 14, 10, 23, 29},
                                    {"*", 26, 15, 26, 15}},
                                   flags),
                          MarkedWord(40, {}, flags)}));
  };
  auto leadingDot = [](LatinWordSlot* l) {
    LatinWordCand* w = l->words->next.get();
    std::unique_ptr<LatinChar> dot(MakeChar({".", 36, 15, 38, 17}));
    dot->next = std::move(w->chars);
    w->chars = std::move(dot);
    ++w->charCount;
  };
  run.pass.resegmenting = 1;
  SlotTable t;
  Line kept = line(0);
  leadingDot(kept.get());
  Latin_ValidateWordPunctuation(run, kept.get(), &t.slots);
  EXPECT_EQ(Text(kept.get()), "na* .ab") << "the apostrophe joins, the marks stay";
  EXPECT_EQ(kept->words->chars->right, 10);

  Line marked = line(0x400);
  leadingDot(marked.get());
  Latin_ValidateWordPunctuation(run, marked.get(), &t.slots);
  EXPECT_EQ(Text(marked.get()), "na ab");
}

TEST_F(LineRepairsTest, SlotTableGrowsForALongWordAndIsHandedBack) {
  std::vector<CharSpec> specs;
  for (int i = 0; i < 130; ++i) specs.push_back({"a", 12 * i, 10, 12 * i + 9, 29});
  specs.push_back({"*", 12 * 130, 15, 12 * 130, 15});
  Line line(MakeLine({MakeWord(specs)}));
  SlotTable t;
  Latin_ValidateWordPunctuation(run, line.get(), &t.slots);
  EXPECT_EQ(Latin_Size(t.slots), 256);
  EXPECT_EQ(line->words->charCount, 130);
}

}  // namespace
