// Page-adaptive prototypes, cells turned into characters, and the glyph
// shape tests on drawn cells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CellFixtures.h"
#include "latin/AdaptivePrototypes.h"
#include "latin/CellLists.h"
#include "latin/Dictionaries.h"
#include "latin/ShapeTests.h"

using latintest::Cell;
using latintest::Rect;

namespace {

// Words of cells owned by the test.
struct Line {
  // Owns the cells; words holds plain pointers to them, which stay good while cells grows because
  // each cell is its own allocation.
  LatinCellList cells;
  LatinWords words;
  // Appends a one-candidate cell to the given word and hands it back for later checks. The cell
  // stays owned by this Line, so the pointer must not outlive it.
  LatinCell* Add(int word, uint16_t code, int score, int d0, uint8_t feature) {
    // A word number past the end grows the list, leaving the words skipped over empty.
    if (Latin_Size(words) <= word) words.resize(static_cast<size_t>(word) + 1);
    LatinCell* cell = cells.emplace_back(LatinCell_New()).get();
    cell->box = {0, 0, 5, 9};
    cell->firstInkRow = 0;
    cell->lastInkRow = 9;
    cell->candidateCount = 1;
    cell->codes[0] = code;
    cell->distances[0] = static_cast<uint16_t>(d0);
    cell->score = static_cast<int16_t>(score);
    // One value across the 64 bytes, so that reading a single element of a prototype is enough to
    // check an average.
    std::memset(cell->zoneBlock, feature, 64);
    words[static_cast<size_t>(word)].push_back(cell);
    return cell;
  }
};

// Class index counted from '!' (0x21) as 0: '7' (0x37) is 22 and 'e' (0x65) is 68.
int Slot(char c) { return c - 0x21; }

}  // namespace

// The cells sit on either side of the limits: score 49 feeds where 50 does not, distance 74 where
// 75 does not. '!' and '.' stay out even at score 0 and distance 0, so there it is the class that
// decides.
TEST(AdaptivePrototypesTest, ConfidentLettersAndDigitsFeedTwoSamplesAClass) {
  LatinRunContext run;
  // The store is reset without naming a run, so it is cleared before and after to keep samples
  // from passing between tests.
  Latin_ResetAdaptiveStore();
  Line line;
  LatinCell* e1 = line.Add(0, 'e', 10, 20, 10);
  LatinCell* e2 = line.Add(0, 'e', 10, 20, 21);
  LatinCell* e3 = line.Add(1, 'e', 10, 20, 200);  // a third: the class is full
  LatinCell* bang = line.Add(1, '!', 0, 0, 50);
  LatinCell* dot = line.Add(1, '.', 0, 0, 50);
  LatinCell* unsure = line.Add(1, '7', 50, 20, 50);
  LatinCell* far = line.Add(1, 'Q', 0, 75, 50);
  LatinCell* digit = line.Add(1, '7', 49, 74, 50);
  Latin_AdaptPrototypes(run, line.words);
  EXPECT_EQ(run.adaptiveCounts[Slot('e')], 2);
  // 31 / 2 is cut down to 15. Had the third sample of 200 been averaged in, the value would be far
  // higher.
  EXPECT_EQ(run.adaptivePrototypes[Slot('e')][0], 15);  // (10 x 1 + 21) / 2
  for (LatinCell* fed : {e1, e2, digit}) EXPECT_NE(fed->attributes[0] & kAttrFedAdaptive, 0);
  for (LatinCell* left : {e3, bang, dot, unsure, far}) EXPECT_EQ(left->attributes[0] & kAttrFedAdaptive, 0);
  EXPECT_EQ(run.adaptiveCounts[Slot('!')], 0);
  EXPECT_EQ(run.adaptiveCounts[Slot('.')], 0);
  EXPECT_EQ(run.adaptiveCounts[Slot('Q')], 0);
  // Just the 49/74 cell counts; the other '7', at score 50, adds nothing to the same class.
  EXPECT_EQ(run.adaptiveCounts[Slot('7')], 1);
  Latin_ResetAdaptiveStore();
}

TEST(AdaptivePrototypesTest, CellsToCharsStopsBeforeTheCellThatPasses128) {
  LatinRunContext run;
  Latin_ResetAdaptiveStore();
  latintest::Word word(run, 10, 10);
  // One component is used and one is not, so a single left-over is expected below.
  word.Add(0, 0, 1, 1)->used = 1;
  word.Add(3, 0, 4, 1);
  run.pass.leftoverComponents = 0;
  run.pass.resegmenting = 0;
  Line line;
  line.Add(0, 'a', 100, 100, 0);
  line.Add(0, 'b', 100, 100, 0);
  for (int i = 0; i < 42; ++i) line.Add(1, 23, 100, 100, 0);  // "ffl": 2 + 42 x 3 = 128
  line.Add(1, 'c', 100, 100, 0);                               // would make 129
  // Stands in a later word and would fit by itself, but writing ends for good at the first cell
  // that does not fit.
  line.Add(2, 'd', 100, 100, 0);
  std::vector<LatinChar> out(kLatinBlockChars + 8);
  EXPECT_EQ(Latin_CellsToChars(run, line.words, out.data()), 128);
  EXPECT_EQ(run.pass.leftoverComponents, 1);
  // Each word's records are linked, the last not.
  EXPECT_TRUE(out[0].sameWordNext);
  // 'b' ends the first word, so the link breaks here although more records follow.
  EXPECT_FALSE(out[1].sameWordNext);
  EXPECT_EQ(out[2].codes[0], 'f');
  EXPECT_EQ(out[4].codes[0], 'l');
  EXPECT_TRUE(out[126].sameWordNext);
  EXPECT_EQ(out[127].codes[0], 'l');
  // 'c' belongs to the same word but was not written, so the last record written must not point on
  // to it.
  EXPECT_FALSE(out[127].sameWordNext);
  // Re-segmentation counts no left-over components.
  run.pass.resegmenting = 1;
  Line small;
  small.Add(0, 'a', 100, 100, 0);
  EXPECT_EQ(Latin_CellsToChars(run, small.words, out.data()), 1);
  // Still the 1 from the first call: the unused component is there, but this pass does not add it
  // again.
  EXPECT_EQ(run.pass.leftoverComponents, 1);
  run.pass.resegmenting = 0;
  run.pass.leftoverComponents = 0;
}

TEST(ShapeTestsTest, MarksAboveNeedADoubtfulReading) {
  // Two dots on rows 0 and 1, an empty row, then the letter's body from row 3.
  const std::vector<std::string> diaeresis = {".##...##.", ".##...##.", ".........", "..#####..", ".#.....#.",
                                              ".......#.", "..######.", ".#.....#.", ".#.....#.", ".#....##.",
                                              "..####.#."};
  Cell cell(diaeresis);
  cell->candidateCount = 1;
  cell->distances[0] = 79;
  EXPECT_EQ(LatinCell_HasTwoDotsAbove(cell.get()), 0);
  EXPECT_EQ(LatinCell_HasRingAbove(cell.get()), 0);
  // The drawing is unchanged; the step from 79 to 80 alone turns the answer.
  cell->distances[0] = 80;
  EXPECT_EQ(LatinCell_HasTwoDotsAbove(cell.get()), 1);
  // One dot: no gap between two.
  std::vector<std::string> oneDot = diaeresis;
  oneDot[0] = oneDot[1] = "...###...";
  Cell single(oneDot);
  single->distances[0] = 80;
  EXPECT_EQ(LatinCell_HasTwoDotsAbove(single.get()), 0);
}

// Both drawings have the same stem under an empty row. The dot keeps its columns from row to row,
// while the acute moves from columns 3-4 at the top to 1-2 at the bottom.
TEST(ShapeTestsTest, TopMarkUprightOrSlanted) {
  std::vector<std::string> dot = {".##..", ".##..", ".....", ".##.."};
  std::vector<std::string> acute = {"...##", "..##.", ".##..", ".....", ".##.."};
  for (int i = 0; i < 8; ++i) {
    dot.push_back(".##..");
    acute.push_back(".##..");
  }
  Cell i(dot), iacute(acute);
  i->distances[0] = iacute->distances[0] = 30;
  EXPECT_EQ(LatinCell_TopMarkIsUpright(i.get()), 1);
  EXPECT_EQ(LatinCell_TopMarkIsUpright(iacute.get()), 0);
  // Below 30 the upright dot also gives 0, so a 0 does not by itself mean a slanted mark.
  i->distances[0] = 29;
  EXPECT_EQ(LatinCell_TopMarkIsUpright(i.get()), 0);
}

TEST(ShapeTestsTest, EdgesColumnsAndFeet) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    // Expected results in the order the tests are called below; balance takes 0, 1 or 2, the
    // others 0 or 1.
    int balance, leans, lacksColumn, foot;
  };
  // Stacks the top rows, the middle row repeated, then the bottom rows. top is taken by value, so
  // it can be extended and returned.
  auto rows = [](std::vector<std::string> top, int repeat, std::string middle, std::vector<std::string> bottom) {
    for (int k = 0; k < repeat; ++k) top.push_back(middle);
    top.insert(top.end(), bottom.begin(), bottom.end());
    return top;
  };
  const std::vector<Case> cases = {
      // The lowest row holds the largest right edge and is wide: 1.
      {"L", rows({}, 11, "##......", {"########"}), 1, 0, 0, 1},
      // The same right edge on a narrow lowest row: measured, 0.
      {"hook", rows({}, 11, "##......", {"......##"}), 0, 0, 0, 1},
      {"Gamma", rows({"########"}, 11, "##......", {}), 2, 1, 0, 1},
      {"slash", {"....##", "....#.", "...##.", "...#..", "..##..", "..#...", ".##...", "##...."}, 2, 1, 1, 1},
      {"bar", Rect(2, 12), 1, 0, 0, 0},
      {"ring", rows({".####."}, 8, "#....#", {".####."}), 0, 0, 1, 1},
      {"no foot", rows({}, 9, "#....#####", {"....######", "....######", "....######"}), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Cell cell(c.rows);
    EXPECT_EQ(LatinCell_RightEdgeBalance(cell.get()), c.balance) << c.name;
    EXPECT_EQ(LatinCell_LeansRight(cell.get()), c.leans) << c.name;
    EXPECT_EQ(LatinCell_LacksFullColumn(cell.get()), c.lacksColumn) << c.name;
    EXPECT_EQ(LatinCell_HasLowerLeftFoot(cell.get()), c.foot) << c.name;
  }
}

// The list starts as 'I' 10, empty 20, 'l' 30. Closing the gap leaves 'I' 10, 'l' 30, and then 'l'
// is put first.
TEST(ShapeTestsTest, PlainBarReadsSmallL) {
  Cell bar(Rect(2, 12));
  bar->candidateCount = 3;
  const uint16_t codes[3] = {'I', 0, 'l'};
  for (int i = 0; i < 3; ++i) {
    bar->codes[i] = codes[i];
    bar->distances[i] = static_cast<uint16_t>(10 * (i + 1));
  }
  // The return is 0 even though the candidates are rewritten, so it does not tell whether the cell
  // changed.
  EXPECT_EQ(LatinCell_DecideIl1(bar.get()), 0);
  ASSERT_EQ(bar->candidateCount, 2);
  EXPECT_EQ(bar->codes[0], 'l');
  EXPECT_EQ(bar->codes[1], 'I');
  // This 30 came in with 'l' and now stands beside 'I': the codes change places, the second
  // distance stays where it is.
  EXPECT_EQ(bar->distances[1], 30);  // the empty candidate went, its neighbours moved down
  Cell low(Rect(2, 5));
  EXPECT_EQ(LatinCell_DecideIl1(low.get()), 0);
  EXPECT_EQ(LatinCell_ClassifyAccent(low.get()), 0);
}
