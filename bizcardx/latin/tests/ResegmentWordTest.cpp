#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EnglishWordsFixture.h"
#include "LatinFixtures.h"
#include "WordFixtures.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "latin/post/WordFlags.h"
#include "latin/reseg/ResegmentWord.h"

namespace {

using namespace wordtest;
using Word = std::unique_ptr<LatinWordCand>;

// Characters 8 wide with gap 2 on rows 0..19, one code each, given scores
// and flags.
Word MakeScored(const std::string& codes, const std::vector<int>& scores, const std::vector<uint32_t>& flags = {}) {
  std::vector<CharSpec> specs;
  for (size_t i = 0; i < codes.size(); ++i) {
    const int x = static_cast<int>(i) * 10;
    specs.push_back({std::string(1, codes[i]), x, 0, x + 7, 19, i < scores.size() ? scores[i] : 50,
                     i < flags.size() ? flags[i] : 0u});
  }
  return Word(MakeWord(specs));
}

// 'R' for characters carrying 0x200, 'D' for 0x100 only, '.' for neither.
std::string Marks(const LatinWordCand* w) {
  std::string s;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
    s += (c->flags & kCharRecut) != 0 ? 'R' : (c->flags & kCharDoubtful) != 0 ? 'D' : '.';
  return s;
}

class ResegmentWord : public latintest::EnglishWordsFixture {
 protected:
  ResegmentWord() : EnglishWordsFixture({"the", "cat", "example"}) {}
};

TEST_F(ResegmentWord, WhichWordsAreCutAgain) {
  constexpr uint32_t J = kCharJoinedPrev, M = kCharMarkAttr;
  struct Case {
    const char* name;
    std::string codes;
    std::vector<int> scores;
    std::vector<uint32_t> flags;
    int needs;
    bool known;
  } cases[] = {
      {"digits and punctuation", "12-3.4", {300, 300, 300, 300, 300, 300}, {}, 0, false},
      {"doubtful letters", "hxllo", {50, 300, 50, 50, 50}, {}, 1, false},
      {"a word-list word", "cat", {300, 300, 300}, {}, 0, true},
      // five unjoined characters all at 100 or worse: a + b = 5 > 3, a' + b' = 5
      {"hopeless five", "hxllo", {100, 120, 300, 100, 100}, {}, 0, false},
      // one good score breaks a' + b' >= n
      {"four poor of five", "hxllo", {100, 120, 300, 100, 99}, {}, 1, false},
      // joined characters with marks count once, in a
      // joined characters count in a when they carry 0x40
      {"joined, marked, poor", "hxllo", {100, 100, 100, 100, 100}, {J | M, J | M, J | M, J | M, J | M}, 0, false},
      {"joined, poor", "hxllo", {100, 100, 100, 100, 100}, {J, J, J, J, J}, 1, false},
      {"four characters", "hxll", {100, 120, 300, 100}, {}, 1, false},
  };
  for (const Case& c : cases) {
    Word w = MakeScored(c.codes, c.scores, c.flags);
    EXPECT_EQ(Latin_NeedsResegmentation(w.get(), nullptr), c.needs) << c.name;
    EXPECT_EQ((w->flags & kWordKnownWords) != 0, c.known) << c.name;
  }
}

TEST_F(ResegmentWord, LineEndHyphenJoinsTheNextLinesFirstWord) {
  Word w = MakeScored("exam-", {300, 300, 300, 300, 50});
  Word next = MakeScored("ple", {300, 300, 300});
  const LatinChar* hyphen = w->chars->next->next->next->next.get();
  EXPECT_EQ(Latin_NeedsResegmentation(w.get(), next.get()), 0);
  EXPECT_TRUE(w->flags & kWordKnownWords);
  EXPECT_TRUE(next->flags & kWordKnownWords);
  EXPECT_EQ(w->charCount, 5);
  EXPECT_EQ(w->chars->next->next->next->next.get(), hyphen);
  EXPECT_EQ(hyphen->next, nullptr);

  // Without the next line the hyphen stays in the word, which is no word.
  Word alone = MakeScored("exam-", {300, 300, 300, 300, 50});
  EXPECT_EQ(Latin_NeedsResegmentation(alone.get(), nullptr), 1);
  EXPECT_FALSE(alone->flags & kWordKnownWords);
}

TEST_F(ResegmentWord, SuspectMarksSpreadToUnreliableNeighbours) {
  constexpr uint32_t D = kCharDoubtful;
  struct Case {
    const char* name;
    std::vector<int> scores;
    std::vector<uint32_t> flags;
    const char* marks;
  } cases[] = {
      // the left neighbour reliable: the walk back ends at once, unmarked;
      // rightward up to the first reliable neighbour
      {"reliable left", {50, 50, 200, 300, 60, 50}, {0, 0, D, 0, 0, 0}, "..DRR."},
      // unreliable left neighbours are taken up to and including a reliable one
      {"unreliable left", {50, 40, 150, 200, 200, 50}, {0, 0, 0, D, 0, 0}, ".RRRRR"},
      // a left neighbour scores from 1 to 100 to end the walk
      {"left at 0", {0, 300, 50}, {0, D, 0}, "RRR"},
      {"left at 100", {100, 300, 50}, {0, D, 0}, ".DR"},
      {"at the start", {300, 200, 50}, {D, 0, 0}, "RRR"},
      // the forward walk passes over the second doubtful one
      {"two doubtful", {50, 300, 300, 50, 50}, {D, 0, D, 0, 0}, "RRDR."},
      {"nothing doubtful", {300, 300}, {0, 0}, ".."},
  };
  for (const Case& c : cases) {
    Word w = MakeScored(std::string(c.scores.size(), 'a'), c.scores, c.flags);
    EXPECT_EQ(Latin_SpreadSuspectMarks(w.get()), std::string(c.marks).find_first_not_of('.') == std::string::npos)
        << c.name;
    EXPECT_EQ(Marks(w.get()), c.marks) << c.name;
  }

  // Characters of the same box as the last one marked are marked too.
  Word same = MakeScored("abcd", {50, 300, 50, 50}, {0, D, 0, 0});
  LatinChar* third = same->chars->next->next.get();
  LatinChar* fourth = third->next.get();
  fourth->left = third->left;
  fourth->right = third->right;
  Latin_SpreadSuspectMarks(same.get());
  EXPECT_EQ(Marks(same.get()), ".DRR");
}

// Run records of the new reading: one code each with the given columns.
std::vector<LatinChar> RunRecords(const std::string& codes, const std::vector<std::pair<int, int>>& columns, int score = 40) {
  std::vector<LatinChar> run(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    run[i].count = 1;
    run[i].codes[0] = static_cast<uint8_t>(codes[i]);
    run[i].scores[0] = static_cast<uint16_t>(score);
    run[i].left = static_cast<int16_t>(columns[i].first);
    run[i].right = static_cast<int16_t>(columns[i].second);
    run[i].bottom = 19;
    run[i].sameWordNext = i + 1 < codes.size();
  }
  return run;
}

TEST_F(ResegmentWord, MergeReplacesTheRecutCharacters) {
  constexpr uint32_t R = kCharRecut;
  // "am" where the 'm' (20..27) was re-cut as "rn"; the kept 'a' and 'e' stay.
  Word w = MakeScored("ame", {50, 300, 50}, {0, R, 0});
  std::vector<LatinChar> run = RunRecords("rn", {{10, 13}, {14, 17}});
  w->chars->next->left = 10;
  w->chars->next->right = 17;
  Word reading = std::make_unique<LatinWordCand>();
  Latin_MergeResegmentedChars(w.get(), run.data(), 2, reading.get());
  EXPECT_EQ(Text(reading.get()), "arne");
  EXPECT_EQ(reading->charCount, 4);

  // A re-cut character reaching past the run's end goes once the run is used up.
  Word tail = MakeScored("ab", {50, 300}, {0, R});
  std::vector<LatinChar> one = RunRecords("h", {{2, 6}});
  Word merged = std::make_unique<LatinWordCand>();
  Latin_MergeResegmentedChars(tail.get(), one.data(), 1, merged.get());
  EXPECT_EQ(Text(merged.get()), "ah");
}

TEST_F(ResegmentWord, WriteBackExchangesOnlyAChangedReadingThatScoresBetter) {
  constexpr uint32_t R = kCharRecut;
  // Same codes: 0x200 only, the chain stays.
  Word same = MakeScored("am", {50, 300}, {0, R});
  const LatinChar* oldChain = same->chars.get();
  std::vector<LatinChar> m = RunRecords("m", {{10, 17}});
  EXPECT_EQ(Latin_ApplyResegmentedWord(same.get(), m.data(), 1), 1);
  EXPECT_EQ(same->chars.get(), oldChain);
  EXPECT_EQ(same->flags & (kWordResegmented | kWordReadingChanged), kWordResegmented);

  // New codes: the word takes the reading's chain, count and flags.
  Word changed = MakeScored("am", {50, 300}, {0, R});
  changed->flags = kWordHasGuesses;
  std::vector<LatinChar> rn = RunRecords("rn", {{10, 13}, {14, 17}});
  EXPECT_EQ(Latin_ApplyResegmentedWord(changed.get(), rn.data(), 2), 1);
  EXPECT_EQ(Text(changed.get()), "arn");
  EXPECT_EQ(changed->charCount, 3);
  EXPECT_EQ(changed->flags, kWordResegmented | kWordReadingChanged);

  // New codes scoring worse than the word's: the word keeps its chain and
  // is judged by it ("ext" must not become "efi" at higher distances).
  Word worse = MakeScored("am", {20, 30}, {0, R});
  const LatinChar* kept = worse->chars.get();
  std::vector<LatinChar> poor = RunRecords("rn", {{10, 13}, {14, 17}}, 60);
  EXPECT_EQ(Latin_ApplyResegmentedWord(worse.get(), poor.data(), 2), 1);
  EXPECT_EQ(worse->chars.get(), kept);
  EXPECT_EQ(Text(worse.get()), "am");
  EXPECT_EQ(worse->flags & (kWordResegmented | kWordReadingChanged), kWordResegmented);
  // More, smaller pieces at a lower average but a higher sum are no better
  // (40 + 40 against 40 + 30 + 30), nor is an equal sum.
  Word overcut = MakeScored("am", {40, 40}, {0, R});
  std::vector<LatinChar> pieces = RunRecords("rn", {{10, 13}, {14, 17}}, 30);
  Latin_ApplyResegmentedWord(overcut.get(), pieces.data(), 2);
  EXPECT_EQ(Text(overcut.get()), "am");
  Word tie = MakeScored("am", {40, 40}, {0, R});
  std::vector<LatinChar> even = RunRecords("rn", {{10, 13}, {14, 17}}, 20);
  Latin_ApplyResegmentedWord(tie.get(), even.data(), 2);
  EXPECT_EQ(Text(tie.get()), "am");
  // Punctuation counts in the comparison: a ')' at 300 gives way to a 'c'
  // at 60, though the word's letters alone summed 20.
  Word paren = MakeScored("a)", {20, 300}, {0, R});
  std::vector<LatinChar> letter = RunRecords("c", {{10, 17}}, 60);
  Latin_ApplyResegmentedWord(paren.get(), letter.data(), 1);
  EXPECT_EQ(Text(paren.get()), "ac");
  // A kept word that reads poorly is reported poor.
  Word hopeless = MakeScored("am", {120, 130}, {0, R});
  std::vector<LatinChar> poorer = RunRecords("rn", {{10, 13}, {14, 17}}, 200);
  EXPECT_EQ(Latin_ApplyResegmentedWord(hopeless.get(), poorer.data(), 2), 0);
  EXPECT_EQ(Text(hopeless.get()), "am");

  // Nothing found: 0, the word unchanged.
  Word none = MakeScored("am", {50, 300}, {0, R});
  EXPECT_EQ(Latin_ApplyResegmentedWord(none.get(), nullptr, 0), 0);
  EXPECT_EQ(none->flags, 0u);
}

TEST_F(ResegmentWord, TheFirstReadingIsJudgedWithoutPunctuation) {
  constexpr uint32_t R = kCharRecut;
  struct Case {
    const char* name;
    std::string codes;
    int score;
    uint32_t runFlags;
    int good;
  } cases[] = {
      {"average 49", "n", 49, 0, 1},
      {"average 50, upright", "n", 50, 0, 0},
      {"average 50, slanted", "n", 50, kCharSlanted, 1},
      {"average 100, slanted", "n", 100, kCharSlanted, 0},
      // the period at 300 is not judged: the average stays that of 'a' and 'n'
      {"a period", "n.", 48, 0, 1},
      {"a period, average 50", "n.", 50, 0, 0},
  };
  for (const Case& c : cases) {
    Word w = MakeScored("am", {c.score, 400}, {0, R});  // the new reading sums lower
    std::vector<LatinChar> run = RunRecords(c.codes, {{10, 17}, {18, 19}}, c.score);
    for (LatinChar& r : run) r.flags = c.runFlags;
    if (c.codes.size() > 1) run[1].scores[0] = 300;
    w->chars->flags |= c.runFlags;
    EXPECT_EQ(Latin_ApplyResegmentedWord(w.get(), run.data(), static_cast<int>(run.size())), c.good) << c.name;
  }
}

}  // namespace
