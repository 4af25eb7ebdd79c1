// Letter patterns, percent signs, brackets and punctuation pairs of a word.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WordFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "latin/post/LetterPatterns.h"

namespace {

using namespace wordtest;
using Word = std::unique_ptr<LatinWordCand>;

class LetterPatternsTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    savedCount_ = latinModelCount;
    std::memcpy(savedLoaded_, latinLangLoaded, sizeof(savedLoaded_));
  }
  void TearDown() override {
    latinModelCount = savedCount_;
    std::memcpy(latinLangLoaded, savedLoaded_, sizeof(savedLoaded_));
  }
  static void LoadPack(int language) {
    latinModelCount = 2;
    latinLangLoaded[language] = 1;
  }

 private:
  int32_t savedCount_ = 0;
  uint8_t savedLoaded_[256] = {};
};

// A word of letters of one height (rows 0..h-1), each with its alternatives.
Word Spelled(const std::vector<std::string>& letters, int height = 20, int score = 50) {
  Word w(Letters(letters, 0, 0, height - 1));
  for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) c->scores[0] = static_cast<uint16_t>(score);
  return w;
}

TEST_F(LetterPatternsTest, EnglishLetterPatterns) {
  struct Case {
    std::vector<std::string> letters;
    int height;
    int score;
    const char* want;
  };
  const std::vector<Case> cases = {
      {{"r", "h", "e"}, 20, 50, "the"},
      {{"t", "b", "e"}, 20, 50, "the"},
      {{"t", "h", "c"}, 20, 50, "the"},
      {{"l", "t"}, 20, 50, "It"},
      {{"l", "s"}, 20, 50, "Is"},
      {{"l", "n", "t", "o"}, 20, 50, "Into"},
      {{"l", "m", "a", "g", "e"}, 20, 50, "Image"},
      // A small 'l' before a consonant is an 'i'.
      {{"l", "n"}, 12, 50, "in"},
      // '!' with a score of 300 counts as over 80.
      {{"a", "!", "l"}, 20, 300, "all"},
      {{"w", "b", "o"}, 20, 50, "who"},
  };
  for (const Case& c : cases) {
    Word w = Spelled(c.letters, c.height, c.score);
    Latin_RepairLetterPatterns(run, w.get());
    EXPECT_EQ(Text(w.get()), c.want) << c.want;
  }
}

TEST_F(LetterPatternsTest, SmallMarksByTheirPlaceAndSpecks) {
  // "ab" with a low mark at the end, a high one inside, and a one-pixel
  // speck and an unreadable blob to drop.
  Word w(MakeWord({{"a", 0, 10, 9, 29},
                   {"i", 11, 10, 13, 13},  // high and narrow: apostrophe
                   {"b", 15, 0, 24, 29},
                   {".", 26, 20, 26, 20},  // a one-pixel '.' stays
                   {",", 28, 15, 28, 15},  // a one-pixel ',' is a speck
                   {"~", 30, 12, 33, 15},  // a lone blob
                   {"l", 35, 25, 37, 29}}));  // last, low and narrow: '.'
  Latin_RepairLetterPatterns(run, w.get());
  EXPECT_EQ(Text(w.get()), "a'b..");
  EXPECT_EQ(w->charCount, 5);
}

TEST_F(LetterPatternsTest, PercentSignFromTwoOsAndASlash) {
  Word w(MakeWord({{"1", 0, 0, 5, 19},
                   {"o", 8, 0, 14, 7},
                   {"/", 12, 0, 20, 19},
                   {"o", 18, 12, 24, 19}}));
  w->chars->next->next->next->flags = 0x20;
  Latin_JoinPercentSign(run, w.get());
  ASSERT_EQ(w->charCount, 2);
  const LatinChar* pct = w->chars->next.get();
  EXPECT_EQ(pct->codes[0], '%');
  EXPECT_EQ(pct->count, 1);
  EXPECT_EQ(pct->right, 24);
  EXPECT_EQ(pct->bottom, 19);
  EXPECT_EQ(pct->flags & 0x20u, 0x20u);
  EXPECT_EQ(pct->next, nullptr);

  // The slash must overlap both: apart they stay three characters.
  Word apart(MakeWord({{"o", 0, 0, 6, 7}, {"/", 10, 0, 16, 19}, {"o", 20, 12, 26, 19}}));
  Latin_JoinPercentSign(run, apart.get());
  EXPECT_EQ(Text(apart.get()), "o/o");
}

TEST_F(LetterPatternsTest, BracketsPairUp) {
  Word w(MakeWord({{"(", 0, 0, 4, 29}, {"a", 6, 10, 13, 29}, {"b", 15, 0, 22, 29}, {"c", 24, 10, 31, 29},
                   {"]", 33, 0, 37, 29}}));
  Latin_BalanceBrackets(w.get());
  EXPECT_EQ(Text(w.get()), "(abc)");

  // A lone closing bracket takes an opening alternative scored close enough.
  Word lone(MakeWord({{"lc", 0, 0, 4, 29}, {"x", 6, 10, 13, 29}, {")", 15, 0, 19, 29}}));
  lone->chars->codes[1] = '(';
  lone->chars->scores[1] = 120;  // 70 over the first
  Latin_BalanceBrackets(lone.get());
  EXPECT_EQ(Text(lone.get()), "(x)");

  // Widths far apart: a '[' and ')' stay as read.
  Word wide(MakeWord({{"[", 0, 0, 2, 29}, {"a", 4, 10, 11, 29}, {")", 13, 0, 22, 29}}));
  Latin_BalanceBrackets(wide.get());
  EXPECT_EQ(Text(wide.get()), "[a)");
}

TEST_F(LetterPatternsTest, ApostrophePairsBecomeDoubleQuotes) {
  // Two apostrophes at the top of a word: one double quote.
  Word two(MakeWord({{"'", 0, 0, 2, 6}, {"'", 4, 0, 6, 6}, {"A", 9, 0, 20, 29}}));
  Latin_JoinPunctuationPairs(run, two.get(), nullptr, 0);
  EXPECT_EQ(Text(two.get()), "\"A");
  EXPECT_EQ(two->charCount, 2);
  EXPECT_EQ(two->chars->right, 6);

  // Three apostrophes: the closer pair joins, the third stays.
  Word three(MakeWord({{"'", 0, 0, 2, 6}, {"'", 4, 0, 6, 6}, {"'", 12, 0, 14, 6}, {"A", 17, 0, 28, 29}}));
  Latin_JoinPunctuationPairs(run, three.get(), nullptr, 0);
  EXPECT_EQ(Text(three.get()), "\"'A");

  // Four in a row are left alone.
  Word four(MakeWord({{"'", 0, 0, 2, 6}, {"'", 4, 0, 6, 6}, {"'", 8, 0, 10, 6}, {"'", 12, 0, 14, 6}}));
  Latin_JoinPunctuationPairs(run, four.get(), nullptr, 0);
  EXPECT_EQ(four->charCount, 4);
}

TEST_F(LetterPatternsTest, StackedDotsAreAColonUnlessAGuessReadsThemAsALetter) {
  auto make = [] { return Word(MakeWord({{"1", 0, 0, 5, 19}, {".", 8, 4, 10, 6}, {".", 8, 16, 10, 18}})); };
  Word colon = make();
  Latin_JoinPunctuationPairs(run, colon.get(), nullptr, 0);
  EXPECT_EQ(Text(colon.get()), "1:");
  EXPECT_EQ(colon->chars->next->top, 4);
  EXPECT_EQ(colon->chars->next->bottom, 18);

  // A guess whose small-letter lines hold the pair: left as two marks.
  LatinZoneGuess guess{-2, 7, 18, -2, 2};
  Word kept = make();
  Latin_JoinPunctuationPairs(run, kept.get(), &guess, 1);
  EXPECT_EQ(Text(kept.get()), "1..");
}

TEST_F(LetterPatternsTest, LowQuotesOnlyWithGermanOrDutchAndGuillemetsWithAnyPack) {
  auto commas = [] { return Word(MakeWord({{",", 0, 20, 2, 26}, {",", 4, 20, 6, 26}, {"A", 9, 0, 20, 25}})); };
  Word plain = commas();
  Latin_JoinPunctuationPairs(run, plain.get(), nullptr, 0);
  EXPECT_EQ(Text(plain.get()), ",,A");

  LoadPack(104);
  Word german = commas();
  Latin_JoinPunctuationPairs(run, german.get(), nullptr, 0);
  ASSERT_EQ(german->charCount, 2);
  EXPECT_EQ(german->chars->codes[0], 132);

  latinLangLoaded[104] = 0;
  LoadPack(103);
  Word french = commas();
  Latin_JoinPunctuationPairs(run, french.get(), nullptr, 0);
  EXPECT_EQ(Text(french.get()), ",,A");
  Word angles(MakeWord({{"<", 0, 5, 6, 15}, {"<", 7, 5, 13, 15}, {"a", 16, 5, 23, 20}}));
  Latin_JoinPunctuationPairs(run, angles.get(), nullptr, 0);
  ASSERT_EQ(angles->charCount, 2);
  EXPECT_EQ(angles->chars->codes[0], 171);
  EXPECT_EQ(angles->chars->right, 13);
}

}  // namespace
