// The search's thresholds on candidates read through the splitter's cell
// reader, scripted.
#include <gtest/gtest.h>

#include "ScriptedSearch.h"

namespace {

using scripted::Script;

// A path whose worst candidate (60) lies above the first threshold (50)
// makes that candidate's score the next threshold, not 75: the block read at
// 70 stays out of reach, and the path of 40 and 60 stands.
TEST(SearchSchedule, NextThresholdIsTheWorstScoreOnThePath) {
  scripted::Search s;
  EXPECT_EQ(s.Run(Script{{{0, 0}, {'x', 40}}, {{1, 2}, {'y', 60}}, {{1, 1}, {'x', 70}}, {{2, 2}, {'x', 20}}}), "xy");
  // With the middle block at 55 it is within reach at 60: three blocks, average 38.
  EXPECT_EQ(s.Run(Script{{{0, 0}, {'x', 40}}, {{1, 2}, {'y', 60}}, {{1, 1}, {'x', 55}}, {{2, 2}, {'x', 20}}}), "xxx");
}

// Blocks that read only poorly are reached by the relaxed thresholds up to
// 252 and no further: a distance of 218 scores 218 + (218 - 150) / 2 = 252,
// one of 219 scores 253.
TEST(SearchSchedule, ThresholdsRelaxUpTo252) {
  scripted::Search s;
  for (int d : {100, 150, 218}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(s.Run(Script{{{0, 0}, {'x', d}}, {{1, 1}, {'x', d}}, {{2, 2}, {'x', d}}}), "xxx");
  }
  EXPECT_NE(s.Run(Script{{{0, 0}, {'x', 219}}, {{1, 1}, {'x', 219}}, {{2, 2}, {'x', 219}}}), "xxx");
}

}  // namespace
