/*
 * Runs the post-processing of recognized words over small made regions and checks the codes,
 * flags, boxes, blank counts and text blocks it leaves. Some tests take the whole path through
 * Latin_PostProcessWords, which changes the chain in place and returns one block per region; the
 * others call a single step, such as the attribute vote, the overlap removal or the line repair.
 * The region owns its lines, words and characters, so the raw word pointers kept by a test hold
 * only while the region lives and still has that word.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "WordFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/post/WordFlags.h"
#include "latin/post/WordPostProcess.h"

namespace {

using wordtest::CharSpec;
using wordtest::Letters;
using wordtest::MakeLine;
using wordtest::MakeRegion;
using wordtest::MakeWord;
using wordtest::Text;

using Region = std::unique_ptr<LatinLineResult>;

class WordPostProcess : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    run.pass.resegmenting = 0;
    // No image is attached: the codes, scores, flags and boxes of the made words are all the input
    // there is.
    run.pass.currentImage = nullptr;
  }
};

TEST_F(WordPostProcess, RegionsWithoutLinesGetZeroedBlocks) {
  Region regions(MakeRegion({}));
  regions->next.reset(MakeRegion({}));
  regions->left = 7;
  const LatinTextBlocks blocks = Latin_PostProcessWords(run, regions.get());
  ASSERT_EQ(blocks.size(), 2u);
  const LatinTextBlock zero{};
  for (const LatinTextBlock& b : blocks) {
    EXPECT_EQ(b.flags, 0u);
    EXPECT_EQ(std::memcmp(b.codeCount, zero.codeCount, sizeof zero.codeCount), 0);
  }
  EXPECT_EQ(regions->lines, nullptr);
  EXPECT_EQ(regions->left, 7);
}

// A lone capital look-alike of small height is read with the next word's
// lines (it becomes small) and is its own word again afterwards; a lone
// l-shape is never joined and keeps its code.
TEST_F(WordPostProcess, LoneCharacterJoinsNextWordForItsZones) {
  struct Case {
    const char* lone;
    char want;
  };
  for (const Case& c : {Case{"Oo", 'o'}, Case{"Ii", 'I'}}) {
    // The box starts at row 6 like the 'm' and 'n' and not at row 0 like the 'H', so only the next
    // word can show that it has x-height.
    LatinWordCand* w = MakeWord({{c.lone, 0, 6, 9, 19}});
    LatinWordCand* n = MakeWord({{"Hh", 13, 0, 22, 19}, {"mn", 25, 6, 34, 19}, {"nm", 37, 6, 46, 19}});
    Region regions(MakeRegion({MakeLine({w, n})}));
    LatinTextBlocks blocks = Latin_PostProcessWords(run, regions.get());
    LatinWordSlot* line = regions->lines.get();
    ASSERT_EQ(line->wordCount, 2);
    EXPECT_EQ(line->words->charCount, 1);
    // The chain must be cut again where the words were joined, or the first word would still reach
    // the three characters of the second.
    EXPECT_EQ(line->words->chars->next, nullptr);
    EXPECT_EQ(line->words->chars->codes[0], c.want) << c.lone;
    EXPECT_EQ(line->words->next->charCount, 3);
    EXPECT_EQ(Text(line->words->next.get()), "Hmn");
  }
}

// W's repairs merge a backslash and a 'v' into 'w'; the next word's single
// character is still resolved against its own slot.
TEST_F(WordPostProcess, JoinedWordKeepsItsSlotsAfterTheFirstMerges) {
  // Joined, the words have four characters; the merge of columns 12..17 and 18..27 leaves three. A
  // slot index counted after the merge would be one too low for the last character.
  LatinWordCand* w = MakeWord({{"Hh", 0, 0, 9, 19}, {"\\/", 12, 6, 17, 19}, {"vy", 18, 6, 27, 19}});
  LatinWordCand* n = MakeWord({{"Oo", 31, 6, 40, 19}});
  Region regions(MakeRegion({MakeLine({w, n})}));
  LatinTextBlocks blocks = Latin_PostProcessWords(run, regions.get());
  const LatinWordSlot* line = regions->lines.get();
  ASSERT_EQ(line->wordCount, 2);
  EXPECT_EQ(Text(line->words.get()), "Hw");
  EXPECT_EQ(line->words->charCount, 2);
  EXPECT_EQ(line->words->chars->next->right, 27);
  EXPECT_EQ(Text(line->words->next.get()), "o");
}

// A word read as initial capital after a word of capitals is taken as
// capitals; a word without a guess of its own takes the one guess of the
// word before it.
TEST_F(WordPostProcess, CaseAndGuessCarryOverFromThePreviousWord) {
  LatinWordCand* capitals = MakeWord({{"H", 0, 0, 9, 19}, {"E", 12, 6, 21, 19}});
  // The same shape without a word of capitals before it would read as an initial with small
  // letters. Each o-shape starts with 'o' as its first code, so "HOO" shows that the case really
  // was changed.
  LatinWordCand* initial = MakeWord({{"H", 60, 0, 69, 19}, {"oO", 72, 6, 81, 19}, {"oO", 84, 6, 93, 19}});
  Region carried(MakeRegion({MakeLine({capitals, initial})}));
  LatinTextBlocks blocks = Latin_PostProcessWords(run, carried.get());
  EXPECT_EQ(capitals->flags & (kWordStyleCapitals | kWordStyleInitial), kWordStyleCapitals);
  EXPECT_EQ(initial->flags & (kWordStyleCapitals | kWordStyleInitial), kWordStyleCapitals);
  EXPECT_EQ(Text(initial), "HOO");

  LatinWordCand* guessed = MakeWord({{"H", 0, 0, 9, 19}, {"oO", 12, 6, 21, 19}, {"oO", 24, 6, 33, 19}});
  // 'o' is the only alternative of both characters, so the "OO" comes from a change of case and
  // not from picking another alternative.
  LatinWordCand* bare = MakeWord({{"o", 60, 0, 69, 19}, {"o", 72, 0, 81, 19}});
  Region inherited(MakeRegion({MakeLine({guessed, bare})}));
  blocks = Latin_PostProcessWords(run, inherited.get());
  EXPECT_NE(bare->flags & kWordHasGuesses, 0u);
  EXPECT_EQ(Text(bare), "OO");  // as tall as the inherited capitals
}

TEST_F(WordPostProcess, FirstWordIndentByMeanLetterHeight) {
  struct Case {
    int left;
    int spaces;
  };
  for (const Case& c : {Case{40, 4}, Case{3, 0}, Case{0, 0}}) {
    // The letters fill rows 10..19, ten in height, so an indent of 40 columns makes 40 / 10 = 4
    // blanks and one of 3 columns makes none.
    LatinWordCand* first = Letters({"a", "e", "m", "n", "r"}, c.left, 10, 19);
    LatinWordCand* second = Letters({"n", "e", "a", "r"}, c.left + 80, 10, 19);
    Region regions(MakeRegion({MakeLine({first, second})}));
    // MakeRegion took the left edge from the line itself, which would leave no indent to measure.
    regions->left = 0;
    LatinTextBlocks blocks = Latin_PostProcessWords(run, regions.get());
    const LatinWordSlot* line = regions->lines.get();
    EXPECT_EQ(line->left, 0);
    EXPECT_EQ(line->words->spacesBefore, c.spaces) << c.left;
    EXPECT_EQ(line->words->next->spacesBefore, 1);
    EXPECT_EQ(line->top, 10);
    EXPECT_EQ(line->bottom, 19);
  }
}

TEST_F(WordPostProcess, AttributeWordsOverAQuarterMarkTheBlock) {
  // Of eight words, three are over a quarter; two are exactly a quarter and must not mark the
  // block.
  for (int attributed : {3, 2}) {
    std::vector<LatinWordCand*> words;
    for (int i = 0; i < 8; ++i) {
      LatinWordCand* w = Letters({"nm", "nm"}, 60 * i, 6, 19);
      if (i < attributed)
        for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) c->flags |= kCharAttr4;
      words.push_back(w);
    }
    // MakeLine takes an initializer list, which a vector cannot supply, so the words are linked by
    // hand and the count and box are set here too.
    LatinWordSlot* line = MakeLine({});
    std::unique_ptr<LatinWordCand>* tail = &line->words;
    for (LatinWordCand* w : words) {
      tail->reset(w);
      tail = &w->next;
      ++line->wordCount;
    }
    line->right = 480;
    line->bottom = 19;
    Region regions(MakeRegion({line}));
    LatinTextBlocks blocks = Latin_PostProcessWords(run, regions.get());
    EXPECT_EQ(blocks[0].flags & kTextBlockAttrWords, attributed == 3 ? kTextBlockAttrWords : 0u) << attributed;
    EXPECT_EQ(regions->lines->words->attrMajority, 1);
    EXPECT_EQ(blocks[0].codeCount['n'], 16);
  }
}

TEST_F(WordPostProcess, VoteMakesAlternativesUniqueAndFoldsLigatures) {
  LatinWordCand* w = MakeWord({{"ecez", 0, 0, 9, 9, 50, kCharSlanted}, {"xyx", 10, 0, 19, 9, 50, kCharSlanted}});
  // The alternatives are now e, c, e, o with scores 50, 60, 70, 80. Dropping the second 'e' moves
  // the 'o' down to index 2 together with its 80, and the freed last entry is zeroed.
  w->chars->codes[3] = 'o';
  w->chars->next->codes[1] = 21;  // a ligature class takes the first code
  Region regions(MakeRegion({MakeLine({w})}));
  int words = 0, attrWords = 0;
  Latin_VoteWordAttributes(regions->lines.get(), &words, &attrWords);
  const LatinChar* c = w->chars.get();
  EXPECT_EQ(wordtest::Alternatives(c), "eco");
  EXPECT_EQ(c->scores[2], 80);  // the 'o' kept its own score
  EXPECT_EQ(c->codes[3], 0);
  EXPECT_EQ(c->scores[3], 0);
  EXPECT_EQ(wordtest::Alternatives(c->next.get()), "x");
  EXPECT_EQ(words, 1);
  // The slant sets the word's own majority flag but does not make it an attribute word in this
  // count.
  EXPECT_EQ(attrWords, 0);
  EXPECT_EQ(w->flags, kWordAttr1Majority);
}

TEST_F(WordPostProcess, CountLineCodes) {
  LatinWordCand* w = MakeWord({{"a", 0, 0, 9, 14, 120},         // weak x-height letter over 13 rows
                               {"a", 10, 0, 19, 12, 120},        // 13 rows: not counted weak
                               {"H", 20, 0, 29, 20, 101, kCharJoinedNext},
                               {"H", 30, 0, 39, 20, 100, kCharMarkAttr}});
  Region regions(MakeRegion({MakeLine({w})}));
  LatinTextBlock block{};
  Latin_CountLineCodes(regions->lines.get(), &block);
  EXPECT_EQ(block.codeCount['a'], 2);
  EXPECT_EQ(block.codeCount['H'], 2);
  EXPECT_EQ(block.weakTallCount['a'], 1);
  // The two 'H' score 101 and 100 and just one counts as weak, so the limit lies between them.
  EXPECT_EQ(block.weakTallCount['H'], 1);
  EXPECT_EQ(block.joinedCount['H'], 1);
  EXPECT_EQ(block.markCount['H'], 1);
}

// A box both overlapping lines hold stays only in the first; the word it
// emptied goes, and so does its line. Nested boxes lose the inner one.
TEST_F(WordPostProcess, OverlapDuplicatesLeaveTheFirstLine) {
  LatinWordCand* a = MakeWord({{"a", 0, 0, 9, 19}, {"b", 12, 0, 21, 19}});
  LatinWordCand* dup = MakeWord({{"b", 12, 0, 21, 19}});
  Region regions(MakeRegion({MakeLine({a}), MakeLine({dup})}));
  Latin_DropOverlapDuplicates(regions.get());
  ASSERT_EQ(regions->lineCount, 1);
  ASSERT_EQ(regions->lines->next, nullptr);
  EXPECT_EQ(Text(regions->lines.get()), "ab");

  LatinWordCand* outer = MakeWord({{"o", 0, 0, 19, 19}, {"x", 30, 0, 39, 19}});
  // Losses go both ways: the 'i' lies inside the first line's 'o' and leaves the second line,
  // while this 'X' encloses the first line's 'x', which leaves the first.
  LatinWordCand* inner = MakeWord({{"i", 2, 2, 8, 17}, {"X", 28, 0, 41, 20}, {"y", 50, 0, 59, 19}});
  Region nested(MakeRegion({MakeLine({outer}), MakeLine({inner})}));
  Latin_DropOverlapDuplicates(nested.get());
  ASSERT_EQ(nested->lineCount, 2);
  EXPECT_EQ(Text(nested->lines.get()), "o");  // its 'x' lay inside the later 'X'
  EXPECT_EQ(nested->lines->words->charCount, 1);
  // The boxes are taken again from what is left: without the 'x' the right edge falls from 39 to
  // 19, for the word and its line alike.
  EXPECT_EQ(nested->lines->words->right, 19);
  EXPECT_EQ(nested->lines->right, 19);
  const LatinWordCand* second = nested->lines->next->words.get();
  EXPECT_EQ(Text(second), "Xy");
  EXPECT_EQ(second->charCount, 2);
  EXPECT_EQ(second->left, 28);
}

TEST_F(WordPostProcess, ClearWorkFlagsKeepsRecognitionAttributes) {
  // Of the bits set here the character keeps only the lowest three and the word only the lowest
  // two.
  LatinWordCand* w = MakeWord({{"a", 0, 0, 9, 19, 50, 0xABCD01F7u}}, 0x14F3u);
  Region regions(MakeRegion({MakeLine({w})}));
  Latin_ClearWorkFlags(regions.get());
  EXPECT_EQ(w->flags, 0x3u);
  EXPECT_EQ(w->chars->flags, 0x7u);
}

TEST_F(WordPostProcess, SlotTableGrowsBySteps) {
  struct Case {
    int capacity, count, grown;
  };
  for (const Case& c : {Case{128, 128, 128}, Case{128, 129, 256}, Case{128, 300, 384}, Case{256, 257, 384}}) {
    LatinSlotTable slots(static_cast<size_t>(c.capacity), LatinCharSlot{});
    ASSERT_EQ(Latin_GrowSlotTable(&slots, c.count), 1);
    EXPECT_EQ(Latin_Size(slots), c.grown) << c.count;
  }
  LatinSlotTable fresh;
  ASSERT_EQ(Latin_GrowSlotTable(&fresh, 2), 1);
  EXPECT_EQ(Latin_Size(fresh), kSlotTableStep);
}

// A count beyond a word's 16-bit count leaves the caller's table.
TEST_F(WordPostProcess, RefusedGrowthKeepsTheOldTable) {
  LatinSlotTable slots(kSlotTableStep, LatinCharSlot{});
  // A mark in the last entry and the address of the data show that a refused growth neither clears
  // nor moves the table.
  slots[kSlotTableStep - 1].zones = 1;
  const LatinCharSlot* before = slots.data();
  EXPECT_EQ(Latin_GrowSlotTable(&slots, 1 << 30), 0);
  EXPECT_EQ(slots.data(), before);
  EXPECT_EQ(Latin_Size(slots), kSlotTableStep);
  EXPECT_EQ(slots[kSlotTableStep - 1].zones, 1);
}

TEST_F(WordPostProcess, RepairLineRerunsMarkedWordsAndWidensRows) {
  LatinWordCand* marked = MakeWord({{"Hh", 0, 0, 9, 19}, {"Oo", 12, 6, 21, 19}, {"Oo", 24, 6, 33, 19}}, kWordRerepair);
  // This word has the same shape as the marked one and would also read "Hoo" if repaired, so its
  // unchanged "HOO" shows that the last argument reruns marked words only.
  LatinWordCand* plain = MakeWord({{"Hh", 40, 0, 49, 22}, {"Oo", 52, 6, 61, 22}, {"Oo", 64, 6, 73, 22}});
  Region regions(MakeRegion({MakeLine({marked, plain})}));
  LatinWordSlot* line = regions->lines.get();
  // The rows are made too narrow on purpose; the words span 0..22, and the first call must widen
  // the line to that without touching the codes.
  line->top = 3;
  line->bottom = 12;
  LatinSlotTable slots(1, LatinCharSlot{});
  Latin_RepairLine(run, line, &slots, 0);
  EXPECT_EQ(Text(line), "HOO HOO");
  EXPECT_EQ(line->top, 0);
  EXPECT_EQ(line->bottom, 22);
  Latin_RepairLine(run, line, &slots, 1);
  EXPECT_EQ(Text(line->words.get()), "Hoo");
  EXPECT_EQ(Text(line->words->next.get()), "HOO");
  // One slot is too few for words of three characters. Growth adds a whole step to the present
  // size and does not round up to a multiple of the step.
  EXPECT_EQ(Latin_Size(slots), 1 + kSlotTableStep);
}

}  // namespace
