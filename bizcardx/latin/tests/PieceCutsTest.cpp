// The polygon of a re-cut piece's outline and the cut paths through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CellFixtures.h"
#include "latin/CutPaths.h"
#include "latin/PassState.h"
#include "latin/reseg/ContourPolygon.h"
#include "latin/reseg/PieceCuts.h"

namespace {

// A closed ring through the given points, in order (no vertices yet).
struct Ring {
  std::vector<LatinPolyNode> nodes;
  explicit Ring(const std::vector<std::pair<int, int>>& points) : nodes(points.size()) {
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
      nodes[i].x = static_cast<int16_t>(points[i].first);
      nodes[i].y = static_cast<int16_t>(points[i].second);
      nodes[i].kind = kPolyLower;
      nodes[i].next = &nodes[(i + 1) % n];
      nodes[i].prev = &nodes[(i + n - 1) % n];
    }
    for (auto& v : nodes) {
      v.stepX = static_cast<int16_t>(v.next->x - v.x);
      v.stepY = static_cast<int16_t>(v.next->y - v.y);
    }
  }
  int Size() const { return static_cast<int>(nodes.size()); }
  int Vertices(const LatinPolyNode* first) const {
    int n = 1;
    for (const LatinPolyNode* p = first->next; p != first && n <= Size(); p = p->next) ++n;
    return n;
  }
};

// Out along row 0 and back along row 1: one vertex keeps the sliver until
// the limit is halved.
std::vector<std::pair<int, int>> Sliver(int length) {
  std::vector<std::pair<int, int>> p;
  for (int x = 0; x <= length; ++x) p.emplace_back(x, 0);
  for (int x = length; x >= 0; --x) p.emplace_back(x, 1);
  return p;
}

TEST(ContourPolygon, TooFewVerticesHalveTheLimit) {
  Ring r(Sliver(20));
  LatinPolyNode* first = nullptr;
  const int limit = Latin_SimplifyRing(r.nodes.data(), r.Size(), 1200, &first);
  EXPECT_LT(limit, 1200);
  EXPECT_GT(limit, 0);
  EXPECT_GE(r.Vertices(first), 3);
}

TEST(ContourPolygon, RingsOfFewerThanThreePointsEnd) {
  // One point: no chord to split against, the limit runs down to 0.
  Ring point({{3, 3}, {3, 3}, {3, 3}});
  LatinPolyNode* first = nullptr;
  EXPECT_EQ(Latin_SimplifyRing(point.nodes.data(), point.Size(), 1200, &first), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(point.Vertices(first), 1);
  // Two points visited twice: nothing deviates from the chord either.
  Ring two({{0, 0}, {1, 0}, {0, 0}, {1, 0}});
  EXPECT_EQ(Latin_SimplifyRing(two.nodes.data(), two.Size(), 1200, &first), 0);
  EXPECT_LT(two.Vertices(first), 3);
}

TEST(ContourPolygon, ASquareKeepsItsCorners) {
  std::vector<std::pair<int, int>> p;
  for (int x = 0; x < 10; ++x) p.emplace_back(x, 9);   // bottom, rightwards
  for (int y = 9; y > 0; --y) p.emplace_back(10, y);   // right side, up
  for (int x = 10; x > 0; --x) p.emplace_back(x, 0);   // top, leftwards
  for (int y = 0; y < 9; ++y) p.emplace_back(0, y);    // left side, down
  Ring r(p);
  LatinPolyNode* first = nullptr;
  Latin_SimplifyRing(r.nodes.data(), r.Size(), 1, &first);
  int corners = 0;
  const LatinPolyNode* v = first;
  for (int i = 0; i < r.Vertices(first); ++i, v = v->next) {
    const bool corner = (v->x == 0 || v->x == 10) && (v->y == 0 || v->y == 9);
    corners += corner ? 1 : 0;
    EXPECT_EQ(v->stepX, v->next->x - v->x);
  }
  EXPECT_GE(corners, 3);
}

TEST(ContourPolygon, TurnAnglesAndColumnTrends) {
  // Along the bottom to the right: up is an outward (convex) turn, down an
  // inward one.
  Ring r({{0, 5}, {5, 5}, {5, 0}, {10, 5}, {5, 10}, {0, 10}});
  const LatinPolyNode* n = r.nodes.data();
  EXPECT_EQ(Latin_VertexTurnAngle(&n[1], &n[0], &n[2]), 90);
  EXPECT_EQ(Latin_VertexTurnAngle(&n[1], &n[0], &n[4]), -90);
  EXPECT_EQ(Latin_VertexTurnAngle(&n[1], &n[0], &n[0]), 180);
  EXPECT_EQ(Latin_VertexColumnTrend(&n[1]), 1);   // 0 .. 5 .. 5
  EXPECT_EQ(Latin_VertexColumnTrend(&n[4]), -1);  // 10 .. 5 .. 0
  EXPECT_EQ(Latin_VertexColumnTrend(&n[3]), 0);   // 5 .. 10 .. 5
}

// A cell with a cut list of straight cuts at the given columns.
LatinCutPath* Straight(int rows, int leftEnd) {
  auto* c = new LatinCutPath{};
  Latin_InitCutPath(c, rows);
  for (int r = 0; r < rows; ++r) {
    c->leftEnd[r] = static_cast<int16_t>(leftEnd);
    c->rightStart[r] = static_cast<int16_t>(leftEnd + 1);
  }
  c->upperRow = 0;
  c->lowerRow = static_cast<int16_t>(rows - 1);
  Latin_CutPathExtremes(c);
  return c;
}

struct MetricsReset {
  explicit MetricsReset(LatinRunContext& run) {
    Latin_ResetLineMetrics(&run.lineMetrics);
    run.pass.textBlockMark = -2;
  }
};

TEST(PieceCuts, OfTwoCopiesTheFirstGoes) {
  LatinRunContext run;
  MetricsReset reset(run);
  latintest::Cell piece(latintest::Rect(20, 10, '.'));
  piece->cutPaths = std::make_unique<LatinCutPathList>();
  LatinCutPath* a = Straight(10, 8);
  LatinCutPath* b = Straight(10, 8);
  piece->cutPaths->emplace_back(a);
  piece->cutPaths->emplace_back(b);
  std::vector<LatinColumnSpan> spans(20, LatinColumnSpan{-1, -1, 0});
  Latin_PruneCutPaths(run, piece.get(), spans.data(), 1);
  EXPECT_NE(a->flags & kCutRejected, 0u);
  EXPECT_EQ(b->flags & kCutRejected, 0u);
}

TEST(PieceCuts, ACutThroughMoreInkThanTheXHeightGoes) {
  LatinRunContext run;
  MetricsReset reset(run);
  run.lineMetrics.meanLine = 0;
  run.lineMetrics.baseLine = 9;  // x-height 10
  latintest::Cell piece(latintest::Rect(20, 10, '.'));
  piece->cutPaths = std::make_unique<LatinCutPathList>();
  LatinCutPath* a = Straight(10, 4);
  LatinCutPath* b = Straight(10, 14);
  a->inkCounters[1] = 6;  // 6 x scale 2 > 10
  b->inkCounters[1] = 5;
  piece->cutPaths->emplace_back(a);
  piece->cutPaths->emplace_back(b);
  std::vector<LatinColumnSpan> spans(20, LatinColumnSpan{-1, -1, 0});
  Latin_PruneCutPaths(run, piece.get(), spans.data(), 2);
  EXPECT_NE(a->flags & kCutRejected, 0u);
  EXPECT_EQ(b->flags & kCutRejected, 0u);
}

// Two blocks joined by a neck along their lower rows, in a word image at
// column 30.
std::vector<std::string> TouchingPair() {
  std::vector<std::string> rows(16, std::string(20, '.'));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x)
      if (x < 8 || x >= 12 || y >= 12) rows[y][x] = '#';
  return rows;
}

TEST(PieceCuts, OnlyADoubtfulPieceIsCut) {
  LatinRunContext run;
  MetricsReset reset(run);
  for (const int doubtful : {0, 1}) {
    latintest::Cell piece(TouchingPair(), 30, 0);
    latintest::SetPiece(piece.get());
    ASSERT_EQ(Latin_FindPieceCuts(run, piece.get(), doubtful, 1), 1);
    SCOPED_TRACE(doubtful);
    for (const LatinContourList& list : piece->contourLists) EXPECT_TRUE(list.points.empty());
    if (doubtful == 0) {
      EXPECT_EQ(piece->cutPaths, nullptr);
      continue;
    }
    ASSERT_NE(piece->cutPaths, nullptr);
    ASSERT_GT(static_cast<int>(piece->cutPaths->size()), 0);
    const auto* cut = (*piece->cutPaths)[0].get();
    EXPECT_GE(cut->minRightStart, 30 + 6);  // in word-image columns, near the neck
    EXPECT_LE(cut->maxLeftEnd, 30 + 13);
  }
}

}  // namespace
