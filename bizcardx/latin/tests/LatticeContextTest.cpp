#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LatticeFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/reseg/LatticeContext.h"
#include "latin/reseg/SegmentationSearch.h"

namespace {

class LatticeContext : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    Latin_ResetLineMetrics(&run.lineMetrics);
  }
  // Three cuts at columns -1, 9, 19 of a blank 20 x 10 cell; cut 1 through
  // ink when inner is set.
  WordCell W{Blank(20, 10), {-1, 9, 19}};
  Lattice work;
  void InnerInk() { W.Cut(1)->flags = 0; }
  LatinCell* Put(int i, int j, const std::string& code, int score, int firstRow = 0, int lastRow = 9) {
    LatinCell* c = Candidate(code, {score}, score);
    c->firstInkRow = static_cast<int16_t>(firstRow);
    c->lastInkRow = static_cast<int16_t>(lastRow);
    work->P[i][j].reset(c);
    work->C[i][j] = static_cast<int16_t>(score);
    work->N[i][j] = 1;
    return c;
  }
  void Prune() { Latin_PruneLatticeByContext(run, work.work, 2, W.get(), nullptr, nullptr); }
};

// 'r' 40 + 'n' 45 against 'm' 60 at a short-of-genuine cut through ink: the
// 'm' is favoured below the better half.
TEST_F(LatticeContext, RnAgainstM) {
  InnerInk();
  Put(0, 1, "r", 40);
  Put(1, 2, "n", 45);
  LatinCell* m = Put(0, 2, "m", 60);
  Prune();
  EXPECT_EQ(work->C[0][2], 39);
  EXPECT_EQ(m->score, 39);
  EXPECT_EQ(work->C[0][1], 40);
  EXPECT_EQ(work->C[1][2], 45);
}

// A period at the foot of an 'a' that also reads 'a' with it: the period is
// invalid, the bare 'a' penalised, and the period is off every path.
TEST_F(LatticeContext, PeriodUnderAnAIsInvalidAndOffThePath) {
  Put(0, 1, "a", 40);
  LatinCell* dot = Put(1, 2, ".", 20, 7, 8);
  Put(0, 2, "a", 45);
  Prune();
  EXPECT_EQ(work->C[1][2], -2);
  EXPECT_EQ(dot->score, -2);
  EXPECT_EQ(work->C[0][1], 80);
  uint8_t marks[kLatticeCuts];
  EXPECT_EQ(Latin_BestLatticePath(work.work, 2, W.get(), marks), 45);
  EXPECT_EQ(work->B[0][2], -2);
}

// A colon whose blank middle row lies within a cut through ink is invalid;
// with the cut ending above that row it stands.
TEST_F(LatticeContext, ColonWhoseGapIsMadeByAnInkCut) {
  run.lineMetrics.upperLine = run.lineMetrics.meanLine = 0;
  run.lineMetrics.baseLine = 9;
  for (int r : {0, 1, 7, 8}) W.cell->bitmap[r * 20 + 4] = 255;
  // The first blank row is 2.
  for (int upper : {1, 3}) {
    SCOPED_TRACE(upper);
    InnerInk();
    W.Cut(1)->upperRow = static_cast<int16_t>(upper);
    W.Cut(1)->lowerRow = 8;
    Latin_ClearLattice(work.work);
    LatinCell* colon = Put(0, 1, ":", 30, 0, 8);
    Prune();
    EXPECT_EQ(colon->score, upper == 1 ? -2 : 30);
  }
}

// An 'm' piece 10 rows high (q = 2) whose attribute bit 0 sends it to the
// counters' areas.
TEST_F(LatticeContext, RnCutTable) {
  struct Case {
    const char* what;
    int length;
    uint32_t kinds;
    bool record;
    int a0, a1;
    int expected;
  };
  const Case cases[] = {
      {"cut too long", 2, kCutBothNotches, true, 20, 10, 0},
      {"no notch kind", 1, 0, true, 20, 10, 0},
      {"no record", 1, kCutBothNotches, false, 20, 10, 0},
      {"like counters", 1, kCutBothNotches, true, 10, 10, 0},
      {"left counter much larger", 1, kCutBothNotches, true, 20, 10, 1},
      {"a little larger, both notches", 1, kCutBothNotches, true, 12, 10, 1},
      {"a little larger, one notch", 1, kCutUpperNotch, true, 12, 10, 0},
  };
  LatinCell* m = Put(0, 2, "m", 60);
  m->attributes[0] = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    InnerInk();
    W.Cut(1)->flags = k.kinds;
    W.Cut(1)->upperRow = 5;
    W.Cut(1)->lowerRow = static_cast<int16_t>(5 + k.length - 1);
    LatinMCounters r{};
    r.areas[0] = k.a0;
    r.areas[1] = k.a1;
    EXPECT_EQ(Latin_IsRnCut(m, 1, k.record ? &r : nullptr, W.get()), k.expected);
  }
}

}  // namespace
