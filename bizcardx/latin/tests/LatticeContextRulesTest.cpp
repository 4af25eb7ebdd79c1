// The context rules one case each: a small lattice over four straight cuts
// (columns -1, 9, 19, 29 of a blank 30 x 10 word cell; last = 3), the
// candidates put in it, and the scores the rules must leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LatticeFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/reseg/LatticeContext.h"

namespace {

constexpr int kColumns[4] = {-1, 9, 19, 29};

// The cases fill this by position, so a new field belongs at the end with a default; moving one
// silently changes what the existing rows mean.
struct Put {
  int i, j;
  const char* code;
  int score;
  int first = 0, last = 9;  // ink rows
  // Goes into attributes[0]; the cases described as slanted set it to 1.
  uint16_t attribute = 0;
  bool marks = false;
  // Sets the slot's N flag. The two 4a cases clear it, to show that their rule does not depend on
  // the mark being new.
  bool isNew = true;
  // Case 5d starts its comma at column 5 although slot 1-2 starts at 10, so that its box overlaps
  // the 'v' on columns 0..9.
  int left = -100;  // default: the columns between the cuts
};

// A slot that must still hold a candidate with score C. Lower scores are better, and -2 means the
// candidate was made invalid. Slots a case does not list are not checked.
struct Expect {
  int i, j;
  int C;
  char code = 0;  // the first code afterwards, when set
};

// One cut's shape: through ink (not straight), its end rows and its flags.
struct CutShape {
  int cut;
  // The default rows 0..9 make a cut through the full ten rows, the long cut of the cases; {2, 0,
  // 0} is a single row at the top.
  int upperRow = 0, lowerRow = 9;
  uint32_t flags = 0;
};

struct Case {
  const char* what;
  // Cuts that are not listed keep kCutSeam from WordCell and so count as straight.
  std::vector<CutShape> inkCuts;
  std::vector<Put> puts;
  std::vector<Expect> expects;
  // Sets line positions for the rules that depend on them; by default the metrics stay as reset.
  std::function<void(LatinZoneGuess&)> metrics = [](LatinZoneGuess&) {};
};

class LatticeContextRules : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  // The letter classes are global tables while the shape families belong to run, so both have to
  // be filled before a lattice is pruned.
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
  }
  // Builds a new cell and lattice for each case, prunes once and compares the listed slots. Only
  // run is shared between the cases of a test.
  void Run(const Case& k) {
    SCOPED_TRACE(k.what);
    // Reset comes before the case's own metrics, otherwise the lines set by one colon case would
    // still hold in the next.
    Latin_ResetLineMetrics(&run.lineMetrics);
    k.metrics(run.lineMetrics);
    WordCell W{Blank(30, 10), {kColumns[0], kColumns[1], kColumns[2], kColumns[3]}};
    for (const CutShape& s : k.inkCuts) {
      // A listed cut is always through ink: the seam bit is removed even if a case passes it.
      W.Cut(s.cut)->flags = s.flags & ~kCutSeam;
      W.Cut(s.cut)->upperRow = static_cast<int16_t>(s.upperRow);
      W.Cut(s.cut)->lowerRow = static_cast<int16_t>(s.lowerRow);
    }
    Lattice work;
    for (const Put& p : k.puts) {
      const int left = p.left != -100 ? p.left : kColumns[std::min(p.i, p.j)] + 1;
      const int right = kColumns[std::max(p.i, p.j)];
      // Candidate needs one distance per code, so a string of several codes gives them all the
      // same score.
      LatinCell* c = Candidate(p.code, std::vector<int>(std::string(p.code).size(), p.score), p.score);
      // Replaces the box that Candidate places at column 0, since the rules compare where pieces
      // lie.
      c->box = {static_cast<int16_t>(left), static_cast<int16_t>(p.first), static_cast<int16_t>(right),
                static_cast<int16_t>(p.last)};
      c->firstInkRow = static_cast<int16_t>(p.first);
      c->lastInkRow = static_cast<int16_t>(p.last);
      c->attributes[0] = p.attribute;
      c->hasMarks = p.marks ? 1 : 0;
      // The slot owns the candidate from here on.
      work->P[p.i][p.j].reset(c);
      // The score is held both in the slot and in the candidate; the two must start equal and are
      // checked separately afterwards.
      work->C[p.i][p.j] = static_cast<int16_t>(p.score);
      work->N[p.i][p.j] = p.isNew ? 1 : 0;
    }
    // The image is blank, so the ink rows and marks come from the candidates alone.
    std::vector<uint8_t> image(30 * 10, 0);
    Latin_PruneLatticeByContext(run, work.work, 3, W.get(), image.data(), nullptr);
    for (const Expect& e : k.expects) {
      SCOPED_TRACE(testing::Message() << "slot " << e.i << "-" << e.j);
      EXPECT_EQ(work->C[e.i][e.j], e.C);
      // Stops this case before the null candidate is dereferenced below; the remaining cases still
      // run.
      ASSERT_NE(work->P[e.i][e.j], nullptr);
      EXPECT_EQ(work->P[e.i][e.j]->score, e.C);
      if (e.code != 0) {
        // The cast through uint8_t keeps a code above 127 from being sign-extended.
        EXPECT_EQ(work->P[e.i][e.j]->codes[0], static_cast<uint16_t>(static_cast<uint8_t>(e.code)));
      }
    }
  }
};

// These keep the default rows 0..9 and so serve as the long cuts.
const CutShape kInk1{1}, kInk2{2};
// A cut through ink one row long (row 8).
const CutShape kShort1{1, 8, 8}, kShort2{2, 8, 8};

// Three outcomes recur: -2 removes a candidate, a doubled score penalises it (40 to 80 for the 'F'
// in 5a), and one less than a rival favours it (in 4c the joined 'a' drops from 70 to 39, just
// under the bare 'a' at 40). Many rules are paired with a near miss that must leave the score
// alone.
TEST_F(LatticeContextRules, MarksBesideLetters) {
  const Case cases[] = {
      {"1: the grave accent reads as the apostrophe", {}, {{1, 2, "`", 30, 0, 1}}, {{1, 2, 30, '\''}}},
      {"2: a mark between two cuts through ink", {kInk1, kInk2}, {{1, 2, "'", 30, 0, 1}}, {{1, 2, -2}}},
      {"2: one cut through ink keeps it", {kInk1}, {{1, 2, "'", 30, 0, 1}}, {{1, 2, 30}}},
      {"4: a new mark beside a long cut through ink",
       {kInk2},
       {{1, 2, ".", 20, 8, 9}, {2, 3, "n", 40}},
       {{1, 2, -2}, {2, 3, 40}}},
      {"4: beside a short one it stands", {kShort2}, {{1, 2, ".", 20, 8, 9}, {2, 3, "n", 40}}, {{1, 2, 20}}},
      {"4a: the top of an 'h' over 'n'",
       {kShort2},
       {{1, 2, "'", 20, 0, 1, 0, false, false}, {2, 3, "n", 40, 3, 9}, {1, 3, "h", 50}},
       {{1, 2, -2}, {1, 3, 50}}},
      {"4a: not above the 'n' it stands",
       {kShort2},
       {{1, 2, "'", 20, 4, 5, 0, false, false}, {2, 3, "n", 40, 3, 9}, {1, 3, "h", 50}},
       {{1, 2, 20}}},
      {"4b: a mark on a 'J'",
       {{2, 0, 0}},
       {{1, 2, "'", 20, 0, 1}, {2, 3, "J", 40}, {1, 3, "J", 50}},
       {{1, 2, -2}}},
      {"4c: a mark over a small letter that reads the same with it",
       {{2, 0, 0}},
       {{1, 2, ".", 20, 0, 1}, {2, 3, "a", 40, 0, 9, 1}, {1, 3, "a", 70, 0, 9, 1}},
       {{1, 2, -2}, {1, 3, 39}, {2, 3, 40}}},
      {"5: a mark after a long cut through ink", {kInk1}, {{0, 1, "x", 40}, {1, 2, ".", 20, 8, 9}}, {{1, 2, -2}}},
      {"5a: the foot of an 'F'",
       {kShort1},
       {{0, 1, "F", 40}, {1, 2, ".", 20, 8, 9}},
       {{1, 2, -2}, {0, 1, 80}}},
      {"5c: the foot of a 't' that nothing covers",
       {kShort1},
       {{0, 1, "t", 40}, {1, 2, ".", 20, 8, 9}},
       {{1, 2, -2}, {0, 1, 80}}},
      {"5b: an 'r' that makes an 'n' with the mark",
       {kShort1},
       {{0, 1, "r", 40}, {1, 2, ".", 20, 8, 9}, {0, 2, "n", 60}},
       {{1, 2, -2}, {0, 1, 80}}},
      {"5b: an 'I' that makes an 'L' keeps the mark",
       {kShort1},
       {{0, 1, "I", 40}, {1, 2, ".", 20, 8, 9}, {0, 2, "L", 60}},
       {{1, 2, 20}, {0, 1, 80}}},
      {"5c: the foot of a 't'",
       {kShort1},
       {{0, 1, "t", 40}, {1, 2, ".", 20, 8, 9}, {0, 2, "x", 60}},
       {{1, 2, -2}, {0, 1, 80}}},
      {"5d: a comma inside a 'v' that reads 'u' with it",
       {kShort1},
       {{0, 1, "v", 40, 0, 9, 1}, {1, 2, ",", 20, 8, 9, 0, false, true, 5}, {0, 2, "u", 60, 0, 9, 1}},
       {{1, 2, -2}, {0, 1, 80}}},
      {"6: a mark under a low 'T'", {}, {{1, 2, "'", 20, 0, 1}, {1, 3, "T", 40, 0, 5}}, {{1, 3, 80}}},
      {"6: a full 'T' is not penalised", {}, {{1, 2, "'", 20, 0, 1}, {1, 3, "T", 40}}, {{1, 3, 40}}},
  };
  for (const Case& k : cases) Run(k);
}

// Pairs differ in one condition. In rule 8 a dash on rows 0..9 goes while one on rows 4..5 stays
// between the same cuts. In rule 14 the comma goes when the whole 'a' scores 50 and stays when it
// scores 150.
TEST_F(LatticeContextRules, DashesAndBars) {
  const Case cases[] = {
      {"8: a tall dash between cuts through ink", {kInk1, kInk2}, {{1, 2, "-", 20}}, {{1, 2, -2}}},
      {"8: a flat one stands", {kInk1, kInk2}, {{1, 2, "-", 20, 4, 5}}, {{1, 2, 20}}},
      {"9: after a cut ending in ink", {{1, 0, 9, 0x800}}, {{1, 2, "-", 20, 4, 5}}, {{1, 2, -2}}},
      {"9: the bar of a 't'", {kInk1}, {{0, 1, "t", 50}, {1, 2, "-", 20, 4, 5}}, {{1, 2, -2}}},
      {"9: the arm of a '+'",
       {kInk1},
       {{0, 1, "+", 50}, {1, 2, "-", 20, 4, 5}, {0, 2, "+", 60}},
       {{1, 2, 20}, {0, 1, 100}}},
      {"9: 'E' left of 'F'", {kInk1}, {{0, 1, "E", 50, 4, 9}, {1, 2, "-", 20, 0, 1}, {0, 2, "F", 60}}, {{1, 2, -2}}},
      {"10: before a cut ending at a corner", {{2, 0, 9, 0x400}}, {{1, 2, "-", 20, 4, 5}}, {{1, 2, -2}}},
      {"10: the bar of an 'f'", {kInk2}, {{1, 2, "-", 20, 4, 5}, {1, 3, "f", 50}}, {{1, 2, -2}}},
      {"11: '=' inside an 'F'", {kInk1}, {{1, 2, "=", 20, 0, 3}, {0, 2, "F", 50}}, {{1, 2, -2}}},
      {"11: below the 'F' it stands", {kInk1}, {{1, 2, "=", 20, 6, 9}, {0, 2, "F", 50, 0, 3}}, {{1, 2, 20}}},
      {"12: the stems inside a 't'",
       {kInk1, kInk2},
       {{0, 1, "l", 30}, {1, 2, "l", 30}, {0, 2, "t", 50}},
       {{0, 1, 60}, {1, 2, 60}, {0, 2, 50}}},
      {"13: a colon taller than the line",
       {},
       {{1, 2, ":", 30, 2, 7}},
       {{1, 2, 60}},
       [](LatinZoneGuess& m) {
         // The colon's last row 7 lies below the base line at 5, so 30 doubles to 60.
         m.upperLine = 0;
         m.baseLine = 5;
       }},
      {"13: a colon above the mean line",
       {},
       {{1, 2, ":", 30, 2, 7}},
       {{1, 2, 60}},
       [](LatinZoneGuess& m) {
         // The base line at 9 now clears the colon, leaving its top row 2 above the mean line at 4
         // as the cause of the penalty.
         m.upperLine = 0;
         m.meanLine = 4;
         m.baseLine = 9;
       }},
      {"13: a colon within the line",
       {},
       {{1, 2, ":", 30, 2, 7}},
       {{1, 2, 30}},
       [](LatinZoneGuess& m) {
         // Rows 2..7 lie inside 0..9 on both sides, so the score stays 30.
         m.upperLine = 0;
         m.meanLine = 0;
         m.baseLine = 9;
       }},
      {"14: a comma cut from a letter that reads the same without it",
       {kShort1},
       {{0, 1, "a", 40}, {1, 2, ",", 20, 8, 9}, {0, 2, "a", 50}},
       {{1, 2, -2}}},
      {"14: unless the whole reads poorly",
       {kShort1},
       {{0, 1, "a", 40}, {1, 2, ",", 20, 8, 9}, {0, 2, "a", 150}},
       {{1, 2, 20}}},
  };
  for (const Case& k : cases) Run(k);
}

// A favoured whole lands one under a piece: 'd' falls from 60 to 39 because 'c' has 40 and 'l' 45.
// With a mark, the stem counts instead, so 'v' gets 29 from the 'l' at 30, not 19 from the mark at
// 20. Rule 21 goes further, to 15, half of an 'I' at 30. Rule 22 works the other way: 'h' rises
// from 35 to 41, just above the worse piece at 40.
TEST_F(LatticeContextRules, WideLettersAgainstPieces) {
  const Case cases[] = {
      {"15: a 'u' cut short at its foot", {{1, 0, 2}}, {{0, 1, "u", 30}, {1, 2, "x", 30}}, {{0, 1, 60}}},
      {"15: before a 't' it stands", {{1, 0, 2}}, {{0, 1, "u", 30}, {1, 2, "t", 30}}, {{0, 1, 30}}},
      {"16: an 'm' that is 'n' and a dotted piece",
       {},
       {{0, 1, "n", 30}, {1, 2, "i", 30, 0, 9, 0, true}, {0, 2, "m", 60}},
       {{0, 2, 120}}},
      {"16: without the dot it stands", {}, {{0, 1, "n", 30}, {1, 2, "l", 30}, {0, 2, "m", 60}}, {{0, 2, 60}}},
      {"17: a dotted 'i' inside an 'n'",
       {kInk1},
       {{1, 2, "i", 30, 0, 9, 0, true}, {0, 2, "n", 40}},
       {{0, 2, 80}, {1, 2, 30}}},
      {"19: 'c' + 'l' against 'd'",
       {kInk1},
       {{0, 1, "c", 40}, {1, 2, "l", 45}, {0, 2, "d", 60}},
       {{0, 2, 39}, {0, 1, 40}, {1, 2, 45}}},
      {"19: a mark and a slanted stem against 'v'",
       {kInk1},
       {{0, 1, ".", 20, 0, 1}, {1, 2, "l", 30, 0, 9, 1}, {0, 2, "v", 50}},
       {{0, 2, 29}}},
      {"20: 'c' + 'J' against 'g'",
       {kInk1},
       {{0, 1, "c", 40}, {1, 2, "J", 45}, {0, 2, "g", 60}},
       {{0, 2, 39}}},
      {"20: 'l' + 'J' against 'U'",
       {kInk1},
       {{0, 1, "l", 40}, {1, 2, "J", 45}, {0, 2, "U", 60}},
       {{0, 2, 39}}},
      {"20: a slanted 'J' against 'y'",
       {kInk1},
       {{0, 1, "x", 40}, {1, 2, "J", 30, 0, 9, 1}, {0, 2, "y", 50}},
       {{0, 2, 29}}},
      {"20: a slanted 'J' against 'y' with nothing left of it",
       {kInk1},
       {{1, 2, "J", 30, 0, 9, 1}, {0, 2, "y", 50}},
       {{0, 2, 29}}},
      {"21: 'I', '-' and 'I' against 'H'",
       {kInk1, kInk2},
       {{0, 1, "I", 30}, {1, 2, "-", 20, 4, 5}, {2, 3, "I", 30}, {0, 3, "H", 80}},
       {{0, 3, 15}}},
      {"22: a piece and a dotted 'i' against 'h'",
       {},
       {{0, 1, "x", 40}, {1, 2, "i", 30, 0, 9, 0, true}, {0, 2, "h", 35}},
       {{0, 2, 41}}},
  };
  for (const Case& k : cases) Run(k);
}

}  // namespace
