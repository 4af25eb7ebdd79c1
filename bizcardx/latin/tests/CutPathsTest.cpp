// Contours, contour marks and cut paths of touching-glyph cells drawn from
// rows of '#' and '.'.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CellFixtures.h"
#include "latin/CellBitmap.h"
#include "latin/CellContours.h"
#include "latin/CellSegmentation.h"
#include "latin/CutPaths.h"
#include "latin/PassState.h"

namespace {

using latintest::Cell;
using latintest::SetPiece;

// A word of the cell's height published as the word in hand.
struct WordRows {
  WordRows(LatinRunContext& run, int height, int resegmenting = 0) {
    LatinPassState& s = run.pass;
    s.wordTopRow = 0;
    s.wordBottomRow = static_cast<int16_t>(height - 1);
    s.wordXLine = s.wordBaseLine = -1;
    s.slant = 0;
    s.resegmenting = resegmenting;
  }
};

// The four contour lists made and traced, freed at the end.
struct Traced {
  Cell cell;
  explicit Traced(const std::vector<std::string>& rows) : cell(rows) {
    SetPiece(cell.get());
    const int room = std::min(static_cast<int>(rows.size() * rows[0].size()), kLatinContourCap);
    LatinCell_MakeContourLists(cell.get(), room);
    LatinCell_TraceContours(cell.get());
  }
  LatinContourPoint* Points(int which) { return Latin_CellContour(cell.get(), which); }
  int Count(int which) { return Latin_ContourCount(cell->contourLists[which]); }
  int UpperAt(int x) {
    for (int i = 0; i < Count(kLatinUpperContour); ++i)
      if (Points(kLatinUpperContour)[i].x == x) return i;
    return -1;
  }
  int LowerAt(int x) {
    int best = -1;
    for (int i = 0; i < Count(kLatinLowerContour); ++i)
      if (Points(kLatinLowerContour)[i].x == x &&
          (best < 0 || Points(kLatinLowerContour)[i].y > Points(kLatinLowerContour)[best].y))
        best = i;
    return best;
  }
};

// Two posts joined by a bar in their upper rows: 'n'-like touching glyphs.
std::vector<std::string> Arch(int height, int postWidth, int gap, int barRows) {
  const int w = 2 * postWidth + gap;
  std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(w), '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < w; ++x)
      if (x < postWidth || x >= postWidth + gap || y < barRows) rows[y][x] = '#';
  return rows;
}

TEST(CellContoursTest, TracesTheOutlineAndItsOpposites) {
  LatinRunContext run;
  WordRows word(run, 12);
  // A single pixel: one-point contours and no opposite.
  Traced dot({"#"});
  ASSERT_EQ(dot.Count(kLatinLowerContour), 1);
  ASSERT_EQ(dot.Count(kLatinUpperContour), 1);
  EXPECT_EQ(dot.Points(kLatinLowerOpposites)[0].x, -1);
  EXPECT_EQ(dot.Points(kLatinLowerOpposites)[0].y, -1);

  // A ring: the lower points under the hole see the hole's bottom edge
  // across the stroke, the lower points of the solid sides see nothing.
  Traced ring({"######", "######", "##..##", "##..##", "######", "######"});
  const int n = ring.Count(kLatinLowerContour);
  ASSERT_GT(n, 5);
  EXPECT_EQ(ring.Points(kLatinLowerContour)[0].x, 0);
  EXPECT_EQ(ring.Points(kLatinLowerContour)[n - 1].x, 5);
  bool sawHole = false;
  for (int i = 0; i < n; ++i) {
    const LatinContourPoint p = ring.Points(kLatinLowerContour)[i], o = ring.Points(kLatinLowerOpposites)[i];
    if (p.y == 5 && (p.x == 2 || p.x == 3)) {
      EXPECT_EQ(o.x, p.x);
      EXPECT_EQ(o.y, 4);
      sawHole = true;
    }
  }
  EXPECT_TRUE(sawHole);
}

TEST(CellContoursTest, ListsStopAtTheirRoomAndStuckTracesEnd) {
  LatinRunContext run;
  WordRows word(run, 40);
  // A comb hanging from a bar: its lower contour runs down and up every
  // tooth, far more than 7000 points, in a box of 8000 pixels.
  std::vector<std::string> comb(40, std::string(200, '.'));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (y < 1 || x % 2 == 0) comb[y][x] = '#';
  Traced t(comb);
  EXPECT_EQ(t.Count(kLatinLowerContour), kLatinContourCap);
  for (int which = 0; which < 4; ++which) EXPECT_LE(t.Count(which), kLatinContourCap);

  // Reference points on two separate dots: the lower trace cannot step and
  // ends with the point it has.
  Cell two({"#...#"});
  two->piecePoints[0][0] = two->piecePoints[2][0] = {0, 0};
  two->piecePoints[1][0] = two->piecePoints[3][0] = {4, 0};
  two->pieceCount = 1;
  LatinCell_MakeContourLists(two.get(), 5);
  LatinCell_TraceContours(two.get());
  EXPECT_EQ(Latin_ContourCount(two->contourLists[kLatinLowerContour]), 1);
}

TEST(CellContoursTest, SegmentationWithoutPiecesOrCutsLeavesNoList) {
  LatinRunContext run;
  WordRows word(run, 10);
  Cell empty(latintest::Rect(8, 10));
  empty->pieceCount = 0;
  EXPECT_EQ(LatinCell_SegmentTouching(run, empty.get(), 1), 1);
  EXPECT_EQ(empty->cutPaths, nullptr);
  for (const auto& list : empty->contourLists) EXPECT_TRUE(list.points.empty());
  // A solid block has no notch, flat run worth cutting, bar or fold.
  Cell block(latintest::Rect(8, 10), 20, 0);
  SetPiece(block.get());
  EXPECT_EQ(LatinCell_SegmentTouching(run, block.get(), 1), 1);
  EXPECT_EQ(block->cutPaths, nullptr);
  // Side profiles come back in word-image columns.
  ASSERT_FALSE(block->sideProfiles[0].empty());
  EXPECT_EQ(block->sideProfiles[0][0], 20);
  EXPECT_EQ(block->sideProfiles[1][0], 27);
}

TEST(CellContoursTest, MarksNotchesFromAbove) {
  LatinRunContext run;
  WordRows word(run, 16);
  Traced arch(Arch(16, 5, 4, 3));
  Latin_MarkContourTurns(run, arch.cell.get());
  // The lower contour dips up into the gap between the posts: a notch from
  // below (flag 1) on the bar's underside.
  bool notch = false;
  for (int i = 0; i < arch.Count(kLatinLowerContour); ++i) {
    const LatinContourPoint& p = arch.Points(kLatinLowerContour)[i];
    if ((p.flags & 1) != 0 && p.x >= 5 && p.x < 9) notch = true;
  }
  EXPECT_TRUE(notch);
}

TEST(CutPathsTest, SlantLimitBeyondTheTable) {
  EXPECT_EQ(Latin_SlantLimit(0), 0);
  EXPECT_EQ(Latin_SlantLimit(11), 4);
  EXPECT_EQ(Latin_SlantLimit(255), 93);
  EXPECT_EQ(Latin_SlantLimit(256), 93);
  EXPECT_EQ(Latin_SlantLimit(1000), 364);
}

TEST(CutPathsTest, MeasureAndPlausibility) {
  LatinRunContext run;
  WordRows word(run, 22);
  // Same row: plausible, nothing counted.
  Traced bar({"##########"});
  int s = -1, r = -1;
  const int ui = bar.UpperAt(3), li = bar.LowerAt(6);
  ASSERT_GE(ui, 0);
  ASSERT_GE(li, 0);
  EXPECT_EQ(Latin_InkAlongCut(bar.cell.get(), li, ui, &s, &r), 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(r, 0);
  LatinCutPath same{};
  ASSERT_EQ(Latin_InitCutPath(&same, 1), 1);
  same.upperIndex = static_cast<int16_t>(ui);
  same.lowerIndex = static_cast<int16_t>(li);
  EXPECT_EQ(Latin_CutIsPlausible(run, bar.cell.get(), &same), 1);

  // Six separate bars crossed straight down: six stretches, never kept.
  std::vector<std::string> six;
  for (int k = 0; k < 6; ++k) {
    six.insert(six.end(), 2, std::string(12, '#'));
    if (k < 5) six.insert(six.end(), 2, std::string(12, '.'));
  }
  for (auto& row : six) row[0] = '#';  // one outline
  Traced t(six);
  const int u6 = t.UpperAt(6), l6 = t.LowerAt(6);
  ASSERT_GE(u6, 0);
  ASSERT_GE(l6, 0);
  EXPECT_EQ(Latin_InkAlongCut(t.cell.get(), l6, u6, &s, &r), 1);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(r, 12);
  LatinCutPath cut{};
  ASSERT_EQ(Latin_InitCutPath(&cut, static_cast<int>(six.size())), 1);
  cut.upperIndex = static_cast<int16_t>(u6);
  cut.lowerIndex = static_cast<int16_t>(l6);
  EXPECT_EQ(Latin_CutIsPlausible(run, t.cell.get(), &cut), 0);
  EXPECT_EQ(Latin_BuildCutPath(run, t.cell.get(), &cut, 1), 0);
}

TEST(CutPathsTest, ColumnOneEndsOnlyDuringResegmentation) {
  LatinRunContext run;
  // Three posts under one bar, the first one column wide: gaps at columns
  // 1-2 and 6-8.
  std::vector<std::string> rows(16, "#..###...###");
  for (int y = 0; y < 3; ++y) rows[y] = std::string(12, '#');
  Traced arch(rows);
  auto build = [&](int column) {
    LatinCutPath cut{};
    Latin_InitCutPath(&cut, 16);
    cut.upperIndex = static_cast<int16_t>(arch.UpperAt(column));
    cut.lowerIndex = static_cast<int16_t>(arch.LowerAt(column));
    cut.flags = 0;
    return Latin_BuildCutPath(run, arch.cell.get(), &cut, 1);
  };
  {
    WordRows word(run, 16);
    EXPECT_EQ(build(1), 0);
    EXPECT_EQ(build(7), 1);
  }
  {
    WordRows word(run, 16, 1);
    EXPECT_EQ(build(1), 1);
  }
}

TEST(CutPathsTest, InsertionKeepsCutsInOrder) {
  LatinCutPathList list;
  auto make = [](int upper, int lower) {
    auto c = std::make_unique<LatinCutPath>();
    Latin_InitCutPath(c.get(), 1);
    c->upperIndex = static_cast<int16_t>(upper);
    c->lowerIndex = static_cast<int16_t>(lower);
    return c;
  };
  EXPECT_EQ(Latin_InsertCutPath(&list, make(10, 40)), 0);
  EXPECT_EQ(Latin_InsertCutPath(&list, make(5, 30)), 0);
  EXPECT_EQ(Latin_InsertCutPath(&list, make(5, 20)), 0);  // same upper end, smaller lower end: first
  EXPECT_EQ(Latin_InsertCutPath(&list, make(20, 60)), 3);
  std::vector<std::pair<int, int>> got;
  for (const auto& c : list) got.emplace_back(c->upperIndex, c->lowerIndex);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{5, 20}, {5, 30}, {10, 40}, {20, 60}}));
}

TEST(CutPathsTest, TouchingPostsGetOneCutBetweenThem) {
  LatinRunContext run;
  WordRows word(run, 20);
  Cell arch(Arch(20, 6, 4, 3));
  SetPiece(arch.get());
  ASSERT_EQ(LatinCell_SegmentTouching(run, arch.get(), 1), 1);
  ASSERT_NE(arch->cutPaths, nullptr);
  // The notch under the bar gives a cut through the bar whose path runs
  // through the gap below it.
  int between = 0;
  for (int i = 0; i < static_cast<int>(arch->cutPaths->size()); ++i) {
    const auto* c = (*arch->cutPaths)[i].get();
    for (int r = 0; r < c->rowCount; ++r) EXPECT_GE(c->rightStart[r], c->leftEnd[r]) << r;
    if ((c->flags & kCutRejected) == 0 && c->leftEnd[1] >= 6 && c->rightStart[1] <= 10 && c->leftEnd[19] <= 5 &&
        c->rightStart[19] >= 10)
      ++between;
  }
  EXPECT_EQ(between, 1);
}

TEST(CutPathsTest, JoinedCellsGetASeamAndTheirCuts) {
  LatinRunContext run;
  WordRows word(run, 255);
  LatinPassState& st = run.pass;
  st.runningCutCount = 0;
  // The whole cell of a glyph 255 rows high and two pieces side by side.
  Cell whole(latintest::Rect(40, 255, '.'));
  Cell left(latintest::Rect(10, 20), 0, 100), right(Arch(20, 6, 4, 3), 20, 100);
  SetPiece(right.get());
  ASSERT_EQ(LatinCell_BuildSideProfiles(left.get()), 1);
  ASSERT_EQ(LatinCell_SegmentTouching(run, right.get(), 1), 1);
  ASSERT_NE(right->cutPaths, nullptr);
  const int theirs = static_cast<int>(right->cutPaths->size());
  ASSERT_EQ(LatinCell_JoinCutPaths(run, whole.get(), left.get()), 1);
  ASSERT_NE(whole->cutPaths, nullptr);
  EXPECT_EQ(static_cast<int>(whole->cutPaths->size()), 0);  // nothing to separate from yet
  ASSERT_EQ(LatinCell_JoinCutPaths(run, whole.get(), right.get()), 1);
  ASSERT_EQ(static_cast<int>(whole->cutPaths->size()), 1 + theirs);
  EXPECT_EQ(st.runningCutCount, theirs);
  const auto* seam = (*whole->cutPaths)[0].get();
  EXPECT_EQ(seam->flags, kCutSeam);
  EXPECT_EQ(seam->leftEnd[110], 9);
  EXPECT_EQ(seam->rightStart[110], 20);
  EXPECT_EQ(seam->leftEnd[0], -1);
  EXPECT_EQ(seam->rightStart[0], 36);
  for (int i = 0; i < static_cast<int>(whole->cutPaths->size()); ++i) {
    const auto* c = (*whole->cutPaths)[i].get();
    ASSERT_EQ(c->rowCount, 255);
    for (int r = 0; r < 255; ++r) EXPECT_GE(c->rightStart[r], c->leftEnd[r]);
  }
}

TEST(CutPathsTest, ScaleUpSkipsEndsThatMeanNone) {
  LatinRunContext run;
  WordRows word(run, 8);
  Cell reduced({"##..", "##..", "##..", "##.."});
  Cell full(latintest::Rect(8, 8), 30, 0);
  reduced->cutPaths = std::make_unique<LatinCutPathList>();
  auto* cut = new LatinCutPath{};
  Latin_InitCutPath(cut, 4);
  for (int r = 0; r < 4; ++r) {
    cut->leftEnd[r] = static_cast<int16_t>(r == 0 ? -1 : 1);
    cut->rightStart[r] = static_cast<int16_t>(r == 0 ? 4 : 2);
  }
  reduced->cutPaths->emplace_back(cut);
  ASSERT_EQ(LatinCell_ScaleUpCutPaths(full.get(), reduced.get(), 2), 1);
  ASSERT_NE(full->cutPaths, nullptr);
  const auto* up = (*full->cutPaths)[0].get();
  ASSERT_EQ(up->rowCount, 8);
  EXPECT_EQ(up->leftEnd[0], 29);  // none, in word-image columns
  EXPECT_EQ(up->rightStart[0], 38);
  EXPECT_EQ(up->leftEnd[2], 30 + 2 + 1);  // ink at the reduced leftEnd: moved right
  EXPECT_EQ(up->rightStart[2], 30 + 4);
}

}  // namespace
