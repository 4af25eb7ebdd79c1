// Digit and letter look-alikes decided by their neighbours in the word.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WordFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/NeighbourRepairs.h"

namespace {

using namespace wordtest;
using Word = std::unique_ptr<LatinWordCand>;

class NeighbourRepairsTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    run.pass.numericWord = 0;
  }
  void TearDown() override { run.pass.numericWord = 0; }
};

// A word of glyphs w wide with gaps of 2, rows top..bottom.
Word Glyphs(const std::vector<std::string>& alternatives, int top = 0, int bottom = 19, int w = 10) {
  return Word(Letters(alternatives, 0, top, bottom, w));
}

TEST_F(NeighbourRepairsTest, DigitWordBecomesANumber) {
  Word w = Glyphs({"l1", "O", "2"});
  Latin_RepairDigitWord(w.get());
  EXPECT_EQ(Text(w.get()), "102");

  // A small 'e' has no capital twin: not a number.
  Word e = Glyphs({"l1", "O", "e", "2"});
  Latin_RepairDigitWord(e.get());
  EXPECT_EQ(Text(e.get()), "lOe2");

  // Heights that differ by more than 2 rows: not one number either.
  Word uneven(MakeWord({{"l1", 0, 0, 9, 19}, {"O", 12, 0, 21, 19}, {"2", 24, 5, 33, 19}}));
  Latin_RepairDigitWord(uneven.get());
  EXPECT_EQ(Text(uneven.get()), "lO2");

  // An 'l' without a '1' alternative is no digit look-alike.
  Word plainL = Glyphs({"l", "O", "2"});
  Latin_RepairDigitWord(plainL.get());
  EXPECT_EQ(Text(plainL.get()), "lO2");
}

TEST_F(NeighbourRepairsTest, DigitRunsTakeTheirDigitAlternative) {
  struct Case {
    std::vector<std::string> glyphs;
    const char* want;
  };
  const std::vector<Case> cases = {
      {{"3", "e", "5"}, "385"},   // no digit alternative: '8'
      {{"3", "s5", "1"}, "351"},  // the digit alternative
      {{"l", "S5"}, "15"},        // an 'l' before it becomes '1'
      {{"e", "4"}, "84"},         // before a digit of its rows
      {{"a", "b"}, "ab"},
  };
  for (const Case& c : cases) {
    Word w = Glyphs(c.glyphs);
    Latin_RepairDigitRuns(w.get());
    EXPECT_EQ(Text(w.get()), c.want);
  }
  const std::unique_ptr<LatinChar> owned(MakeChar({"ab7", 0, 0, 5, 5}));
  LatinChar* ch = owned.get();
  EXPECT_EQ(Latin_PromoteDigitAlternative(ch), 1);
  EXPECT_EQ(Alternatives(ch), "7ba");
  EXPECT_EQ(Latin_PromoteDigitAlternative(ch), 1);
  ch->codes[0] = 'x';
  ch->count = 1;
  EXPECT_EQ(Latin_PromoteDigitAlternative(ch), 0);
}

TEST_F(NeighbourRepairsTest, ZeroAndCapitalOByTheirNeighbours) {
  // Capital-height 'O' between digits of its size is a zero ...
  Word digits = Glyphs({"3", "O", "5"});
  Latin_RepairByNeighbourClasses(run, digits.get());
  EXPECT_EQ(Text(digits.get()), "305");
  // ... and between capitals a letter.
  Word capitals = Glyphs({"A", "O", "B"});
  Latin_RepairByNeighbourClasses(run, capitals.get());
  EXPECT_EQ(Text(capitals.get()), "AOB");
  // A small 'o' after a digit of its height is a zero.
  Word small = Glyphs({"4", "o"});
  Latin_RepairByNeighbourClasses(run, small.get());
  EXPECT_EQ(Text(small.get()), "40");
}

TEST_F(NeighbourRepairsTest, LOneAndCapitalIByTheirNeighbours) {
  struct Case {
    std::vector<std::string> glyphs;
    const char* want;
  };
  const std::vector<Case> cases = {
      {{"lI"}, "I"},                 // a one-character word
      {{"l1", "2", "3"}, "123"},     // before digits
      {{"A", "lI", "B"}, "AIB"},     // between capitals
      {{"h", "e", "1l", "p"}, "help"},  // among small letters
      {{"'", "lI", "m"}, "'Im"},     // after an apostrophe
  };
  for (const Case& c : cases) {
    Word w = Glyphs(c.glyphs);
    Latin_RepairByNeighbourClasses(run, w.get());
    EXPECT_EQ(Text(w.get()), c.want);
  }
}

TEST_F(NeighbourRepairsTest, SlantedHBetweenLettersIsTwoSlashesOrTwoLs) {
  // Only the 'H' leans: "ab:Hcde" is "ab://cde".
  std::vector<CharSpec> specs;
  const std::string text = "ab:Hcde";
  for (size_t i = 0; i < text.size(); ++i)
    specs.push_back({std::string(1, text[i]), static_cast<int>(12 * i), 0, static_cast<int>(12 * i) + 9, 19, 50,
                     text[i] == 'H' ? 1u : 0u});
  Word url(MakeWord(specs));
  Latin_RepairByNeighbourClasses(run, url.get());
  EXPECT_EQ(Text(url.get()), "ab://cde");
  EXPECT_EQ(url->charCount, 8);

  // Most glyphs lean: in five or more characters the 'H' is "ll"; in a
  // shorter word it stays.
  auto slanted = [](const std::string& s) {
    std::vector<CharSpec> v;
    for (size_t i = 0; i < s.size(); ++i)
      v.push_back({std::string(1, s[i]), static_cast<int>(12 * i), 0, static_cast<int>(12 * i) + 9, 19, 50, 1u});
    return Word(MakeWord(v));
  };
  Word hello = slanted("eHcde");
  Latin_RepairByNeighbourClasses(run, hello.get());
  EXPECT_EQ(Text(hello.get()), "ellcde");
  EXPECT_EQ(hello->charCount, 6);
  Word shortWord = slanted("eHcd");
  Latin_RepairByNeighbourClasses(run, shortWord.get());
  EXPECT_EQ(Text(shortWord.get()), "eHcd");
}

TEST_F(NeighbourRepairsTest, SplitsKeepTheWorkArraysInStepWithTheCharacters) {
  // Every 'U' after small letters splits into "ll": the word grows by one
  // at each, and the walk goes on over the shifted characters.
  std::vector<std::string> glyphs = {"x"};
  for (int i = 0; i < 6; ++i) glyphs.push_back("U");
  glyphs.push_back("o");
  glyphs.push_back("4");
  Word w = Glyphs(glyphs, 0, 19, 8);
  Latin_RepairByNeighbourClasses(run, w.get());
  EXPECT_EQ(Text(w.get()), "xllllllllllll04");
  EXPECT_EQ(w->charCount, 15);
  int n = 0;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) ++n;
  EXPECT_EQ(n, 15);
}

TEST_F(NeighbourRepairsTest, BracketPairTheSizeOfTheDigitsIsAZero) {
  // Digits 10 wide and 20 tall; "()" 9 wide together and 18 tall.
  Word w(MakeWord({{"2", 0, 0, 9, 19},
                   {"(", 12, 1, 15, 18},
                   {")", 17, 1, 20, 18},
                   {"5", 23, 0, 32, 19}}));
  Latin_RepairByNeighbourClasses(run, w.get());
  EXPECT_EQ(Text(w.get()), "205");
  ASSERT_EQ(w->charCount, 3);
  const LatinChar* zero = w->chars->next.get();
  EXPECT_EQ(zero->left, 12);
  EXPECT_EQ(zero->right, 20);
  EXPECT_EQ(zero->count, 1);
}

TEST_F(NeighbourRepairsTest, OldStyleNumbersTakeTwoForZ) {
  run.pass.numericWord = 1;
  Word w = Glyphs({"3", "z", "4"});
  Latin_RepairByNeighbourClasses(run, w.get());
  EXPECT_EQ(Text(w.get()), "324");
  run.pass.numericWord = 0;
  Word letters = Glyphs({"a", "z", "e"});
  Latin_RepairByNeighbourClasses(run, letters.get());
  EXPECT_EQ(Text(letters.get()), "aze");
}

}  // namespace
