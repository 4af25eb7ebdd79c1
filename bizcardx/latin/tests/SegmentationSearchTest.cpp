#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CellFixtures.h"
#include "LatticeFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/reseg/SegmentationSearch.h"
#include "latin/split/SplitterRules.h"

namespace {

class SegmentationSearch : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    Latin_ResetLineMetrics(&run.lineMetrics);
  }
};

// Cuts at columns 0, 5, 10, ... of a blank cell.
std::vector<int> Columns(int n) {
  std::vector<int> c;
  for (int k = 0; k < n; ++k) c.push_back(k == 0 ? -1 : 5 * k);
  return c;
}

void Claim(LatinCell* c, int component) {
  c->hasMarks = 1;
  c->membership = {static_cast<int16_t>(component)};
}

TEST_F(SegmentationSearch, CutCountsOutsideTwoToNinetyNineFindNothing) {
  std::vector<LatinChar> out(kLatticeCuts + 28);
  for (int n : {0, 1, 100, 101}) {
    WordCell W(Blank(5 * n + 10, 10), Columns(n));
    EXPECT_EQ(Latin_SearchSegmentation(run, out.data(), W.get()), 0) << n << " cuts";
  }
  EXPECT_EQ(Latin_SearchSegmentation(run, out.data(), nullptr), 0);
}

TEST_F(SegmentationSearch, StripBoxes) {
  auto rows = Blank(13, 8);
  rows[4][2] = rows[5][3] = '#';
  WordCell W(rows, {-1, 6, 12});
  LatinBox boxes[2];
  Latin_StripInkBoxes(boxes, W.get());
  EXPECT_EQ(boxes[0].left, 2);
  EXPECT_EQ(boxes[0].top, 4);
  EXPECT_EQ(boxes[0].right, 3);
  EXPECT_EQ(boxes[0].bottom, 5);
  // Empty: rows -1, the left column the 16-bit remainder of 100000.
  EXPECT_EQ(boxes[1].top, -1);
  EXPECT_EQ(boxes[1].bottom, -1);
  EXPECT_EQ(boxes[1].right, -1);
  EXPECT_EQ(boxes[1].left, -31072);
}

// Candidate scores C[i][j] on cuts 0..last; the best average and the split
// of the whole span.
TEST_F(SegmentationSearch, BestPathTable) {
  struct Score {
    int i, j, c;
  };
  struct Case {
    const char* what;
    int last;
    std::vector<Score> scores;
    int average;
    int split;  // B[0][last]
  };
  const Case cases[] = {
      {"rn beats m", 2, {{0, 1, 40}, {1, 2, 45}, {0, 2, 60}}, 42, 1},
      {"one wide letter", 2, {{0, 1, 80}, {1, 2, 90}, {0, 2, 60}}, 60, -2},
      // Both splits average 50: the later split cut wins.
      {"equal averages", 3, {{0, 1, 50}, {1, 3, 50}, {0, 2, 50}, {2, 3, 50}}, 50, 2},
      // 90000 wraps to 24464 in 16 bits, and 24464 / 3 would beat 20000.
      {"sums pass 16 bits", 3, {{0, 1, 30000}, {1, 2, 30000}, {2, 3, 30000}, {0, 3, 20000}}, 20000, -2},
      {"no path", 3, {{0, 1, 40}, {2, 3, 40}}, -2, -2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WordCell W(Blank(5 * k.last + 10, 10), Columns(k.last + 1));
    Lattice work;
    for (const Score& s : k.scores) work->C[s.i][s.j] = static_cast<int16_t>(s.c);
    uint8_t marks[kLatticeCuts];
    EXPECT_EQ(Latin_BestLatticePath(work.work, k.last, W.get(), marks), k.average);
    EXPECT_EQ(work->B[0][k.last], k.split);
  }
}

TEST_F(SegmentationSearch, PunctuationAloneOnlyBetweenStraightCuts) {
  for (uint32_t flags : {uint32_t{kCutSeam}, uint32_t{0}}) {
    WordCell W(Blank(20, 10), Columns(3), flags);
    Lattice work;
    work->P[0][1].reset(Candidate("l", {40}, 40));
    work->P[1][2].reset(Candidate(".", {30}, 30));
    work->C[0][1] = 40;
    work->C[1][2] = 30;
    uint8_t marks[kLatticeCuts];
    // Cut 1 bent: the period may not stand alone; inside the span it counts
    // for nothing.
    EXPECT_EQ(Latin_BestLatticePath(work.work, 2, W.get(), marks), flags != 0 ? 35 : 40) << flags;
  }
}

TEST_F(SegmentationSearch, SharedMarkExchangesThenSettles) {
  latintest::Word word(run, 30, 10);
  word.Add(12, 0, 13, 1);
  WordCell W(Blank(30, 10), Columns(3));
  Lattice work;
  const int scores[2][2] = {{40, 70}, {45, 80}};  // with the mark, without
  for (int i = 0; i < 2; ++i) {
    work->P[i][i + 1].reset(Candidate("i", {scores[i][0]}, scores[i][0]));
    work->P[i + 1][i].reset(Candidate("l", {scores[i][1]}, scores[i][1]));
    Claim(work->P[i][i + 1].get(), 0);
    work->C[i][i + 1] = static_cast<int16_t>(scores[i][0]);
    work->C[i + 1][i] = static_cast<int16_t>(scores[i][1]);
  }
  LatinCell* first = work->P[0][1].get();
  uint8_t marks[kLatticeCuts] = {1, 1, 1};
  EXPECT_EQ(Latin_ResolveSharedComponents(run, work.work, marks, 2), 0);
  // The first claimant gives the mark up; the second, exchanged on the walk,
  // is exchanged back because it shares no cut with the first.
  EXPECT_EQ(work->P[1][0].get(), first);
  EXPECT_EQ(work->C[0][1], 70);
  EXPECT_EQ(work->C[1][2], 45);
  EXPECT_EQ(Latin_ResolveSharedComponents(run, work.work, marks, 2), 1);
}

TEST_F(SegmentationSearch, MarkedPathFlagsCandidatesWithMarks) {
  WordCell W(Blank(20, 10), Columns(3));
  Lattice work;
  work->P[0][1].reset(Candidate("i", {40}, 40));
  work->P[0][1]->hasMarks = 1;
  work->B[0][2] = 1;
  uint8_t marks[kLatticeCuts] = {};
  Latin_MarkLatticePath(work.work, marks, 0, 2);
  EXPECT_EQ(marks[0], 2);
  EXPECT_EQ(marks[1], 1);
  EXPECT_EQ(marks[2], 1);
}

// Letters Q1 (columns 0..9) between cuts 0 and 1 and Q2 (14..23) between
// cuts 1 and 2, rows 0..15; marks as set-aside components.
TEST_F(SegmentationSearch, StrayDotPlacements) {
  struct Case {
    const char* what;
    std::vector<LatinBox> marks;
    bool inkRightOfMark;
    std::vector<int> expected;  // chosen list afterwards: 0 Q1, 1 Q2, 10 + k mark k
  };
  const Case cases[] = {
      {"between letters", {{11, 13, 12, 15}}, false, {0, 10, 1}},
      {"after the last letter", {{26, 13, 27, 15}}, false, {0, 1, 10}},
      {"left of every letter", {{0, 13, 1, 15}}, false, {0, 1}},
      {"too high", {{11, 0, 12, 2}}, false, {0, 1}},
      {"inside a letter, clear to its right", {{4, 13, 5, 15}}, false, {0, 10, 1}},
      {"inside a letter, ink to its right", {{4, 13, 5, 15}}, true, {0, 1}},
      // Rows past the cell's bottom are not searched.
      {"inside a letter, past the cell", {{4, 13, 5, 25}}, false, {0, 10, 1}},
      {"two dots against the list at the call", {{26, 13, 27, 15}, {11, 13, 12, 15}}, false, {0, 11, 1, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    latintest::Word word(run, 30, 30);
    std::vector<LatinComponent*> comps;
    for (const LatinBox& b : k.marks) comps.push_back(word.Add(b.left, b.top, b.right, b.bottom));
    auto rows = Blank(30, 20);
    if (k.inkRightOfMark) rows[14][7] = '#';
    WordCell W(rows, {-1, 11, 29});
    latintest::Cell q1, q2;
    q1.c.box = {0, 0, 9, 15};
    q2.c.box = {14, 0, 23, 15};
    LatinWordCells chosen = {&q1.c, &q2.c};
    LatinCellList added;
    const std::vector<uint32_t> used(k.marks.size(), 0);
    const uint8_t starts[] = {0, 1}, ends[] = {1, 2};
    // Just the cut-out of Q1 (columns 0..11, 20 rows): a search past it shows.
    std::vector<uint8_t> image(12 * 20);
    Latin_AddStrayDots(run, &chosen, &added, used.data(), W.get(), starts, ends, image.data());
    std::vector<int> got;
    for (const LatinCell* c : chosen) {
      if (c == &q1.c) got.push_back(0);
      else if (c == &q2.c) got.push_back(1);
      for (size_t m = 0; m < comps.size(); ++m)
        if (c != &q1.c && c != &q2.c && c->box.left == comps[m]->box.left) {
          got.push_back(10 + static_cast<int>(m));
          EXPECT_TRUE(c->codes[0] == '.' || c->codes[0] == ',');
          EXPECT_EQ(c->score, 1);
          EXPECT_EQ(c->distances[0], 400);
        }
    }
    EXPECT_EQ(got, k.expected);
    EXPECT_EQ(Latin_Size(added), static_cast<int>(k.expected.size()) - 2);
  }
}

}  // namespace

namespace {

// Three flat bars between straight cuts: each reads '-' at -1, which may not
// stand alone, so no pass up to 252 finds a path; the five passes' cells are
// released.
TEST_F(SegmentationSearch, DashesAloneFindNoPath) {
  latintest::Word word(run, 40, 20);
  std::vector<std::string> rows = Blank(40, 20);
  for (int r = 8; r <= 12; ++r)
    for (int left : {1, 14, 27}) rows[r].replace(left, 12, 12, '#');
  WordCell W(rows, {-1, 13, 26, 39});
  run.pass.blockImageBox = {0, 0, 39, 19};
  run.pass.resegmenting = 0;
  std::vector<LatinChar> out(128);
  EXPECT_EQ(Latin_SearchSegmentation(run, out.data(), W.get()), 0);
}

}  // namespace

namespace {

// Every piece reads 'n' at distance 10.
int ReadsN(LatinRunContext& run, LatinCell* cell, int, int) {
  cell->candidateCount = 1;
  cell->codes[0] = 'n';
  cell->distances[0] = 10;
  cell->score = 10;
  return cell->score;
}

// Two letters between straight cuts and a dot above the second that no
// reading claims: the reading would lose the dot's ink, so the search gives
// nothing and the word keeps its first reading. Without the dot the two
// letters are read.
TEST_F(SegmentationSearch, ReadingThatLosesAMarkIsNotWritten) {
  Latin_SplitterRules() = Latin_DefaultSplitterRules();
  Latin_SplitterRules().recognise = ReadsN;
  for (bool dot : {true, false}) {
    SCOPED_TRACE(dot ? "dot above" : "no dot");
    latintest::Word word(run, 20, 20);
    if (dot) word.Add(12, 0, 14, 2);
    std::vector<std::string> rows = Blank(20, 20);
    for (int r = 6; r < 20; ++r) {
      rows[static_cast<size_t>(r)].replace(1, 7, 7, '#');
      rows[static_cast<size_t>(r)].replace(11, 7, 7, '#');
    }
    WordCell W(rows, {-1, 9, 19});
    run.pass.blockImageBox = {0, 0, 19, 19};
    run.pass.resegmenting = 1;
    std::vector<LatinChar> out(128);
    const int n = Latin_SearchSegmentation(run, out.data(), W.get());
    if (dot) {
      EXPECT_EQ(n, 0);
    } else {
      ASSERT_EQ(n, 2);
      EXPECT_EQ(out[0].codes[0], 'n');
      EXPECT_EQ(out[1].codes[0], 'n');
    }
  }
  Latin_SplitterRules() = Latin_DefaultSplitterRules();
  run.pass.resegmenting = 0;
}

}  // namespace
