#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EnglishWordsFixture.h"
#include "LatinFixtures.h"
#include "WordFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/FinalWordPass.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/WordFlags.h"
#include "latin/reseg/ResegmentWord.h"

namespace {

using namespace wordtest;
using Region = std::unique_ptr<LatinLineResult>;
using Word = std::unique_ptr<LatinWordCand>;

using FinalWordPass = latintest::EnglishWordsFixture;

TEST_F(FinalWordPass, WordsJudgedByTheirScores) {
  struct Case {
    const char* name;
    std::string codes;
    std::vector<int> scores;
    uint32_t flags;
    int good;
  } cases[] = {
      {"average 70, bit 0", "abc", {60, 70, 80}, kWordAttr1Majority, 1},
      {"average 70", "abc", {60, 70, 80}, 0, 0},
      {"average 49", "ab", {48, 50}, 0, 1},
      {"average 100, bit 0", "ab", {100, 100}, kWordAttr1Majority, 0},
      // punctuation is judged only at 400, and then the word is bad
      {"a period at 400", "ab.", {10, 10, 400}, kWordAttr1Majority, 0},
      {"a period at 399", "ab.", {10, 10, 399}, 0, 1},
      // a letter at 400 only enters the average
      {"a letter at 400", "abcdefghi", {0, 0, 0, 0, 0, 0, 0, 0, 400}, kWordAttr1Majority, 1},
      {"no letters", "..", {300, 300}, 0, 1},
      {"no characters", "", {}, 0, 1},
  };
  for (const Case& c : cases) {
    Word w(Scored(c.codes, 0, 0, c.flags));
    int i = 0;
    for (LatinChar* ch = w->chars.get(); ch != nullptr; ch = ch->next.get()) ch->scores[0] = static_cast<uint16_t>(c.scores[i++]);
    EXPECT_EQ(Latin_WordReadsWell(w.get()), c.good) << c.name;
  }
}

// Line 1: good then bad words (known words: judged by their scores); line 2:
// a doubtful word the pass cuts again while it may; region 2: one good word.
// The bad count stops the cutting once more than 5 are bad and over two
// thirds of those judged.
TEST_F(FinalWordPass, StopsRecuttingOnMostlyBadText) {
  struct Case {
    int good, bad;
    bool recut;
  } cases[] = {{2, 6, false}, {0, 5, true}, {3, 6, true}};
  const std::vector<uint8_t> image(static_cast<size_t>(400 / 8) * 40, 0);
  for (const Case& c : cases) {
    std::vector<LatinWordCand*> words;
    LatinWordSlot* line1 = MakeLine({});
    std::unique_ptr<LatinWordCand>* tail = &line1->words;
    for (int i = 0; i < c.good + c.bad; ++i) {
      tail->reset(Scored("ab", i < c.good ? 30 : 300, 30 * i, kWordKnownWords));
      tail = &(*tail)->next;
      ++line1->wordCount;
    }
    LatinWordCand* doubtful = Scored("xy", 300, 0, 0, kCharDoubtful);
    LatinWordSlot* line2 = MakeLine({doubtful});
    line1->next.reset(line2);
    Region regions(MakeRegion({}));
    regions->lines.reset(line1);
    regions->next.reset(MakeRegion({MakeLine({Scored("cd", 30, 0)})}));
    LatinTextBlocks blocks(2, LatinTextBlock{});
    blocks[0].codeCount['a'] = blocks[1].codeCount['c'] = 77;  // counted before: counted afresh

    Latin_FinalWordPass(run, regions.get(), &blocks, image.data(), 400);

    const std::string name = std::to_string(c.bad) + " bad of " + std::to_string(c.good + c.bad);
    EXPECT_EQ((doubtful->chars->flags & kCharRecut) != 0, c.recut) << name;
    EXPECT_EQ(blocks[0].codeCount['a'], c.good + c.bad) << name;
    EXPECT_EQ(blocks[0].codeCount['x'], 1) << name;
    EXPECT_EQ(blocks[1].codeCount['c'], 1) << name;
    EXPECT_EQ(run.pass.resegmenting, 0) << name;
    EXPECT_EQ(run.shapeFamily['r'], 'r') << name;
  }
}

// A doubtful word without usable scores takes its line metrics from its
// 200-letter predecessor: the scratch table must hold that one too.
TEST_F(FinalWordPass, ScratchTableHoldsThePredecessor) {
  const std::vector<uint8_t> image(static_cast<size_t>(2200 / 8) * 40, 0);
  LatinWordCand* before = Scored(std::string(200, 'a'), 30, 0, kWordKnownWords);
  LatinWordCand* doubtful = Scored("tt", 300, 2020, 0, kCharDoubtful);  // 't' never votes
  Region regions(MakeRegion({MakeLine({before, doubtful})}));
  Latin_FinalWordPass(run, regions.get(), nullptr, image.data(), 2200);
  EXPECT_TRUE(before->flags & kWordHasGuesses);  // the lines came from the predecessor
  EXPECT_TRUE(doubtful->chars->flags & kCharRecut);
}

}  // namespace
