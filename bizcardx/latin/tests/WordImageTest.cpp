#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "WordFixtures.h"
#include "latin/BitRect.h"
#include "latin/PassState.h"
#include "latin/post/CharSlot.h"
#include "latin/post/WordFlags.h"
#include "latin/reseg/WordImage.h"

namespace {

using namespace wordtest;
using Word = std::unique_ptr<LatinWordCand>;

void SetMetrics(LatinRunContext& run, int upper, int mean, int base, uint8_t seen) {
  Latin_ResetLineMetrics(&run.lineMetrics);
  run.lineMetrics.upperLine = upper;
  run.lineMetrics.meanLine = mean;
  run.lineMetrics.baseLine = base;
  run.lineMetrics.seen = seen;
}

TEST(WordImage, TopRaisedForCutOffTops) {
  LatinRunContext run;
  struct Case {
    const char* name;
    int upper, mean, base, top;
    uint8_t seen;
    int raise;
  } cases[] = {
      // e = top + base - 2 * mean
      {"x-height letters", -2, 30, 40, 30, kSeenSmall, 10},
      {"capital-height letters", -2, 30, 40, 30, kSeenTall | kSeenSmall, 0},
      {"near row 0", -2, 5, 15, 4, kSeenSmall, 4},
      // limited to top - 2 * upper + mean + 1 = 30 - 52 + 30 + 1
      {"upper line above the top", 26, 30, 40, 30, kSeenSmall | kSeenFull, 9},
      {"upper line at the top", 30, 34, 44, 30, kSeenSmall | kSeenFull, 0},
      {"top far from the x-line", -2, 30, 40, 33, kSeenSmall, 0},
      {"no x-line", -2, -2, 40, 30, 0, 0},
      {"baseline 0", -2, 30, 0, 30, kSeenSmall, 0},
  };
  for (const Case& c : cases) {
    SetMetrics(run, c.upper, c.mean, c.base, c.seen);
    Word w(MakeWord({{"a", 0, c.top, 7, c.top + 10}}));
    EXPECT_EQ(Latin_WordTopRaise(run, w.get()), c.raise) << c.name;
  }
  Latin_ResetLineMetrics(&run.lineMetrics);
}

TEST(WordImage, ShapeCheckSkipsManyMarksWithManyCuts) {
  struct Case {
    int width, height, marks, cuts, skip;
  } cases[] = {
      // 40 x 20: more than 4 marks and more than 8 cuts
      {40, 20, 5, 9, 1}, {40, 20, 4, 9, 0}, {40, 20, 5, 8, 0},
      // 20 x 40 the same way round
      {20, 40, 5, 9, 1}, {20, 40, 4, 20, 0},
      // 20 x 20: more than 2 marks and 4 cuts
      {20, 20, 3, 5, 1}, {20, 20, 3, 4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Latin_TooManyMarksForShape(c.width, c.height, c.marks, c.cuts), c.skip)
        << c.width << "x" << c.height << " " << c.marks << " " << c.cuts;
}

// A line image of 64 x 40 with a 6 x 12 block of ink at columns 10..15 from
// row inkTop (none when inkTop < 0).
std::vector<uint8_t> LineImage(int inkTop) {
  std::vector<uint8_t> image(8 * 40, 0);
  for (int y = inkTop; inkTop >= 0 && y < inkTop + 12; ++y)
    for (int x = 10; x < 16; ++x) Latin_SetBit(image.data() + 8 * y, x);
  return image;
}

// Every early way out puts back the word's top and the word-image globals.
TEST(WordImage, TopAndGlobalsRestoredOnEveryWayOut) {
  LatinRunContext run;
  struct Case {
    const char* name;
    int inkTop;
    uint32_t charFlags;
  } cases[] = {
      {"no ink", -1, 0},                        // no components
      {"nothing to re-cut", 20, 0},             // no cut cell
      {"a doubtful glyph", 20, kCharDoubtful},  // through the search
  };
  for (const Case& c : cases) {
    SetMetrics(run, -2, 20, 30, kSeenSmall);  // tops raised by 10 rows
    const std::vector<uint8_t> image = LineImage(c.inkTop);
    Word w(MakeWord({{"n", 10, 20, 15, 31, 300, c.charFlags}}));
    uint8_t sentinel = 0;
    run.pass.wordImage = &sentinel;
    run.pass.wordTopRow = 5;
    std::vector<LatinChar> buffer(128);
    const int n = Latin_ResegmentWordImage(run, w.get(), buffer.data(), image.data(), 64);
    EXPECT_GE(n, 0) << c.name;
    EXPECT_EQ(w->top, 20) << c.name;
    EXPECT_EQ(run.pass.wordImage, &sentinel) << c.name;
    EXPECT_EQ(run.pass.wordTopRow, 5) << c.name;
  }
  run.pass.wordImage = nullptr;
  Latin_ResetLineMetrics(&run.lineMetrics);
}

}  // namespace
