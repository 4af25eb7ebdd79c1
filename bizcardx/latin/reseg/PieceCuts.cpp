/*
 * Finds the paths along which a piece of a word can be cut into letters. Latin_FindPieceCuts
 * traces the piece's two contours, turns them into a polygon, marks notches, level stretches and
 * long runs on the contour points, searches for cut paths and then thins them out. The marks on
 * the contour points and the column spans are the state these steps share, so they must run in
 * that order and before the contours are freed. Thinning only flags a path as rejected; the list
 * keeps its length and order. Columns count from the piece's left edge until the very end, when
 * box.left is added.
 */
#include "reseg/PieceCuts.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CellBitmap.h"
#include "CellContours.h"
#include "CutPaths.h"
#include "PassState.h"

namespace {

// With this block mark Latin_PruneCutPaths leaves out the thinning to one cut per stroke.
constexpr int32_t kNoTextBlock = -2;
// Contained in the masks 0x15 and 0x1a of MarkMidpoints, so a concave corner can also serve as an
// end of a midpoint search.
constexpr uint8_t kConcave = 0x10;

int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
int Height(const LatinCell* c) { return c->box.bottom - c->box.top + 1; }
// Positions outside the box and a missing bitmap count as blank, so callers may scan past the
// edges.
bool Ink(const LatinCell* c, int x, int y) {
  if (x < 0 || y < 0 || x >= Width(c) || y >= Height(c) || c->bitmap == nullptr) return false;
  return c->bitmap[static_cast<ptrdiff_t>(y) * c->rowWidth + x] != 0;
}
LatinCutPath* CutAt(const LatinCell* c, int i) { return (*c->cutPaths)[static_cast<size_t>(i)].get(); }
int CutCount(const LatinCell* c) { return static_cast<int>(c->cutPaths->size()); }
bool Dropped(const LatinCutPath* c) { return (c->flags & kCutRejected) != 0; }
int Length(const LatinCutPath* c) { return c->lowerRow - c->upperRow + 1; }

// Kind 0 belongs to neither contour, so two such vertices are not on the same list.
bool SameList(const LatinPolyNode* a, const LatinPolyNode* b) { return a->kind != 0 && a->kind == b->kind; }

// Level stretches between two contour indexes that lie higher (lower
// contour) or lower (upper contour) than the points either side.
void MarkStretches(LatinCell* piece, const LatinPolyNode* v, const LatinPolyNode* n) {
  const bool lower = v->kind == kPolyLower;
  const int list = lower ? kLatinLowerContour : kLatinUpperContour;
  LatinContourPoint* pts = Latin_CellContour(piece, list);
  const int count = Latin_ContourCount(piece->contourLists[list]);
  // The vertices may come in either order, and their indexes are limited to the points the contour
  // really has.
  const int a = std::max(0, std::min(v->index, n->index)), b = std::min(count - 1, std::max(v->index, n->index));
  for (int s = a; s <= b;) {
    int e = s;
    while (e + 1 <= b && pts[e + 1].y == pts[s].y) ++e;
    // A stretch touching either end of the range has no neighbour on that side and cannot be
    // judged.
    if (s > a && e < b) {
      const int y = pts[s].y, before = pts[s - 1].y, after = pts[e + 1].y;
      const bool peak = lower ? (y < before && y < after) : (y > before && y > after);
      if (peak) {
        // Each point of the stretch gets the weak flag and its middle point the strong one as
        // well. Rows 9, 7, 7, 7, 9 on the lower contour give flag 1 to the three sevens and also 4
        // to the second of them.
        for (int i = s; i <= e; ++i) pts[i].flags |= lower ? 1 : 2;
        pts[(s + e) / 2].flags |= lower ? 4 : 8;
      }
    }
    s = e + 1;
  }
}

// Points between two vertices whose column is the mean of theirs.
void MarkMidpoints(LatinCell* piece, const LatinPolyNode* v, const LatinPolyNode* n) {
  const bool lower = v->kind == kPolyLower;
  LatinContourPoint* pv = Latin_VertexPoint(v, piece);
  LatinContourPoint* pn = Latin_VertexPoint(n, piece);
  if (pv == nullptr || pn == nullptr) return;
  // Both vertices must already carry a mark; the caller therefore marks v before it asks for
  // midpoints.
  const bool ends = lower ? (pv->flags & 0x15) != 0 && (pn->flags & 0x15) != 0
                          : (pv->flags & 0xa) != 0 && (pn->flags & 0x1a) != 0;
  if (!ends) return;
  LatinContourPoint* pts = Latin_CellContour(piece, lower ? kLatinLowerContour : kLatinUpperContour);
  const int mid = (v->x + n->x) / 2;
  // The two vertices themselves are excluded; each point between them in the middle column gets
  // both the weak and the strong flag.
  for (int i = std::min(v->index, n->index) + 1; i < std::max(v->index, n->index); ++i)
    if (pts[i].x == mid) pts[i].flags |= lower ? 5 : 0xa;
}

// Monotone runs of rows: long ones get mark 1, the others share a notch.
void MarkLongRuns(LatinContourPoint* pts, int count, int r) {
  for (int s = 0; s < count;) {
    int e = s, dir = 0;
    while (e + 1 < count) {
      const int d = pts[e + 1].y - pts[e].y;
      // Level steps fit a run in either direction; the first step against the direction ends it.
      // The turning point stays with the earlier run, and the next one starts after it.
      if (d != 0 && dir != 0 && (d > 0) != (dir > 0)) break;
      if (d != 0) dir = d;
      ++e;
    }
    if (e - s + 1 >= r) {
      for (int i = s; i <= e; ++i) pts[i].mark |= 1;
    } else if ((pts[s].flags & 3) == 0 || (pts[e].flags & 3) == 0) {
      uint8_t last = 0;
      for (int i = s; i <= e; ++i)
        if ((pts[i].flags & 3) != 0) last = pts[i].flags & 3;
      for (int i = s; i <= e; ++i) pts[i].flags |= last;
    }
    s = e + 1;
  }
}

int LongRunLength(LatinRunContext& run) {
  const int32_t* b = run.pass.componentBox;
  // A positive b[1] is taken as the bottom, otherwise b[3]. Half the remaining height, at most 8,
  // is the run length: 12 rows give 6, 30 rows give 8. At 1 or below, MarkLongRuns treats every
  // run as long.
  const int bottom = b[1] > 0 ? b[1] : b[3];
  return std::min(8, (bottom - std::max(b[0], b[2])) / 2);
}

// The ink strictly between two cuts, per row from k's right piece to k+1's
// left piece.
struct InkBetween {
  // The start values make the first ink pixel replace them, and right = -1 doubles as the sign
  // that none was found.
  int left = 1 << 30, right = -1, top = -1, bottom = -1;
  bool Any() const { return right >= 0; }
  int Columns() const { return Any() ? right - left + 1 : 0; }
  int Rows() const { return Any() ? bottom - top + 1 : 0; }
};

InkBetween MeasureBetween(const LatinCell* piece, const LatinCutPath* k, const LatinCutPath* n) {
  InkBetween ink;
  const int rows = std::min({Height(piece), k->rowCount, n->rowCount});
  // A row where the second cut lies left of the first contributes nothing, because the column loop
  // does not start.
  for (int r = 0; r < rows; ++r)
    for (int x = std::max(0, static_cast<int>(k->rightStart[r])); x <= n->leftEnd[r]; ++x)
      if (Ink(piece, x, r)) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        if (ink.top < 0) ink.top = r;
        ink.bottom = r;
      }
  return ink;
}

bool Identical(const LatinCutPath* a, const LatinCutPath* b) {
  if (a->minRightStart != b->minRightStart || a->maxLeftEnd != b->maxLeftEnd || a->rowCount != b->rowCount)
    return false;
  // The row counts were compared above, so one byte length fits both paths.
  const size_t bytes = static_cast<size_t>(a->rowCount) * sizeof(int16_t);
  return std::memcmp(a->leftEnd.data(), b->leftEnd.data(), bytes) == 0 &&
         std::memcmp(a->rightStart.data(), b->rightStart.data(), bytes) == 0;
}

// Sets a flag instead of erasing, so indexes and counts held by the loops stay valid.
void Drop(LatinCutPath* c) { c->flags |= kCutRejected; }

// Rule g: two cuts close together through little ink.
void DropOneOfTwo(LatinCutPath* k, LatinCutPath* n) {
  const int l1 = Length(k), l2 = Length(n);
  // True when the two sides of the cut overlap in columns, so that no vertical line separates
  // them.
  const bool ks = k->minRightStart <= k->maxLeftEnd, ns = n->minRightStart <= n->maxLeftEnd;
  // The measurement count is the third ink counter of the search.
  const int km = k->inkCounters[2], nm = n->inkCounters[2];
  if (ks && !ns) {
    // Only the first cut overlaps. It is kept against the other one when it is shorter and has a
    // count of 1 against more than 1; it is dropped when it is the longer one. In the remaining
    // cases, equal lengths included, both stay.
    if (l1 < l2 && nm > 1 && km == 1)
      Drop(n);
    else if (l2 < l1)
      Drop(k);
  } else if (ns && !ks) {
    if (l2 < l1 && km > 1 && nm == 1)
      Drop(k);
    else if (l1 < l2)
      Drop(n);
  } else {
    // With both cuts of the same type only the corner flag decides, and nothing is dropped if both
    // or neither have it.
    const bool kc = (k->flags & kCutCornerEnd) != 0, nc = (n->flags & kCutCornerEnd) != 0;
    if (kc && !nc) Drop(k);
    if (nc && !kc) Drop(n);
  }
}


}  // namespace

void Latin_MarkContourFeatures(LatinRunContext& run, LatinPolyNode* ring, LatinCell* piece, LatinColumnSpan* spans) {
  const int w = Width(piece);
  int vertices = 1;
  // The limit bounds the walk even if the ring did not lead back to its start.
  for (const LatinPolyNode* p = ring->next; p != ring && vertices < 1 << 20; p = p->next) ++vertices;
  auto widen = [&](int x, int y0, int y1, int step) {
    if (x < 0 || x >= w) return;
    LatinColumnSpan& s = spans[x];
    const int lo = std::min(y0, y1), hi = std::max(y0, y1);
    // A negative top means the column has not been touched yet.
    s.top = static_cast<int16_t>(s.top < 0 ? lo : std::min<int>(s.top, lo));
    s.bottom = static_cast<int16_t>(std::max<int>(s.bottom, hi));
    // Steps keep their sign, so edges followed upwards and downwards give opposite sums;
    // Latin_KeepOneCutPerStroke uses this to tell the two sides apart.
    s.edge = static_cast<int16_t>(s.edge + step);
  };
  auto flatAfter = [](const LatinPolyNode* n) { return SameList(n, n->next) && n->next->y == n->y; };
  bool pending = false;
  LatinPolyNode* flatStart = nullptr;
  LatinPolyNode* v = ring;
  for (int i = 0; i < vertices; ++i, v = v->next) {
    LatinPolyNode* n = v->next;
    // Level runs do not continue from one contour to the other.
    if (!SameList(v, n)) {
      pending = false;
      continue;
    }
    const int dx = n->x - v->x, dy = n->y - v->y;
    // 1. Column spans of vertical edges.
    if (dx == 0) {
      widen(v->x, v->y, n->y, dy);
    } else if (std::abs(dx) == 1 && SameList(n, n->next) && n->next->x == v->x &&
               std::abs(dy) + std::abs(n->next->y - n->y) > 3) {
      // A jog of one column that returns at once counts as one vertical edge if more than 3 rows
      // are covered: steps of 2 and 3 rows add 5 to column v->x.
      widen(v->x, v->y, n->next->y, dy + (n->next->y - n->y));
    }
    const int angle = Latin_VertexTurnAngle(v, v->prev, n);
    const int trend = Latin_VertexColumnTrend(v);
    if (dy != 0) {
      // 2. Concave corners; after a flat run its first vertex is judged.
      LatinPolyNode* judged = pending ? flatStart : v;
      const int turn = Latin_VertexTurnAngle(judged, judged->prev, judged->next);
      // Normally the turn must be below -50. After a level run, any negative turn is enough unless
      // the column trend at its first vertex is 1.
      if ((pending && Latin_VertexColumnTrend(judged) != 1 && turn < 0) || turn < -50)
        Latin_MarkVertexPoint(judged, kConcave, piece);
      pending = false;
    } else {
      // 3. Flat edges: the start and end of a level run.
      if (!pending) {
        // The first level edge can only mark the start of the run; the following ones can mark its
        // end below.
        if (trend == 1 || (trend == 0 && angle < 0)) Latin_MarkVertexPoint(v, 0xa, piece);
        pending = true;
        flatStart = v;
      } else if (trend == -1 || (trend == 0 && angle < 0)) {
        Latin_MarkVertexPoint(v, 5, piece);
      }
      if (flatAfter(n)) MarkStretches(piece, v, n);
    }
    // 4. Midpoints of a flat edge that follows.
    if (flatAfter(n)) MarkMidpoints(piece, v, n);
  }
  // 5. Long runs on both contours.
  const int r = LongRunLength(run);
  // Comes after the whole ring, because short runs pass on the flags set during the walk.
  for (int list : {kLatinLowerContour, kLatinUpperContour})
    MarkLongRuns(Latin_CellContour(piece, list), Latin_ContourCount(piece->contourLists[list]), r);
  // Turns of the opposite points and horizontal bars.
  Latin_MarkOppositeTurns(piece);
  Latin_MarkContourBars(run, piece);
}

void Latin_KeepOneCutPerStroke(LatinRunContext& run, LatinCell* piece, const LatinColumnSpan* spans, int scale) {
  const LatinZoneGuess& m = run.lineMetrics;
  const int s = std::max(1, scale);
  int t;
  // The least height of a stroke edge: half the x-height, or else a third of the distance from the
  // upper line or of the ink. With the baseline at 60, the mean line at 41 and scale 1 it is 20 /
  // 2 = 10.
  if (m.baseLine != -2 && m.meanLine != -2)
    t = (m.baseLine - m.meanLine + 1) / (2 * s);
  else if (m.baseLine != -2 && m.upperLine != -2)
    t = (m.baseLine - m.upperLine + 1) / (3 * s);
  else
    t = (piece->lastInkRow - piece->firstInkRow + 1) / 3;
  const int w = Width(piece);
  const LatinContourPoint* up = Latin_CellContour(piece, kLatinUpperContour);
  const int nu = Latin_ContourCount(piece->contourLists[kLatinUpperContour]);
  int open = -1;
  for (int x = 0; x < w; ++x) {
    // A strong edge in the negative direction opens a stroke, and a later one replaces it until a
    // strong positive edge closes the pair.
    if (spans[x].edge < -(t - 1)) {
      open = x;
      continue;
    }
    if (open < 0 || spans[x].edge <= t - 1) continue;
    const int a = open, b = x;
    open = -1;
    // A dip of the upper contour between the two edges keeps every cut.
    int lowest = -1, highest = 1 << 30;
    for (int i = 0; i < nu; ++i)
      if (up[i].x > a && up[i].x < b) lowest = std::max<int>(lowest, up[i].y), highest = std::min<int>(highest, up[i].y);
    // The upper contour varies by more than t / 2 rows between the edges, so this may be more than
    // one stroke.
    if (lowest >= 0 && lowest - highest > t / 2) continue;
    const int middle = (a + b) / 2;
    std::vector<LatinCutPath*> inside;
    for (int i = 0; i < CutCount(piece); ++i) {
      LatinCutPath* c = CutAt(piece, i);
      if (Dropped(c) || c->minRightStart < a || c->maxLeftEnd > b) continue;
      // Counts only cuts lying wholly between the two edges and starting below the top of both.
      if (c->upperRow > spans[a].top && c->upperRow > spans[b].top) inside.push_back(c);
    }
    if (inside.size() < 2) continue;
    auto distance = [&](const LatinCutPath* c) { return std::abs((c->minRightStart + c->maxLeftEnd) / 2 - middle); };
    // The cut nearest the middle stays; on a tie it is the first in list order.
    const LatinCutPath* keep = *std::min_element(inside.begin(), inside.end(),
                                                 [&](auto* p, auto* q) { return distance(p) < distance(q); });
    for (LatinCutPath* c : inside)
      if (c != keep) Drop(c);
  }
}

void Latin_PruneCutPaths(LatinRunContext& run, LatinCell* piece, const LatinColumnSpan* spans, int scale) {
  // A single cut has no rival and is left alone.
  if (piece->cutPaths == nullptr || CutCount(piece) <= 1) return;
  const int32_t mark = run.pass.textBlockMark;
  if (mark != kNoTextBlock && (mark & 0x4) == 0) Latin_KeepOneCutPerStroke(run, piece, spans, scale);
  const LatinZoneGuess& m = run.lineMetrics;
  const int H = Height(piece);
  const int count = CutCount(piece);
  const LatinContourPoint* up = Latin_CellContour(piece, kLatinUpperContour);
  const LatinContourPoint* lo = Latin_CellContour(piece, kLatinLowerContour);
  const int nu = Latin_ContourCount(piece->contourLists[kLatinUpperContour]);
  const int nl = Latin_ContourCount(piece->contourLists[kLatinLowerContour]);
  for (int k = 0; k < count; ++k) {
    LatinCutPath* K = CutAt(piece, k);
    // This test also covers the last cut, which has no successor, so it comes before the break.
    if (m.baseLine != -2 && K->inkCounters[1] * scale > m.baseLine - m.meanLine + 1) {
      Drop(K);
      continue;
    }
    if (k == count - 1) break;
    LatinCutPath* N = CutAt(piece, k + 1);
    // Only direct neighbours are compared; a dropped cut is not bridged to the one after it.
    if (Dropped(K) || Dropped(N)) continue;
    if (Identical(K, N)) {
      Drop(K);
      continue;
    }
    int pairUpper = -1, pairLower = -1;
    // One cut may bring the upper notch and the other the lower one; together they could form a
    // better cut.
    if ((K->flags & kCutUpperNotch) != 0 && (N->flags & kCutLowerNotch) != 0)
      pairUpper = K->upperIndex, pairLower = N->lowerIndex;
    else if ((N->flags & kCutUpperNotch) != 0 && (K->flags & kCutLowerNotch) != 0)
      pairUpper = N->upperIndex, pairLower = K->lowerIndex;
    const InkBetween ink = MeasureBetween(piece, K, N);
    // More than a tenth of the piece's height in ink columns means that something worth keeping
    // stands between the cuts.
    if (ink.Columns() > H / 10) continue;
    const int l1 = Length(K), l2 = Length(N);
    if (!ink.Any()) {
      // With no ink between them both cuts separate the same pieces. If they lie close together
      // relative to their lengths the longer one goes, and K on equal length.
      if (2 * (N->maxLeftEnd - K->minRightStart) + 2 < std::min(l1, l2)) Drop(l1 < l2 ? N : K);
      continue;
    }
    const int spanned = std::max(K->lowerRow, N->lowerRow) - std::min(K->upperRow, N->upperRow) + 1;
    if (10 * ink.Rows() < 12 * spanned && ink.Rows() < 2 * std::min(l1, l2)) {
      DropOneOfTwo(K, N);
    } else if (pairUpper >= 0 && pairUpper < nu && pairLower >= 0 && pairLower < nl && ink.Rows() <= H / 10 &&
               ink.Columns() <= ink.Rows()) {
      // K is rebuilt to run from one cut's upper notch to the other's lower notch. Flags and
      // counters are reset first, so nothing of the old path remains when kind and path are worked
      // out again.
      K->upperIndex = static_cast<int16_t>(pairUpper);
      K->lowerIndex = static_cast<int16_t>(pairLower);
      K->upperRow = up[pairUpper].y;
      K->lowerRow = lo[pairLower].y;
      K->flags = kCutBothNotches;
      std::memset(K->inkCounters, 0, sizeof K->inkCounters);
      Latin_MarkCutKind(run, piece, K, scale);
      // Just one of the two survives: the merged cut if it could be built, otherwise N.
      if (Latin_BuildCutPath(run, piece, K, scale) == 0)
        Drop(K);
      else
        Drop(N);
    }
  }
}

int Latin_FindPieceCuts(LatinRunContext& run, LatinCell* piece, int doubtful, int scale) {
  if (LatinCell_BuildSideProfiles(piece) == 0) return 0;
  const int w = Width(piece), h = Height(piece);
  // The product is formed in long long so that it cannot overflow before the cap is applied.
  const int room = static_cast<int>(std::min<long long>(static_cast<long long>(w) * h, kLatinContourCap));
  LatinCell_MakeContourLists(piece, room);
  piece->cutPaths = std::make_unique<LatinCutPathList>();
  LatinCell_TraceContours(piece);
  LatinPolyNode* ring = nullptr;
  // The vector has to stay in scope while ring is walked, as it holds the nodes.
  const std::vector<LatinPolyNode> block = Latin_ContourPolygon(piece, &ring);
  // For a piece that is not doubtful the search is skipped; it still gets its side profiles, and
  // the function returns 1.
  if (ring != nullptr && doubtful != 0) {
    std::vector<LatinColumnSpan> spans(static_cast<size_t>(w), LatinColumnSpan{-1, -1, 0});
    Latin_MarkContourFeatures(run, ring, piece, spans.data());
    Latin_FindCutPaths(run, piece, scale);
    Latin_PruneCutPaths(run, piece, spans.data(), scale);
  }
  // Pruning still reads the contour points, so they can be released only here.
  LatinCell_FreeContourLists(piece);
  if (piece->cutPaths->empty()) {
    // Having no cuts is expressed by a null list, not by an empty one.
    piece->cutPaths.reset();
  } else {
    for (const auto& cut : *piece->cutPaths) {
      for (int r = 0; r < cut->rowCount; ++r) {
        cut->leftEnd[r] = static_cast<int16_t>(cut->leftEnd[r] + piece->box.left);
        cut->rightStart[r] = static_cast<int16_t>(cut->rightStart[r] + piece->box.left);
      }
      // The extremes are derived from the row columns and have to be computed again after the
      // shift.
      Latin_CutPathExtremes(cut.get());
    }
  }
  // The profiles move to the same origin as the cuts; those that were not filled are skipped.
  for (auto& profile : piece->sideProfiles)
    if (!profile.empty())
      for (int r = 0; r < h; ++r) profile[r] = static_cast<int16_t>(profile[r] + piece->box.left);
  return 1;
}
