// Re-reading of stored unresolved glyphs (small marks, refusals, the item's
// size) and the word guide lines voted from a word's characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LatinFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/RereadUnresolved.h"
#include "latin/WordGuideLines.h"
#include "latin/WordImagePool.h"

namespace {

// A pool holding one item of the glyph with count components stored.
struct Pool {
  LatinRunContext& run;
  Pool(LatinRunContext& context, const std::vector<uint8_t>& bits, int w, int h, int count, int storedW = -1)
      : run(context) {
    Latin_MakeWordImagePool(run);
    std::vector<uint8_t> item = Latin_NewPoolItem(storedW > 0 ? storedW : w, h, count);
    std::memcpy(Latin_PoolItemBits(item.data()), bits.data(),
                std::min(bits.size(), static_cast<size_t>((w + 7) / 8 * h)));
    Latin_PoolItemBits(item.data())[(w + 7) / 8 * h] = static_cast<uint8_t>(count);
    run.wordImagePool->push_back(std::move(item));
  }
  ~Pool() { Latin_FreeWordImagePool(run); }
};

struct Read {
  LatinRunContext& run;
  int n = 0;
  LatinChar out[128]{};
  // The glyph at rows top.. of a word of rows 0..39 and columns 0..99.
  Read(LatinRunContext& context, int w, int h, int top, int left = 10) : run(context) {
    Latin_ResetLineMetrics(&run.lineMetrics);
    run.lineMetrics.seen = 0;
    const int rows[2] = {top, top + h - 1}, columns[2] = {left, left + w - 1};
    const int wordRows[2] = {0, 39}, wordColumns[2] = {0, 99};
    n = Latin_RereadUnresolved(run, 0, out, rows, columns, wordRows, wordColumns);
  }
};

TEST(RereadUnresolvedTest, SmallMarksBySizeAndPlace) {
  LatinRunContext run;
  Latin_SetupLetterClasses();
  run.ResetShapeFamilies();
  struct Case {
    const char* name;
    int w, h, top;
    uint16_t want;
  };
  const std::vector<Case> cases = {{"flat dash", 12, 4, 20, '-'},
                                   {"low dot", 5, 5, 33, '.'},
                                   {"high dot", 5, 5, 2, '\''}};
  for (const Case& c : cases) {
    Pool pool(run, latintest::Block(c.w, c.h), c.w, c.h, 1);
    Read r(run, c.w, c.h, c.top);
    ASSERT_EQ(r.n, 1) << c.name;
    EXPECT_EQ(r.out[0].codes[0], c.want) << c.name;
  }
}

TEST(RereadUnresolvedTest, RefusedGlyphsReadNothing) {
  LatinRunContext run;
  Latin_SetupLetterClasses();
  run.ResetShapeFamilies();
  struct Case {
    const char* name;
    int w, count, storedW;
  };
  // Too many components for the glyph, too many in a narrow glyph, and an
  // item of another character's size.
  const std::vector<Case> cases = {{"31 components", 200, 31, -1}, {"21 in 80 columns", 80, 21, -1},
                                   {"item of another size", 12, 1, 13}};
  for (const Case& c : cases) {
    Pool pool(run, latintest::Block(c.w, 4), c.w, 4, c.count, c.storedW);
    Read r(run, c.w, 4, 20);
    EXPECT_EQ(r.n, 0) << c.name;
  }
}

// A word of characters (code, top, bottom), each 10 columns wide.
struct Word {
  LatinRunContext& run;
  std::vector<LatinChar*> chars;
  LatinWordCand word{};
  explicit Word(LatinRunContext& context, const std::vector<std::vector<int>>& spec) : run(context) {
    std::unique_ptr<LatinChar>* tail = &word.chars;
    for (size_t i = 0; i < spec.size(); ++i) {
      *tail = std::make_unique<LatinChar>();
      LatinChar& c = **tail;
      tail = &c.next;
      chars.push_back(&c);
      c.count = 1;
      c.codes[0] = static_cast<uint16_t>(spec[i][0]);
      c.top = static_cast<int16_t>(spec[i][1]);
      c.bottom = static_cast<int16_t>(spec[i][2]);
      c.left = static_cast<int16_t>(12 * i);
      c.right = static_cast<int16_t>(12 * i + 9);
    }
    word.charCount = static_cast<int16_t>(spec.size());
  }
  LatinZoneGuess Lines() {
    LatinZoneGuess g{};
    Latin_ResetLineMetrics(&g);
    g.seen = 0;
    Latin_WordGuideLines(run, &word, &g);
    return g;
  }
};

TEST(WordGuideLinesTest, CapitalsAloneAndTheInitialCapital) {
  LatinRunContext run;
  Latin_SetupLetterClasses();
  run.ResetShapeFamilies();
  // Capitals only: one set of tall letters, its mean line a third of their
  // height below the upper line.
  const LatinZoneGuess caps = Word(run, {{'H', 10, 39}, {'E', 10, 39}, {'L', 10, 39}}).Lines();
  EXPECT_EQ(caps.seen & 3, 1);
  EXPECT_EQ(caps.upperLine, 10);
  EXPECT_EQ(caps.baseLine, 39);
  EXPECT_EQ(caps.meanLine, 20);
  // An initial capital before small letters of one height stays out of the
  // votes: the set is the small letters'.
  const LatinZoneGuess initial = Word(run, {{'H', 10, 39}, {'m', 20, 39}, {'n', 20, 39}, {'u', 20, 39}}).Lines();
  EXPECT_EQ(initial.seen & 3, 2);
  EXPECT_EQ(initial.meanLine, 20);
  EXPECT_EQ(initial.baseLine, 39);
  // The same small letters after a small letter vote with it.
  const LatinZoneGuess small = Word(run, {{'m', 20, 39}, {'n', 20, 39}, {'u', 20, 39}}).Lines();
  EXPECT_EQ(small.meanLine, 20);
}

TEST(WordGuideLinesTest, SlantedReadingSetsTheSlantFlag) {
  LatinRunContext run;
  Latin_SetupLetterClasses();
  run.ResetShapeFamilies();
  run.pass.slant = 0;
  Word w(run, {{'a', 20, 39}});
  w.chars[0]->flags = 1;
  w.Lines();
  EXPECT_EQ(run.pass.slant, 1);
  run.pass.slant = 0;
}

}  // namespace
