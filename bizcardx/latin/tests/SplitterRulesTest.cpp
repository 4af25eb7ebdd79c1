// The splitter's competition rules and doubt marks on scripted candidate
// tables: a drawn touching cell with hand-made cut paths, candidates as
// result records, the cell reader scripted by the pieces' columns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CellFixtures.h"
#include "latin/CellLists.h"
#include "latin/CutPaths.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/reseg/DoubtMarks.h"
#include "latin/split/PieceTests.h"
#include "latin/split/SplitterRules.h"

namespace {

using latintest::Cell;

// Maps a piece's left and right columns to the code and score the scripted reader returns for it.
// The fixture's constructor empties the map, so a test must add its entries after building the
// fixture.
std::map<std::pair<int, int>, std::pair<uint16_t, int>> g_script;

// Stands in for the cell reader. A scripted piece comes back with one candidate whose distance
// equals its score: {0, 5} scripted as 'c' 30 gives codes[0] 'c', distance 30 and score 30. An
// unscripted piece gets no candidates and the score 10000.
int Scripted(LatinRunContext& run, LatinCell* cell, int, int) {
  // Clearing both arrays first keeps codes from an earlier reading out of the places after the
  // first.
  std::memset(cell->codes, 0, sizeof cell->codes);
  std::memset(cell->distances, 0, sizeof cell->distances);
  const auto it = g_script.find({cell->box.left, cell->box.right});
  cell->candidateCount = it == g_script.end() ? 0 : 1;
  cell->score = static_cast<int16_t>(it == g_script.end() ? 10000 : it->second.second);
  cell->codes[0] = it == g_script.end() ? 0 : it->second.first;
  cell->distances[0] = static_cast<uint16_t>(cell->score);
  return cell->score;
}

// A 12-column, 20-row cell of two 6-column glyphs with one cut at column
// 6 (boundary 0): the two pieces, the edges at -1 and 1.
struct RuleFixture {
  LatinRunContext& run;
  // An empty list for the pass state to point at. It dies with the fixture while the run context
  // lives on, hence the nulling in the destructor.
  LatinComponentList components;
  std::vector<std::string> rows = std::vector<std::string>(20, std::string(12, '#'));
  Cell W{rows};
  std::vector<LatinCell> table;
  // Runs parallel to table: lefts[i] is the left boundary of table[i], so the two must grow
  // together, as Record makes them.
  std::vector<int> lefts;
  // Piece 0 covers columns 0 to 5 and piece 1 columns 6 to 11, matching the cut. Some tests
  // overwrite these boxes without moving the cut.
  LatinBox boxes[2] = {{0, 0, 5, 19}, {6, 0, 11, 19}};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(2000, 0);
  // The value -2 means that no alternative has been offered. It can't be -1, because that is a
  // real boundary, the cell's left edge.
  int wideN = 0, altBoundary = -2;
  LatinCell alternative{}, P{};

  RuleFixture(LatinRunContext& context, bool inkCut, int upperRow = 0) : run(context) {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    LatinPassState& s = run.pass;
    s.wordComponents = s.asides = &components;
    s.wordTopRow = 0;
    s.wordBottomRow = 19;
    s.blockImageBox = s.blockBox = {0, 0, 11, 19};
    // The defaults go in first, since this assignment replaces the whole rule set and would wipe
    // out a reader installed before it.
    Latin_SplitterRules() = Latin_DefaultSplitterRules();
    Latin_SplitterRules().recognise = Scripted;
    g_script.clear();
    W->firstInkRow = 0;
    W->lastInkRow = 19;
    W->cutPaths = std::make_unique<LatinCutPathList>();
    auto* c = new LatinCutPath{};
    Latin_InitCutPath(c, 20);
    // A straight vertical cut: on each row the left piece ends at column 5 and the right one
    // starts at column 6, so no column is shared or lost.
    for (int r = 0; r < 20; ++r) {
      c->leftEnd[r] = 5;
      c->rightStart[r] = 6;
    }
    // Tests vary this row to place the cut high or low in the 20-row cell, which the rules for 'd'
    // and 'm' respond to.
    c->upperRow = static_cast<int16_t>(upperRow);
    c->lowerRow = static_cast<int16_t>(upperRow + 1);
    // The seam flag makes boundary 0 a clean one; without it the boundary counts as an ink cut.
    c->flags = inkCut ? 0 : kCutSeam;
    Latin_CutPathExtremes(c);
    W->cutPaths->emplace_back(c);
    LatinCell_Init(&alternative);
    P = Candidate('?', 50, 0, 11);
  }
  // The rules are global, so the defaults return here to keep the scripted reader out of later
  // tests.
  ~RuleFixture() {
    Latin_SplitterRules() = Latin_DefaultSplitterRules();
    LatinPassState& s = run.pass;
    s.wordComponents = s.asides = nullptr;
  }
  // The distance starts equal to the score; tests that need them apart overwrite distances[0]
  // afterwards. The arguments top and bottom set just the ink rows, while the box keeps rows 0 to
  // 19.
  static LatinCell Candidate(uint16_t code, int score, int left, int right, int top = 0, int bottom = 19) {
    LatinCell c;
    LatinCell_Init(&c);
    c.codes[0] = code;
    c.distances[0] = static_cast<uint16_t>(score);
    c.candidateCount = 1;
    c.score = static_cast<int16_t>(score);
    c.firstInkRow = static_cast<int16_t>(top);
    c.lastInkRow = static_cast<int16_t>(bottom);
    c.box = {static_cast<int16_t>(left), 0, static_cast<int16_t>(right), 19};
    return c;
  }
  // A narrower candidate recorded with left boundary left.
  LatinCell& Record(uint16_t code, int score, int left, int top = 0, int bottom = 19) {
    // Boundary -1 gives a candidate starting at column 0, and other boundaries one starting at
    // column 6, right of the cut. The returned reference holds until the next Record, because
    // push_back may move the table.
    table.push_back(Candidate(code, score, left + 1 == 0 ? 0 : 6, 11, top, bottom));
    lefts.push_back(left);
    return table.back();
  }
  // The context keeps raw pointers into table and lefts and a fixed count, so record the
  // candidates before calling this. P and the boxes are passed by address, so a rule's changes to
  // P show up in the fixture.
  LatinSplitContext Context(int a, int b) {
    return {W.get(), &P, a, b, table.data(), lefts.data(), static_cast<int>(table.size()), boxes, pixels.data(),
            &wideN, &alternative, &altBoundary, 0};
  }
};

// Calls each rule directly on a fresh fixture and compares the scores afterwards; a rejected
// reading shows as 200. 'H' at 40 loses to a '1' at 45, which is 5 away, but stays against one at
// 70, which is 30 away. The 'v' at 40 isn't rejected but moved to 51, one worse than the 'N' at
// 50.
TEST(SplitterRulesTest, CompetitionRulesDemoteTheLessPlausibleReading) {
  LatinRunContext run;
  struct Case {
    const char* what;
    LatinSplitRule rule;
    uint16_t p;
    int pScore;
    bool inkCut;  // boundary 0, P's left boundary when a is 0
    int a;
    std::vector<std::pair<uint16_t, int>> recorded;  // left boundary 0
    int pAfter;
    std::vector<int> after;
  } cases[] = {
      {"T under 50 at a clean a", Latin_RuleCapT, 'T', 40, false, -1, {{'r', 60}, {'f', 70}, {'o', 60}}, 40, {200, 200, 60}},
      {"T of 50 keeps r", Latin_RuleCapT, 'T', 50, false, -1, {{'r', 60}}, 50, {60}},
      {"H over a stroke within 20", Latin_RuleCapH, 'H', 40, false, -1, {{'1', 45}}, 200, {45}},
      {"H over a far worse stroke", Latin_RuleCapH, 'H', 40, false, -1, {{'1', 70}}, 40, {70}},
      {"U over an l", Latin_RuleCapU, 'U', 20, false, -1, {{'l', 50}}, 200, {50}},
      {"ff over a good r", Latin_RuleCode20, 20, 30, false, -1, {{'r', 40}}, 200, {40}},
      {"J over a stroke", Latin_RuleCapJ, 'J', 50, false, -1, {{'l', 60}}, 200, {60}},
      {"o over ) at an ink cut", Latin_RuleO, 'o', 50, true, -1, {{')', 30}}, 50, {200}},
      {"n over L within 20", Latin_RuleN, 'n', 50, false, -1, {{'L', 40}}, 50, {200}},
      {"n over a close i", Latin_RuleN, 'n', 50, true, -1, {{'i', 60}}, 200, {60}},
      {"N takes a v at an ink cut", Latin_RuleCapN, 'N', 50, true, -1, {{'v', 40}}, 50, {51}},
  };
  for (const Case& c : cases) {
    RuleFixture f(run, c.inkCut);
    f.P = RuleFixture::Candidate(c.p, c.pScore, 0, 11);
    for (const auto& [code, score] : c.recorded) f.Record(code, score, 0);
    LatinSplitContext ctx = f.Context(c.a, 1);
    c.rule(run, &ctx);
    EXPECT_EQ(f.P.score, c.pAfter) << c.what;
    for (size_t k = 0; k < c.after.size(); ++k) EXPECT_EQ(f.table[k].score, c.after[k]) << c.what << " " << k;
  }
}

// The 'U' that loses to an 'l' is not simply lost: the rule copies it into the alternative and
// sets altBoundary from -2 to the context's a, here -1.
TEST(SplitterRulesTest, UWithAnLOffersItselfAsTheAlternative) {
  LatinRunContext run;
  RuleFixture f(run, false);
  f.P = RuleFixture::Candidate('U', 20, 0, 11);
  f.Record('l', 50, 0);
  LatinSplitContext ctx = f.Context(-1, 1);
  Latin_RuleCapU(run, &ctx);
  EXPECT_EQ(f.alternative.codes[0], 'U');
  EXPECT_EQ(f.altBoundary, -1);
}

TEST(SplitterRulesTest, UmlautHalvesAnIAtACleanBoundaryAndDoublesItAtAnInkCut) {
  LatinRunContext run;
  // The language table is global, so its entry is saved here and put back after the loop.
  const uint8_t german = latinLangLoaded[104];
  latinLangLoaded[104] = 1;
  for (bool ink : {false, true}) {
    RuleFixture f(run, ink);
    f.P = RuleFixture::Candidate(0xFC, 50, 0, 11);
    f.Record('i', 60, 0);
    LatinSplitContext ctx = f.Context(-1, 1);
    Latin_RuleUmlaut(run, &ctx);
    // The 'i' starts at 60: halved it is 30 at the clean boundary, doubled it is 120 at the ink
    // cut.
    EXPECT_EQ(f.table[0].score, ink ? 120 : 30);
  }
  latinLangLoaded[104] = german;
}

TEST(SplitterRulesTest, YWithAPeriodRightOfAndBelowItsMiddleIsPenalised) {
  LatinRunContext run;
  struct Case {
    int markTop, markBottom, left;
    int pAfter, markAfter;
  } cases[] = {
      {4, 12, 6, 70, 50},   // right of the middle, below the middle row: + (90 - 50) / 2
      {4, 8, 6, 50, 50},    // above the middle row
      {1, 8, 6, 50, 200},   // at P's top: the mark goes
      {12, 14, 6, 200, 50}, // low under the y: the y goes
  };
  // The first two cases differ only in the mark's bottom row, 12 against 8, on either side of the
  // letter's middle near row 9. The second and third differ only in its top row, 4 against 1.
  for (const Case& c : cases) {
    RuleFixture f(run, false);
    f.P = RuleFixture::Candidate('y', 50, 0, 11);
    // Distance and score are set apart so that half their difference shows: (90 - 50) / 2 = 20,
    // which takes the 'y' from 50 to 70.
    f.P.distances[0] = 90;
    LatinCell& mark = f.Record('.', 50, 0, c.markTop, c.markBottom);
    // Record would start the mark at column 6; this moves it to column 9, clearly right of the
    // letter's middle at 5.5.
    mark.box.left = static_cast<int16_t>(c.left + 3);
    LatinSplitContext ctx = f.Context(-1, 1);
    Latin_RuleY(run, &ctx);
    EXPECT_EQ(f.P.score, c.pAfter) << c.markTop;
    EXPECT_EQ(f.table[0].score, c.markAfter) << c.markTop;
  }
}

// Runs every rule of the default chain on 27 codes with an empty candidate table. Neither P's
// score nor the -2 in altBoundary may change, so a rule has to cope with a count of zero.
TEST(SplitterRulesTest, NoRecordedCandidateNoChange) {
  LatinRunContext run;
  const LatinSplitterRules& rules = Latin_DefaultSplitterRules();
  for (uint16_t code : {'T', 'H', 'N', 'D', 'G', 'g', 'i', 'p', 'h', 'y', 'v', 't', 'x', 'a', 'J', 'M', 'F', 'b', '7',
                        'U', 'n', 'm', 'u', 'w', 'l', 'L', 'd'}) {
    for (LatinSplitRule rule : rules.chain) {
      RuleFixture f(run, false);
      f.P = RuleFixture::Candidate(code, 40, 0, 11);
      LatinSplitContext ctx = f.Context(-1, 1);
      rule(run, &ctx);
      EXPECT_EQ(f.P.score, 40) << static_cast<char>(code);
      EXPECT_EQ(f.altBoundary, -2) << static_cast<char>(code);
    }
  }
}

TEST(SplitterRulesTest, DWhoseLeftPartReadsCAtAHighInkCutRejectsTheL) {
  LatinRunContext run;
  for (int upperRow : {2, 17}) {
    RuleFixture f(run, true, upperRow);
    // The columns are those of the piece left of the cut, which the rule has read again through
    // the scripted reader.
    g_script[{0, 5}] = {'c', 30};
    f.P = RuleFixture::Candidate('d', 50, 0, 11);
    f.Record('l', 40, 0);
    LatinSplitContext ctx = f.Context(-1, 1);
    EXPECT_EQ(Latin_RuleD(run, &ctx), 0);
    EXPECT_EQ(f.P.score, 50) << upperRow;
    // With the cut at row 2 the 'l' is rejected; at row 17 it keeps its 40. The 'd' stays at 50
    // and the rule returns 0 both times.
    EXPECT_EQ(f.table[0].score, upperRow == 2 ? 200 : 40) << upperRow;
  }
}

TEST(SplitterRulesTest, FootedLWithADashAtACleanBoundaryIsRejected) {
  LatinRunContext run;
  struct Case {
    bool inkCut;
    int pAfter, dashAfter;
  } cases[] = {{false, 200, 30}, {true, 40, 200}};
  for (const Case& c : cases) {
    RuleFixture f(run, c.inkCut);
    f.boxes[0] = {0, 0, 3, 19};
    // Columns 4 to 11 and rows 16 to 19 make a foot 8 wide and 4 tall.
    f.boxes[1] = {4, 16, 11, 19};  // the foot: wider than tall
    f.P = RuleFixture::Candidate('L', 40, 0, 11);
    f.Record('-', 30, 0, 16, 19);
    LatinSplitContext ctx = f.Context(-1, 1);
    Latin_RuleCapL(run, &ctx);
    EXPECT_EQ(f.P.score, c.pAfter) << c.inkCut;
    EXPECT_EQ(f.table[0].score, c.dashAfter) << c.inkCut;
  }
}

// Where the 'm' is rejected the rule returns 3, and where it stays it returns 0. With an ink cut
// at row 12 the 'm' goes to 200; at row 2 it keeps its 50.
TEST(SplitterRulesTest, MAgainstAnNAtACleanGapOrAHighInkCut) {
  LatinRunContext run;
  struct Case {
    bool inkCut;
    int upperRow;
    int pAfter;
  } cases[] = {{true, 12, 200}, {true, 2, 50}};
  for (const Case& c : cases) {
    RuleFixture f(run, c.inkCut, c.upperRow);
    f.P = RuleFixture::Candidate('m', 50, 0, 11);
    f.Record('n', 60, 0);
    LatinSplitContext ctx = f.Context(-1, 1);
    EXPECT_EQ(Latin_RuleM(run, &ctx), c.pAfter == 200 ? 3 : 0) << c.upperRow;
    EXPECT_EQ(f.P.score, c.pAfter) << c.upperRow;
  }
  // Apart from its left neighbour by a clean gap: the 'm' becomes the
  // alternative of the character before.
  RuleFixture f(run, false);
  // Ending piece 0 at column 2 leaves columns 3 to 5 empty before piece 1; the default boxes
  // touch.
  f.boxes[0] = {0, 0, 2, 19};
  f.P = RuleFixture::Candidate('m', 50, 0, 11);
  f.Record('n', 60, 0);
  LatinSplitContext ctx = f.Context(-1, 1);
  EXPECT_EQ(Latin_RuleM(run, &ctx), 3);
  EXPECT_EQ(f.alternative.codes[0], 'm');
  EXPECT_EQ(f.altBoundary, -1);
}

TEST(SplitterRulesTest, CompleteLettersAndLeftPartsOfWiderOnes) {
  LatinRunContext run;
  struct Case {
    uint16_t code;
    int score, distance;
    bool inkCut;
    int complete;
  } cases[] = {
      {'o', 30, 30, true, 1}, {'r', 30, 30, false, 1}, {'r', 30, 50, false, 0}, {'a', 30, 30, true, 0},
      {'a', 30, 30, false, 1}, {'n', 10, 10, false, 0}, {'l', 10, 10, false, 1}, {'l', 10, 10, true, 0},
      // A bar is a stroke like 'l'; the 'rn' code a part like 'm'.
      {'|', 21, 21, true, 0}, {'|', 10, 10, false, 1}, {25, 4, 9, true, 0}, {'m', 4, 9, true, 0},
  };
  for (const Case& c : cases) {
    RuleFixture f(run, c.inkCut);
    LatinCell P = RuleFixture::Candidate(c.code, c.score, 0, 5);
    // The verdict depends on the distance as well as the score: an 'r' scoring 30 is complete at
    // distance 30 but not at 50.
    P.distances[0] = static_cast<uint16_t>(c.distance);
    EXPECT_EQ(Latin_IsCompleteLetter(run, f.W.get(), 0, &P), c.complete) << static_cast<char>(c.code) << c.inkCut;
  }
}

// Each case marks the candidate at index k and checks its doubt bits against the rest of the
// table. No RuleFixture is built here, so the letter classes and shape families are set up by
// hand.
TEST(DoubtMarksTest, NarrowerAndWiderCompetitors) {
  LatinRunContext run;
  Latin_SetupLetterClasses();
  run.ResetShapeFamilies();
  struct Cand {
    uint16_t code;
    // A distance of -1 leaves the candidate's distance equal to its score.
    int score, left, distance = -1;
    uint8_t hasMarks = 0;
  };
  auto cand = [](uint16_t code, int score, int left, int distance = -1) { return Cand{code, score, left, distance}; };
  LatinCell wide;
  LatinCell_Init(&wide);
  wide.firstInkRow = 0;
  struct Case {
    const char* what;
    std::vector<Cand> table;
    int k;
    uint16_t bits;
  } cases[] = {
      {"a dotted i", {cand('l', 30, 10), cand('i', 40, 0)}, 1, 0},
      {"an m without n", {cand('m', 40, 0)}, 0, kDoubtNarrower},
      {"an o alone", {cand('o', 40, 0)}, 0, 0},
      {"a competitor within a tenth", {cand('c', 40, 2), cand('o', 40, 0)}, 1, 0},
      {"a competitor past a tenth", {cand('c', 40, 3), cand('o', 40, 0)}, 1, kDoubtNarrower},
      {"equal scores, the later", {cand('c', 150, 10, 150), cand('e', 150, 12, 50), cand('o', 40, 0)}, 2, kDoubtNarrower},
      {"a poor competitor", {cand('c', 150, 10, 150), cand('o', 40, 0)}, 1, 0},
      {"a wider one", {cand('o', 40, 5), cand('d', 60, 0)}, 0, kDoubtWider},
  };
  // The helper that builds candidates takes no marks, so the 'i' gets its dot here. This relies on
  // the dotted 'i' staying the first case.
  cases[0].table[1].hasMarks = 1;
  for (Case& c : cases) {
    std::vector<LatinCell> table;
    for (const Cand& d : c.table) {
      // Candidates share the right column 19, so the left column alone sets the width. An 'o' from
      // column 0 is 20 wide and a tenth of that is 2: a 'c' starting at 2 raises no doubt, one
      // starting at 3 does.
      table.push_back(RuleFixture::Candidate(d.code, d.score, d.left, 19));
      if (d.distance >= 0) table.back().distances[0] = static_cast<uint16_t>(d.distance);
      table.back().hasMarks = d.hasMarks;
    }
    Latin_MarkDoubt(run, &wide, table.data(), static_cast<int>(table.size()), c.k);
    // The mask leaves out other attribute bits, so a case states just the two doubt marks.
    EXPECT_EQ(table[static_cast<size_t>(c.k)].attributes[0] & (kDoubtNarrower | kDoubtWider), c.bits) << c.what;
  }
}

}  // namespace
