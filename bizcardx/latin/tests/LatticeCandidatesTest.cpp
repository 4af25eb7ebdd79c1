/*
 * Checks how the pieces between a word's cuts become scored candidates. Cell (i, j) of the lattice
 * stands for the ink between cuts i and j: P holds its candidate and C its score. The first tests
 * fill cells by hand and call the scoring, stopping, cut dropping and 'm' measuring steps one at a
 * time; the last ones let Latin_BuildLattice fill the lattice from three drawn dashes. A cut can
 * start further pieces only once a piece ending there has made it reachable, so flags on the cuts
 * steer which cells get filled.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CellFixtures.h"
#include "LatticeFixtures.h"
#include "latin/CutPaths.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/reseg/CutCandidates.h"
#include "latin/reseg/LatticeCandidates.h"

namespace {

// Puts the letter classes, shape families and line metrics into a known state before each test,
// because the scoring reads them.
class LatticeCandidates : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    Latin_ResetLineMetrics(&run.lineMetrics);
  }
};

// Each case scores the one cell between cuts 0 and 1 with T = 50 and checks the score, its copy in
// C, the first code and whether cut 1 became reachable.
TEST_F(LatticeCandidates, ScoresFromDistances) {
  struct Case {
    const char* what;
    std::string codes;
    std::vector<int> distances;
    int score;
    int expected;
    uint16_t code;
    bool reachable;
    bool bit0 = false;
  };
  // First case: 100 * 100 * 100 / (130 * 130) = 59, plus 220 / 4 = 55, gives 114, below the 200 it
  // came with. "confident": 20 * 20 * 100 / (200 * 200) = 1, plus 20, gives 21. "raised past 150":
  // the computed value is above 100, so 100 stays and gains (200 - 150) / 2 = 25. Of the reachable
  // ones, 21 lies under T, while 80 passes only because punctuation is allowed 2T = 100.
  const Case cases[] = {
      // Bit 0 on most: 'n' reads as the family of 'u', so k = c and d2 = 130.
      {"'n' as 'u'", "un", {100, 120}, 200, 114, 'u', false, true},
      // d2 = d(c - 1) + 10 = 130: 10^6 / 16900 + 330 / 12 = 86 (with d2 = 120 it would be 96).
      {"one family", "eee", {100, 110, 120}, 150, 86, 'e', false},
      // Not scored: starts from d0 = 60 (69 is no lower), doubled.
      {"unscored starts from d0", "ex", {60, 200}, 10000, 120, 'e', false},
      {"raised past 150", "ex", {200, 300}, 100, 125, 'e', false},
      // 60000^2 * 100 passes 32 bits; the raise passes 16.
      {"saturated", "ex", {60000, 100}, 30000, 32767, 'e', false},
      {"nothing read", "", {}, 10000, 1000, '~', false},
      {"confident", "ex", {20, 200}, 40, 21, 'e', true},
      {"punctuation within 2T", ".", {80}, 80, 80, '.', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A cut's column is the last one of the piece on its left, so -1 stands before column 0 and 29
    // closes a word 30 wide.
    WordCell W(Blank(30, 10), {-1, 14, 29});
    Lattice lattice;
    lattice->P[0][1].reset(Candidate(c.codes, c.distances, c.score));
    for (size_t x = 0; x < c.codes.size(); ++x) lattice->P[0][1]->attributes[x] = c.bit0 ? 1 : 0;
    // Reading 'n' as the family of 'u' may hold only during the call: the map belongs to the run,
    // and a lasting change would alter how later words are scored.
    const uint8_t familyOfN = run.shapeFamily['n'];
    Latin_ScoreLatticeCells(run, lattice.work, W.get(), 0, 1, 50);
    EXPECT_EQ(run.shapeFamily['n'], familyOfN);
    EXPECT_EQ(lattice->P[0][1]->score, c.expected);
    EXPECT_EQ(lattice->C[0][1], c.expected);
    EXPECT_EQ(lattice->P[0][1]->codes[0], c.code);
    EXPECT_EQ((W.Cut(1)->flags & kCutReachable) != 0, c.reachable);
  }
}

// A cell whose C is already set keeps its 40, but the loop must go on to the others. Cell (2, 0),
// below the diagonal, is scored in the same call as (0, 2); both drop from 40 to 21.
TEST_F(LatticeCandidates, ScoredCandidateStopsOnlyItself) {
  WordCell W(Blank(30, 10), {-1, 10, 20, 29});
  Lattice lattice;
  lattice->P[0][1].reset(Candidate("ex", {20, 200}, 40));
  lattice->C[0][1] = 40;  // scored in an earlier pass
  lattice->P[0][2].reset(Candidate("ex", {20, 200}, 40));
  lattice->P[2][0].reset(Candidate("ex", {20, 200}, 40));
  Latin_ScoreLatticeCells(run, lattice.work, W.get(), 0, 2, 50);
  EXPECT_EQ(lattice->P[0][1]->score, 40);
  EXPECT_EQ(lattice->C[0][2], 21);
  EXPECT_EQ(lattice->C[2][0], 21);
}

// Decides whether a start should stop growing after its last candidate. With T = 50, a last score
// of 30 is confident and a longer piece at 120 is beyond 2T = 100, so 'o' stops; at 100 the piece
// is still good enough to go on, and a last score of exactly 50 is not confident.
TEST_F(LatticeCandidates, StopExtension) {
  struct Case {
    const char* what;
    uint16_t code;
    int lastScore;
    int pieceScore;
    bool throughInk;
    int lastMarks;
    int expected;
  };
  const Case cases[] = {
      {"'c' may begin a 'd'", 'c', 30, 120, false, 0, 0},
      {"'o' stops", 'o', 30, 120, false, 0, 1},
      {"piece within 2T", 'o', 30, 100, false, 0, 0},
      {"last not confident", 'o', 50, 120, false, 0, 0},
      {"letter through ink", 'o', 30, 120, true, 0, 0},
      {"wide ligature through ink", 21, 30, 120, true, 0, 1},
      {"marked letter loses its mark", 'i', 30, 40, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WordCell W(Blank(30, 10), {-1, 10, 29}, c.throughInk ? 0u : kCutSeam);
    latintest::Cell last, piece;
    last->codes[0] = c.code;
    last->score = static_cast<int16_t>(c.lastScore);
    // Only the last candidate is given marks. In the 'i' case the longer piece has none, and this
    // stops the growth even though its score of 40 is good.
    last->hasMarks = static_cast<uint8_t>(c.lastMarks);
    last->box = {0, 0, 9, 9};
    piece->score = static_cast<int16_t>(c.pieceScore);
    piece->box = {0, 0, 19, 9};
    EXPECT_EQ(Latin_StopExtension(last.get(), piece.get(), 50, 3, W.get(), 1), c.expected);
  }
  // With no earlier candidate the answer is 0, and it must come before the word is read, since
  // that is null too.
  EXPECT_EQ(Latin_StopExtension(nullptr, nullptr, 50, 3, nullptr, 0), 0);
}

// Cell (0, 2) is a confident whole letter and (0, 1) a confident reading of its left part. Whether
// the cut between them is rejected depends on the pair of letters, and for 'f' also on the shape
// of the cut.
TEST_F(LatticeCandidates, DropsInnerCutsOfConfidentCandidates) {
  struct Case {
    const char* what;
    uint16_t inner;
    uint16_t whole;
    bool bent;
    bool dropped;
  };
  const Case cases[] = {
      {"'j' inside 'i'", 'j', 'i', false, true},
      {"'i' inside 'j'", 'i', 'j', false, false},
      {"'f' over a bent cut", 'x', 'f', true, true},
      {"'f' over a straight cut", 'x', 'f', false, false},
      {"'t' over a bent cut", 'x', 't', true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WordCell W(Blank(30, 10), {-1, 10, 29});
    // The right piece now begins at column 8, left of the cut's column 10, which makes the cut
    // bent.
    if (c.bent) W.Cut(1)->minRightStart = 8;
    Lattice lattice;
    lattice->P[0][1].reset(Candidate(std::string(1, static_cast<char>(c.inner)), {20}, 20));
    lattice->P[0][2].reset(Candidate(std::string(1, static_cast<char>(c.whole)), {20}, 20));
    Latin_DropInnerCuts(run, lattice.work, W.get(), 50, 0, 2);
    EXPECT_EQ((W.Cut(1)->flags & kCutRejected) != 0, c.dropped);
  }
}

// Draws three stems under a two-row bar, 15 columns by 12 rows. Each gap is 3 wide and 10 tall;
// shortRight fills the right one from row 9 down, leaving it 7 tall.
std::vector<std::string> MRows(bool shortRight) {
  std::vector<std::string> rows = {"###############", "###############"};
  for (int r = 2; r < 12; ++r) rows.push_back(shortRight && r >= 9 ? "###...#########" : "###...###...###");
  return rows;
}

// Moves the cell's box right by left columns and sets the ink rows to the full height, which holds
// because these drawings touch the top and bottom rows. The pointer belongs to c, so c must
// outlive its use.
LatinCell* Piece(latintest::Cell& c, int left) {
  c->box.left = static_cast<int16_t>(c->box.left + left);
  c->box.right = static_cast<int16_t>(c->box.right + left);
  c->firstInkRow = 0;
  c->lastInkRow = static_cast<int16_t>(c->box.bottom - c->box.top);
  return c.get();
}

TEST_F(LatticeCandidates, MeasuresTheCountersOfAnM) {
  latintest::Cell m(MRows(false));
  const std::optional<LatinMCounters> r = Latin_MeasureMCounters(Piece(m, 20));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->box.left, 20);
  // The gaps start at columns 3 and 9 of the drawing; with the piece at 20 they become 23 to 25
  // and 29 to 31. Rows 2 to 11 by 3 columns make the area of 30.
  const LatinBox expected[2] = {{23, 2, 25, 11}, {29, 2, 31, 11}};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(r->counters[k].left, expected[k].left);
    EXPECT_EQ(r->counters[k].top, expected[k].top);
    EXPECT_EQ(r->counters[k].right, expected[k].right);
    EXPECT_EQ(r->counters[k].bottom, expected[k].bottom);
    EXPECT_EQ(r->areas[k], 30);
  }

  // Counters of unlike heights ending on different rows: no 'm'.
  latintest::Cell unlike(MRows(true));
  EXPECT_FALSE(Latin_MeasureMCounters(Piece(unlike, 0)).has_value());
  // One counter only.
  latintest::Cell n({"#########", "#########", "###...###", "###...###", "###...###", "###...###"});
  EXPECT_FALSE(Latin_MeasureMCounters(Piece(n, 0)).has_value());
}

// Three dashes (ink height 5, width 12) between straight cuts.
struct Dashes {
  // Must stay the first member: word is initialised from run, and members are initialised in the
  // order of declaration.
  LatinRunContext& run;
  latintest::Word word{run, 40, 20};
  std::vector<uint8_t> image = std::vector<uint8_t>(40 * 20);
  std::vector<LatinBox> strips = std::vector<LatinBox>(3, LatinBox{-1, -1, -1, -1});
  WordCell W;
  explicit Dashes(LatinRunContext& context, std::vector<int> cuts = {-1, 13, 26, 39}) : run(context), W(Rows(), cuts) {
    run.pass.blockImageBox = {0, 0, 39, 19};
    run.pass.resegmenting = 0;
  }
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows = Blank(40, 20);
    // The dashes cover columns 1 to 12, 14 to 25 and 27 to 38, so the default cuts at 13, 26 and
    // 39 fall on blank columns.
    for (int r = 8; r <= 12; ++r)
      for (int left : {1, 14, 27}) rows[r].replace(left, 12, 12, '#');
    return rows;
  }
};

TEST_F(LatticeCandidates, FlatPiecesBetweenStraightCutsReadAsDashes) {
  Dashes d(run);
  Lattice lattice;
  LatinMList mList;
  Latin_BuildLattice(run, lattice.work, &mList, 50, -2, -2, 3, d.image.data(), d.W.get(), d.strips.data());
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 4; ++j) {
      // All six spans are checked, including (0, 3) over all three dashes: joined dashes are still
      // flat and read as one '-'.
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      ASSERT_NE(lattice->P[i][j], nullptr);
      EXPECT_EQ(lattice->P[i][j]->codes[0], '-');
      EXPECT_EQ(lattice->C[i][j], -1);
      EXPECT_EQ(lattice->N[i][j], 1);
    }
  EXPECT_TRUE(mList.records.empty());
}

// The two flags block different things. kCutBeforeKeptChar refuses even a piece that ends at the
// cut; kCutAfterKeptChar accepts that piece and refuses only those that would cross the cut. F
// keeps the flag for each cut.
TEST_F(LatticeCandidates, HardBoundariesAndUnreachedStarts) {
  {
    // A hard left boundary at cut 2 ends starts 0 and 1 there; cut 2 is
    // never reached, so it starts nothing.
    Dashes d(run);
    d.W.Cut(2)->flags |= kCutBeforeKeptChar;
    Lattice lattice;
    LatinMList mList;
    Latin_BuildLattice(run, lattice.work, &mList, 50, -2, -2, 3, d.image.data(), d.W.get(), d.strips.data());
    EXPECT_NE(lattice->P[0][1], nullptr);
    EXPECT_EQ(lattice->P[0][2], nullptr);
    EXPECT_EQ(lattice->P[1][2], nullptr);
    EXPECT_EQ(lattice->P[2][3], nullptr);
    EXPECT_EQ(lattice->F[2], kCutBeforeKeptChar);
  }
  {
    // A hard right boundary at cut 1 ends start 0 after it; cut 1 goes on.
    Dashes d(run);
    d.W.Cut(1)->flags |= kCutAfterKeptChar;
    Lattice lattice;
    LatinMList mList;
    Latin_BuildLattice(run, lattice.work, &mList, 50, -2, -2, 3, d.image.data(), d.W.get(), d.strips.data());
    EXPECT_NE(lattice->P[0][1], nullptr);
    EXPECT_EQ(lattice->P[0][2], nullptr);
    // Cut 1 was reached by the piece (0, 1), so it may start pieces of its own, and these run on
    // to cut 3.
    EXPECT_NE(lattice->P[1][3], nullptr);
    EXPECT_NE(lattice->P[2][3], nullptr);
    EXPECT_EQ(lattice->F[1], kCutAfterKeptChar);
  }
}

TEST_F(LatticeCandidates, EndNextToTheLastOneTakesItsReading) {
  // Cut 2 lies one column after cut 1; the sliver between them is a
  // dot-sized part of the second dash, so (0, 2) repeats (0, 1).
  Dashes d(run, {-1, 13, 14, 26, 39});
  // There is one strip box for each pair of neighbouring cuts, so five cuts need four.
  d.strips.resize(4, LatinBox{-1, -1, -1, -1});
  Lattice lattice;
  LatinMList mList;
  Latin_BuildLattice(run, lattice.work, &mList, 50, -2, -2, 3, d.image.data(), d.W.get(), d.strips.data());
  ASSERT_NE(lattice->P[0][1], nullptr);
  ASSERT_NE(lattice->P[0][2], nullptr);
  // The piece's own end would be column 14; an equal right edge shows that the reading was taken
  // over from (0, 1). Cell (0, 3) is read afresh and ends at its own cut, 26.
  EXPECT_EQ(lattice->P[0][2]->box.right, lattice->P[0][1]->box.right);
  EXPECT_EQ(lattice->P[0][2]->codes[0], '-');
  ASSERT_NE(lattice->P[0][3], nullptr);
  EXPECT_EQ(lattice->P[0][3]->box.right, 26);
}

}  // namespace
