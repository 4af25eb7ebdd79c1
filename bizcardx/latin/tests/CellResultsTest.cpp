/*
 * Checks what becomes of a cell once its candidates are known: it is turned into output
 * characters, it feeds the line's metrics, and a ligature reading may give way to a digit or
 * another letter. The cells are filled in by hand, so no classifier runs and each expected value
 * follows from the few fields a test sets. Further tests measure ink rows and the right edge on
 * painted byte bitmaps, one byte a pixel, while edge trimming works on packed bits. Box edges and
 * ink rows are inclusive throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LatinFixtures.h"
#include "latin/CellResults.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"

namespace {

// googletest builds a new fixture for each test, so metrics, offsets and cell fields set in one
// test do not reach the next. The default box is 10 columns by 30 rows.
class CellResultsTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    LatinCell_Init(&cell_);
    cell_.box = {100, 20, 109, 49};
    Latin_ResetLineMetrics(&run.lineMetrics);
    run.pass.metricsFlag = 0;
    run.pass.cellRowOffset = 0;
  }
  void TearDown() override { LatinCell_Release(&cell_); }

  // A byte bitmap of the box with ink rows from..to, columns 0..width-1.
  void Paint(int from, int to, int width) {
    const int w = cell_.box.right - cell_.box.left + 1, h = cell_.box.bottom - cell_.box.top + 1;
    cell_.rowWidth = static_cast<int16_t>(w);
    // Only the ink rows are written below, so the rest of the picture relies on the new buffer
    // starting as zeros. With to = -1 the loop does not run and the bitmap stays blank.
    LatinCell_OwnBitmap(&cell_, static_cast<size_t>(w * h));
    for (int r = from; r <= to; ++r) std::memset(cell_.bitmap + r * w, 255, static_cast<size_t>(width));
  }
  LatinCell cell_;
};

TEST_F(CellResultsTest, NoCandidateKeepsTheBoxAndTheDigitHint) {
  cell_.codes[9] = '7';
  // Set so that a top of 23 would show the ink rows being used; without candidates the box's own
  // 20 and 49 must come out.
  cell_.firstInkRow = 3;
  LatinChar out[3];
  ASSERT_EQ(LatinCell_ToChars(&cell_, out), 1);
  EXPECT_EQ(out[0].count, 0);
  EXPECT_EQ(out[0].top, 20);
  EXPECT_EQ(out[0].bottom, 49);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[0].codes[i], 0);
  EXPECT_EQ(out[0].codes[9], '7');
}

TEST_F(CellResultsTest, LigaturesBecomeTheirLetters) {
  const struct {
    uint16_t code;
    const char* letters;
  } cases[] = {{25, "rn"}, {24, "ffi"}, {23, "ffl"}, {20, "ff"}};
  for (const auto& c : cases) {
    // Set again for each case because LatinCell_ToChars cuts the count to 1: the rival 'm' is
    // dropped once the ligature is split.
    cell_.candidateCount = 3;
    cell_.codes[0] = c.code;
    cell_.codes[1] = 'm';
    cell_.distances[0] = 33;
    cell_.firstInkRow = 2;
    cell_.lastInkRow = 25;
    LatinChar out[3];
    const int n = LatinCell_ToChars(&cell_, out);
    ASSERT_EQ(n, static_cast<int>(std::strlen(c.letters)));
    EXPECT_EQ(cell_.candidateCount, 1);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].codes[0], c.letters[i]);
      EXPECT_EQ(out[i].codes[1], 0);
      EXPECT_EQ(out[i].scores[0], 33);
      EXPECT_EQ(out[i].count, 1);
      // Each letter gets the whole cell's ink rows: 20 + 2 at the top, 20 + 25 at the bottom.
      EXPECT_EQ(out[i].top, 22);
      EXPECT_EQ(out[i].bottom, 45);
    }
  }
}

TEST_F(CellResultsTest, FlagsCarryMarkHeightAndSlantMajority) {
  cell_.candidateCount = 3;
  // Only readings with the first candidate's code vote on slant. Counting the slanted 'e' as well
  // would already give two of three and set bit 0.
  const uint16_t codes[] = {0xE9, 0xE9, 'e'};
  const uint16_t attrs[] = {0, 1, 1};
  for (int i = 0; i < 3; ++i) cell_.codes[i] = codes[i], cell_.attributes[i] = attrs[i];
  cell_.hasMarks = 1;
  cell_.firstInkRow = 0;
  cell_.bodyTop = 6;
  LatinChar out[1];
  ASSERT_EQ(LatinCell_ToChars(&cell_, out), 1);
  EXPECT_EQ(out[0].flags >> 16, 6u);
  EXPECT_EQ(out[0].flags & 1, 0u);  // one of the two 'é' readings is slanted: no majority
  cell_.codes[2] = 0xE9;  // now two of three
  ASSERT_EQ(LatinCell_ToChars(&cell_, out), 1);
  EXPECT_EQ(out[0].flags & 1, 1u);
}

TEST_F(CellResultsTest, LineMetricsStartFromConfidentLetters) {
  cell_.codes[0] = 'o';
  cell_.distances[0] = 101;
  cell_.firstInkRow = 10;
  cell_.lastInkRow = 29;
  Latin_CellLineMetrics(run, &cell_);
  // -2 is the value a reset leaves, so a first distance of 101 has changed nothing.
  EXPECT_EQ(run.lineMetrics.baseLine, -2);
  cell_.codes[0] = 'a';
  cell_.distances[0] = 40;
  run.pass.cellRowOffset = 5;
  Latin_CellLineMetrics(run, &cell_);
  // Ink rows 10 and 29 plus the row offset 5 give 15 and 34; the box top of 20 does not enter.
  EXPECT_EQ(run.lineMetrics.meanLine, 15);
  EXPECT_EQ(run.lineMetrics.baseLine, 34);
  // A descender on unknown metrics: base line a third up from its bottom.
  Latin_ResetLineMetrics(&run.lineMetrics);
  cell_.codes[0] = 'g';
  Latin_CellLineMetrics(run, &cell_);
  EXPECT_EQ(run.lineMetrics.descLine, 34);
  // The ink is 20 rows high and the division drops the remainder, so the base line is 34 - 6 = 28.
  EXPECT_EQ(run.lineMetrics.baseLine, 34 - 20 / 3);
  // 'l' family letters never touch them.
  Latin_ResetLineMetrics(&run.lineMetrics);
  cell_.codes[0] = 'I';
  Latin_CellLineMetrics(run, &cell_);
  EXPECT_EQ(run.lineMetrics.baseLine, -2);
}

TEST_F(CellResultsTest, InkRowsAndTheRightEdge) {
  Paint(4, 25, 6);
  EXPECT_EQ(LatinCell_FindInkRows(&cell_), 22);
  EXPECT_EQ(cell_.firstInkRow, 4);
  EXPECT_EQ(cell_.lastInkRow, 25);
  EXPECT_EQ(cell_.bodyTop, 4);
  EXPECT_EQ(LatinCell_RightEdgeStraight(&cell_), 1);
  // The bitmap was sized from the old box, so it is released before the box changes.
  LatinCell_Release(&cell_);
  cell_.box = {0, 0, 9, 4};
  Paint(0, 4, 3);
  EXPECT_EQ(LatinCell_RightEdgeStraight(&cell_), 0);  // five rows
  LatinCell_Release(&cell_);
  cell_.box = {0, 0, 9, 9};
  Paint(0, -1, 0);
  EXPECT_EQ(LatinCell_FindInkRows(&cell_), 10);  // empty: the whole height
}

TEST_F(CellResultsTest, RightEdgeOfADiagonalIsNotStraight) {
  cell_.box = {0, 0, 29, 29};
  Paint(0, -1, 0);
  // Row r has r + 1 inked columns, so the right edge moves one column with each row. The Paint
  // call above only provides the blank buffer.
  for (int r = 0; r < 30; ++r) std::memset(cell_.bitmap + r * 30, 255, static_cast<size_t>(r + 1));
  EXPECT_EQ(LatinCell_RightEdgeStraight(&cell_), 0);
}

TEST(TrimEdgeColumnsTest, ClearsStrayEdgePixelsOfNarrowGlyphs) {
  // 8 x 15: 2W >= H, untouched.
  std::vector<std::string> rows(15, "#......#");
  // Both edge columns are inked, so any trimming would show in the comparison.
  auto wide = latintest::Glyph(rows);
  const auto before = wide;
  Latin_TrimEdgeColumns(wide.data(), 8, 15);
  EXPECT_EQ(wide, before);

  // 5 x 30: a stem in column 1 and specks in column 0.
  std::vector<std::string> narrow(30, ".##..");
  // Here 2W = 10 is below H = 30, so trimming applies. Column 0 is bit 0x80 and the stem's columns
  // 1 and 2 are 0x60; five columns fit in one byte, so glyph[y] is row y.
  narrow[3][0] = narrow[10][0] = narrow[20][0] = '#';
  auto glyph = latintest::Glyph(narrow);
  Latin_TrimEdgeColumns(glyph.data(), 5, 30);
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(glyph[y] & 0x80, 0) << y;
    EXPECT_EQ(glyph[y] & 0x60, 0x60) << y;
  }
}

}  // namespace

namespace {

// A cell read with the given candidates (codes and distances), box at x.
LatinCell ReadCell(const std::vector<std::pair<uint16_t, uint16_t>>& candidates, int16_t x = 0) {
  LatinCell c{};
  LatinCell_Init(&c);
  c.box = {x, 0, static_cast<int16_t>(x + 9), 29};
  c.candidateCount = static_cast<int16_t>(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    c.codes[i] = candidates[i].first;
    c.distances[i] = candidates[i].second;
  }
  return c;
}

// The distances decide these cases. '1' at 62 displaces code 23 at 50, whose own 'l' comes later
// at 70; with 'l' at 55 ahead of '1' at 60, code 21 stays. Between digits, '7' wins although it is
// 55 behind and 't' is nearer.
TEST(LigatureDecisionTest, ALigatureKeepsTheCellOnlyAgainstItsOwnLetters) {
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> candidates;
    bool digitContext;
    uint16_t first;
  } cases[] = {
      {"a flagged one close behind ffl", {{23, 50}, {21, 58}, {'1', 62}, {'l', 70}}, false, '1'},
      {"an 'l' of fl behind it", {{21, 50}, {'l', 55}, {'1', 60}}, false, 21},
      {"an 'f' of ffi behind it", {{24, 48}, {'f', 52}, {'1', 54}}, false, 24},
      {"another shape past the margin", {{21, 40}, {'1', 90}}, false, 21},
      {"a digit far behind, between digits", {{21, 40}, {'t', 60}, {'7', 95}}, true, '7'},
      {"no digit among the candidates, between digits", {{25, 40}, {'m', 52}}, true, 'm'},
      {"a ligature read alone", {{22, 40}}, true, 22},
  };
  for (const auto& c : cases) {
    LatinCell cell = ReadCell(c.candidates);
    cell.attributes[0] = 0x4000;  // a cell flag, which stays in front
    LatinCell_ResolveLigature(&cell, c.digitContext);
    EXPECT_EQ(cell.codes[0], c.first) << c.what;
    EXPECT_EQ(cell.candidateCount, static_cast<int16_t>(c.candidates.size())) << c.what;
    EXPECT_EQ(cell.attributes[0] & 0x4000, 0x4000) << c.what;
    // The winner is moved to the front, not swapped with the ligature: '1' from the third place
    // leaves 23 second. No candidate is lost.
    if (cell.codes[0] != c.candidates[0].first) {
      EXPECT_EQ(cell.codes[1], c.candidates[0].first) << c.what;
    }
  }
}

TEST(LigatureDecisionTest, DigitsAroundAndDigitLinesReadTheDigit) {
  // "38?9," and "fl?UF": a ligature with a '1' candidate far behind it.
  auto word = [](const std::vector<std::vector<std::pair<uint16_t, uint16_t>>>& cells,
                 std::vector<LatinCell>& store) {
    store.clear();
    for (size_t i = 0; i < cells.size(); ++i) store.push_back(ReadCell(cells[i], static_cast<int16_t>(12 * i)));
  };
  // '1' is 55 behind the ligature, more than the gap of 50 that failed without digit context
  // above, so only the neighbours can bring it forward.
  const std::vector<std::pair<uint16_t, uint16_t>> lig = {{23, 40}, {'t', 70}, {'1', 95}};
  std::vector<LatinCell> between, alone, letters;
  word({{{'3', 40}}, {{'8', 40}}, lig, {{'9', 40}}, {{',', 40}}}, between);
  word({{{'w', 40}}, {{'a', 40}}, lig, {{'e', 40}}}, letters);
  word({lig, {{'2', 40}}}, alone);
  for (std::vector<LatinCell>* cells : {&between, &letters, &alone}) {
    LatinWords line(1);
    // The line holds pointers into the vectors, so these must be complete before this loop; a
    // later push_back could move the cells.
    for (LatinCell& c : *cells) line[0].push_back(&c);
    Latin_ResolveLigatures(line);
  }
  EXPECT_EQ(between[2].codes[0], '1');
  EXPECT_EQ(alone[0].codes[0], '1');  // at the word's edge beside a digit
  EXPECT_EQ(letters[2].codes[0], 23);  // "waffle"
}

}  // namespace
