// The search's thresholds on candidates read through the splitter's cell
// reader, scripted: a word cell of three blocks of ink between four straight
// cuts, each span of blocks reading what the case gives it (a span without a
// reading is '~' at 1000).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LatticeFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/reseg/SegmentationSearch.h"
#include "latin/split/SplitterRules.h"

namespace {

struct Reading {
  char code;
  int distance;  // also the score: a lone candidate keeps it up to 150
};
// Keyed by the first and last block a piece covers (a cut's column belongs to
// both of its sides).
std::map<std::pair<int, int>, Reading> g_script;

int Scripted(LatinCell* cell, int, int) {
  std::memset(cell->codes, 0, sizeof cell->codes);
  std::memset(cell->distances, 0, sizeof cell->distances);
  const auto it = g_script.find({(cell->box.left + 1) / 10, cell->box.right / 10});
  if (it == g_script.end()) {
    cell->candidateCount = 0;
    cell->score = 10000;
    return 10000;
  }
  cell->codes[0] = static_cast<uint8_t>(it->second.code);
  cell->distances[0] = static_cast<uint16_t>(it->second.distance);
  cell->candidateCount = 1;
  cell->score = static_cast<int16_t>(it->second.distance);
  return cell->score;
}

class SearchSchedule : public ::testing::Test {
 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    Latin_ResetLineMetrics(&Latin_CurrentLineMetrics);
    Latin_PtrArrayInit(&marks_);
    LatinPassState& s = Latin_PassState;
    saved_ = s;
    s.wordComponents = s.asides = &marks_;
    s.wordTopRow = 0;
    s.wordBottomRow = 19;
    s.cellRowOffset = s.cellColumnOffset = 0;
    Latin_SplitterRules().recognise = Scripted;
  }
  void TearDown() override {
    Latin_SplitterRules() = Latin_DefaultSplitterRules();
    Latin_PassState = saved_;
    Latin_PtrArrayRelease(&marks_);
    g_script.clear();
  }
  // The codes the search chose for the script.
  std::string Search(const std::map<std::pair<int, int>, Reading>& script) {
    g_script = script;
    std::vector<std::string> rows = Blank(30, 20);
    for (int r = 2; r <= 17; ++r)
      for (int block = 0; block < 3; ++block) rows[r].replace(static_cast<size_t>(10 * block + 1), 8, 8, '#');
    WordCell W{rows, {-1, 9, 19, 29}};
    W.cell->firstInkRow = 2;
    W.cell->lastInkRow = 17;
    std::vector<LatinChar> out(128);
    const int n = Latin_SearchSegmentation(out.data(), W.get());
    std::string codes;
    for (int k = 0; k < n; ++k) codes += static_cast<char>(out[static_cast<size_t>(k)].codes[0]);
    return codes;
  }
  PtrArray marks_{};
  LatinPassState saved_{};
};

// A path whose worst candidate (60) lies above the first threshold (50)
// makes that candidate's score the next threshold, not 75: the block read at
// 70 stays out of reach, and the path of 40 and 60 stands.
TEST_F(SearchSchedule, NextThresholdIsTheWorstScoreOnThePath) {
  EXPECT_EQ(Search({{{0, 0}, {'x', 40}}, {{1, 2}, {'y', 60}}, {{1, 1}, {'x', 70}}, {{2, 2}, {'x', 20}}}), "xy");
  // With the middle block at 55 it is within reach at 60: three blocks, average 38.
  EXPECT_EQ(Search({{{0, 0}, {'x', 40}}, {{1, 2}, {'y', 60}}, {{1, 1}, {'x', 55}}, {{2, 2}, {'x', 20}}}), "xxx");
}

// Blocks that read only poorly are reached by the relaxed thresholds up to
// 252 and no further: a distance of 218 scores 218 + (218 - 150) / 2 = 252,
// one of 219 scores 253.
TEST_F(SearchSchedule, ThresholdsRelaxUpTo252) {
  for (int d : {100, 150, 218}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(Search({{{0, 0}, {'x', d}}, {{1, 1}, {'x', d}}, {{2, 2}, {'x', d}}}), "xxx");
  }
  EXPECT_NE(Search({{{0, 0}, {'x', 219}}, {{1, 1}, {'x', 219}}, {{2, 2}, {'x', 219}}}), "xxx");
}

}  // namespace
