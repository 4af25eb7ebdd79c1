/*
 * Follows the upper and lower edges of a cell's strokes as lists of border pixels and marks where
 * they turn, run level or belong to a bar. LatinCell_MakeContourLists has to come first: it sets
 * the room and resets the counts, while tracing appends to what is there. LatinCell_TraceContours
 * then walks each piece between its reference points and, with both walks done, looks across the
 * stroke from the traced points to fill the two opposite lists. Latin_MarkContourTurns leaves its
 * findings in the flags and mark bits of those points. Coordinates count from the cell's box, y
 * downwards.
 */
#include "CellContours.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CellBitmap.h"
#include "CellComponents.h"

namespace {

// Eight steps, clockwise on screen: 0 left, 2 up, 4 right, 6 down, odd numbers the diagonals
// between. The edge tests in LatinCell_StepContour and the turn orders rely on this numbering.
constexpr int kDx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// The run bounds this file chooses: a flat run is never shorter than two
// points, nor a bar narrower than two columns.
constexpr int kMinFlatFloor = 2;
constexpr int kMinBarFloor = 2;

int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
int Height(const LatinCell* c) { return c->box.bottom - c->box.top + 1; }

// Pixel outside the box reads as background.
bool Ink(const LatinCell* c, int x, int y) {
  if (x < 0 || y < 0 || x >= Width(c) || y >= Height(c) || c->bitmap == nullptr) return false;
  return c->bitmap[static_cast<ptrdiff_t>(y) * c->rowWidth + x] != 0;
}

// The vector's size is the fixed room and count its fill; false means the list is full and the
// point was not stored.
bool Append(LatinContourList* list, const LatinContourPoint& p) {
  if (list->count >= static_cast<int>(list->points.size())) return false;
  list->points[static_cast<size_t>(list->count++)] = p;
  return true;
}

// One byte per pixel for each contour. Bit 0x80 >> d is set when the walk entered the pixel in
// direction d, so a non-zero byte means the pixel lies on that contour.
struct Visited {
  int w;
  std::vector<uint8_t> lower, upper;
  uint8_t& At(std::vector<uint8_t>& map, int x, int y) { return map[static_cast<size_t>(y) * w + x]; }
};

// One contour from (sx, sy) to (ex, ey); false when its list ran full.
bool Trace(const LatinCell* cell, LatinContourList* list, std::vector<uint8_t>& map, int w, LatinPoint from,
           LatinPoint to, int previous, const int (&order)[8]) {
  // The start point is stored as if entered in the preset direction. Equal start and end give a
  // contour of one point.
  LatinContourPoint p{from.x, from.y, static_cast<uint8_t>(previous), 0, 0, 0};
  if (!Append(list, p)) return false;
  map[static_cast<size_t>(from.y) * w + from.x] |= static_cast<uint8_t>(0x80 >> previous);
  int x = from.x, y = from.y;
  while (x != to.x || y != to.y) {
    int taken = -1, firstOk = -1;
    LatinPoint target{}, firstTarget{};
    // Turns are relative to the last direction. The first step whose pixel was not yet entered in
    // that direction wins; firstOk keeps the best repeated step in reserve.
    for (int turn : order) {
      // The double modulo brings negative sums into 0..7: direction 0 with turn -2 gives 6.
      const int d = ((previous + turn) % 8 + 8) % 8;
      LatinPoint out{};
      if (LatinCell_StepContour(cell, d, x, y, &out) == 0) continue;
      if (firstOk < 0) {
        firstOk = d;
        firstTarget = out;
      }
      if ((map[static_cast<size_t>(out.y) * w + out.x] & (0x80 >> d)) == 0) {
        taken = d;
        target = out;
        break;
      }
    }
    if (taken < 0) {
      if (firstOk < 0) return true;  // stuck: the trace ends with its points so far
      // Each possible step was made before, so the preferred one is repeated. A walk that circles
      // this way still ends, because each step appends a point and the list fills up.
      taken = firstOk;
      target = firstTarget;
    }
    previous = taken;
    x = target.x;
    y = target.y;
    map[static_cast<size_t>(y) * w + x] |= static_cast<uint8_t>(0x80 >> taken);
    if (!Append(list, {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(taken), 0, 0, 0}))
      return false;
  }
  return true;
}

// Opposite of one contour point across the stroke: step = -1 walks up from a
// lower point, +1 down from an upper point.
LatinContourPoint Opposite(const LatinCell* cell, const LatinContourPoint& p, int step, const std::vector<uint8_t>& own,
                           const std::vector<uint8_t>& other) {
  // Stands for "no opposite" but still takes a place in the list; its y of -1 is what
  // Latin_MarkOppositeTurns splits runs on.
  const LatinContourPoint none{-1, -1, 0, 0, 0, 0};
  const int w = Width(cell), h = Height(cell), edge = step < 0 ? 0 : h - 1;
  auto on = [&](const std::vector<uint8_t>& map, int x, int y) { return map[static_cast<size_t>(y) * w + x] != 0; };
  int t = p.y;
  while (t != edge && Ink(cell, p.x, t + step)) t += step;
  // Ink that reaches the box edge or the other contour is a stroke seen right through, for which
  // no opposite is kept.
  if (t == edge || on(other, p.x, t)) return none;
  if (on(own, p.x, t)) {
    // Ending elsewhere on the same contour counts as an opposite. If the walk could not leave its
    // start, it crosses the background to the next ink, which is accepted unless it lies on the
    // other contour.
    if (t != p.y) return {p.x, static_cast<int16_t>(t), 0, 0, 0, 0};
    int u = t + step;
    while (u >= 0 && u < h && !Ink(cell, p.x, u)) u += step;
    if (u < 0 || u >= h || on(other, p.x, u)) return none;
    return {p.x, static_cast<int16_t>(u), 0, 0, 0, 0};
  }
  // The end is on neither contour, as at the rim of an enclosed hole: a lower point at row 20 with
  // ink up to row 15 gets row 15.
  return {p.x, static_cast<int16_t>(t), 0, 0, 0, 0};
}

void Opposites(const LatinCell* cell, LatinContourList* contour, LatinContourList* out, int from, int step,
               const std::vector<uint8_t>& own, const std::vector<uint8_t>& other) {
  // One entry per contour point, from this piece's first point on. With equal room in the lists,
  // opposite i therefore belongs to contour point i.
  const LatinContourPoint* pts = Latin_ContourPoints(*contour);
  for (int i = from; i < contour->count; ++i)
    if (!Append(out, Opposite(cell, pts[i], step, own, other))) return;
}

// Half the zone height, held within 2..8: a zone of 12 gives 6, 30 gives 8 and 2 gives 2.
int MinFlat(LatinRunContext& run) { return std::max(kMinFlatFloor, std::min(8, Latin_ZoneHeight(run) / 2)); }

bool Above(const LatinCell* c, const LatinContourPoint& p) { return Ink(c, p.x, p.y - 1); }
bool Below(const LatinCell* c, const LatinContourPoint& p) { return Ink(c, p.x, p.y + 1); }

// The extra bit goes to one point, the earlier of the two middle ones when the length is even: in
// 4..7 it is point 5.
void FlagRun(LatinContourPoint* pts, int s, int e, uint8_t flag, uint8_t middle) {
  for (int i = s; i <= e; ++i) pts[i].flags |= flag;
  pts[(s + e) / 2].flags |= middle;
}

void MarkTurns(LatinRunContext& run, LatinCell* cell, LatinContourList* list, bool upper) {
  LatinContourPoint* pts = Latin_ContourPoints(*list);
  const int n = Latin_ContourCount(*list), minFlat = MinFlat(run), h = Height(cell);
  if (n == 0) return;
  auto markFlat = [&](int s, int e) {
    if (e - s + 1 >= minFlat)
      for (int i = s; i <= e; ++i) pts[i].mark |= 1;
  };
  int s = 0, before = 0;  // the row change that led into the run at s
  for (int k = 1; k < n; ++k) {
    // A run is a stretch of points on one row, judged when the row changes. Rows 5, 4, 4, 5 make
    // the 4s a high, with before -1 and now +1. The first run has before 0 and so is no turn.
    if (pts[k].y == pts[k - 1].y) continue;
    const int e = k - 1, now = pts[k].y - pts[k - 1].y, len = e - s + 1;
    markFlat(s, e);
    // The middle point stands for the whole run: it must touch the box edge or have the ink above
    // and below that the contour's side asks for. A high of the lower contour is flagged at any
    // length; the other turns must be shorter than minFlat.
    const LatinContourPoint& m = pts[(s + e) / 2];
    const bool shorter = len < minFlat;
    if (before < 0 && now > 0) {  // locally highest
      const bool test = upper ? (m.y == 0 || !Above(cell, m) || Below(cell, m)) && shorter
                              : m.y == 0 || Above(cell, m) || !Below(cell, m);
      if (test) FlagRun(pts, s, e, 1, 4);
    } else if (before > 0 && now < 0) {  // locally lowest
      const bool test = upper ? m.y == h - 1 || !Above(cell, m) || Below(cell, m)
                              : m.y == h - 1 || Above(cell, m) || !Below(cell, m);
      if (test && shorter) FlagRun(pts, s, e, 2, 8);
    }
    before = now;
    s = k;
  }
  // No row change follows the last run, so it becomes a turn when the run before it was flagged as
  // the opposite kind. For rows 6, 5, 6, 6 and minFlat 4, a flagged high at 5 lets the closing 6s
  // become a low.
  const int e = n - 1, len = e - s + 1;
  if (len >= minFlat) {
    markFlat(s, e);
  } else if (len > 1 && s > 0) {
    const LatinContourPoint& m = pts[(s + e) / 2];
    if (before > 0 && (pts[s - 1].flags & 1) != 0 && (m.y == h - 1 || !Above(cell, m) || Below(cell, m)))
      FlagRun(pts, s, e, 2, 8);
    else if (before < 0 && (pts[s - 1].flags & 2) != 0 && (m.y == 0 || !Above(cell, m) || Below(cell, m)))
      FlagRun(pts, s, e, 1, 4);
  }
}

}  // namespace

// The four direct neighbours decide. Ink lacking just a diagonal neighbour is interior, so a
// contour does not pass through it.
int LatinCell_IsBorderPixel(const LatinCell* cell, int x, int y) {
  if (!Ink(cell, x, y)) return 0;
  if (x == 0 || y == 0 || x == Width(cell) - 1 || y == Height(cell) - 1) return 1;
  return !Ink(cell, x - 1, y) || !Ink(cell, x + 1, y) || !Ink(cell, x, y - 1) || !Ink(cell, x, y + 1) ? 1 : 0;
}

// The start position is written to out first, so out holds a usable point even when the step
// fails.
int LatinCell_StepContour(const LatinCell* cell, int direction, int x, int y, LatinPoint* out) {
  *out = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  const int d = direction & 7;
  if ((d == 0 || d == 1 || d == 7) && x == 0) return 0;
  if ((d == 3 || d == 4 || d == 5) && x == Width(cell) - 1) return 0;
  if ((d == 1 || d == 2 || d == 3) && y == 0) return 0;
  if ((d == 5 || d == 6 || d == 7) && y == Height(cell) - 1) return 0;
  const int nx = x + kDx[d], ny = y + kDy[d];
  if (LatinCell_IsBorderPixel(cell, nx, ny) == 0) return 0;
  *out = {static_cast<int16_t>(nx), static_cast<int16_t>(ny)};
  return 1;
}

void LatinCell_MakeContourLists(LatinCell* cell, int room) {
  // A room of zero or less leaves the lists empty, which LatinCell_TraceContours takes as nothing
  // to do.
  for (auto& list : cell->contourLists) {
    list.points.assign(static_cast<size_t>(std::max(room, 0)), LatinContourPoint{});
    list.count = 0;
  }
}

void LatinCell_FreeContourLists(LatinCell* cell) {
  for (auto& list : cell->contourLists) list = {};
}

void LatinCell_TraceContours(LatinCell* cell) {
  LatinContourList* upper = &cell->contourLists[kLatinUpperContour];
  LatinContourList* lower = &cell->contourLists[kLatinLowerContour];
  LatinContourList* upperOpp = &cell->contourLists[kLatinUpperOpposites];
  LatinContourList* lowerOpp = &cell->contourLists[kLatinLowerOpposites];
  for (const LatinContourList* list : {upper, lower, upperOpp, lowerOpp})
    if (list->points.empty()) return;
  const int w = Width(cell), h = Height(cell);
  if (w < 1 || h < 1 || cell->bitmap == nullptr) return;
  Visited maps{w, std::vector<uint8_t>(static_cast<size_t>(w) * h), std::vector<uint8_t>(static_cast<size_t>(w) * h)};
  // Heading right (4), the lower walk tries 6, 5, 4, 3, 2 and so keeps to the underside; the upper
  // walk tries 2, 3, 4, 5, 6. Turning straight back comes last in both.
  static constexpr int kLowerOrder[8] = {2, 1, 0, -1, -2, 3, -3, 4};
  static constexpr int kUpperOrder[8] = {-2, -1, 0, 1, 2, -3, 3, 4};
  auto inside = [&](LatinPoint p) { return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h && Ink(cell, p.x, p.y); };
  for (int p = 0; p < std::min(cell->pieceCount, 2); ++p) {
    std::fill(maps.lower.begin(), maps.lower.end(), 0);
    std::fill(maps.upper.begin(), maps.upper.end(), 0);
    const LatinPoint r1 = cell->piecePoints[0][p], r2 = cell->piecePoints[1][p];
    const LatinPoint r3 = cell->piecePoints[2][p], r4 = cell->piecePoints[3][p];
    // A single reference point outside the box or on background drops the piece, while the other
    // piece is still traced.
    if (!inside(r1) || !inside(r2) || !inside(r3) || !inside(r4)) continue;
    const int lowerFrom = lower->count, upperFrom = upper->count;
    // Both walks must be complete before the opposites are looked up, since these test against
    // both maps. A full list ends tracing altogether, before this piece's opposites are added.
    if (!Trace(cell, lower, maps.lower, w, r3, r4, 6, kLowerOrder)) return;
    if (!Trace(cell, upper, maps.upper, w, r1, r2, 2, kUpperOrder)) return;
    Opposites(cell, lower, lowerOpp, lowerFrom, -1, maps.lower, maps.upper);
    Opposites(cell, upper, upperOpp, upperFrom, +1, maps.upper, maps.lower);
  }
}

void Latin_MarkContourTurns(LatinRunContext& run, LatinCell* cell) {
  MarkTurns(run, cell, &cell->contourLists[kLatinLowerContour], false);
  MarkTurns(run, cell, &cell->contourLists[kLatinUpperContour], true);
  Latin_MarkContourBars(run, cell);
  Latin_MarkOppositeTurns(cell);
}

void Latin_MarkContourBars(LatinRunContext& run, LatinCell* cell) {
  const int w = Width(cell), h = Height(cell);
  if (w < 1 || h < 1 || cell->bitmap == nullptr) return;
  // Per column: first ink row and the last row of its first run, -1 when the
  // column is empty or holds a second run.
  std::vector<int> first(static_cast<size_t>(w), -1), last(static_cast<size_t>(w), -1);
  for (int x = 0; x < w; ++x) {
    int y = 0;
    while (y < h && !Ink(cell, x, y)) ++y;
    if (y == h) continue;
    int e = y;
    while (e + 1 < h && Ink(cell, x, e + 1)) ++e;
    int z = e + 1;
    while (z < h && !Ink(cell, x, z)) ++z;
    if (z < h) continue;
    first[static_cast<size_t>(x)] = y;
    last[static_cast<size_t>(x)] = e;
  }
  auto barColumn = [&](int x) {
    if (first[static_cast<size_t>(x)] < 0) return false;
    const int len = last[static_cast<size_t>(x)] - first[static_cast<size_t>(x)] + 1;
    // Thin or nearly full height: with h = 30, lengths up to 10 and from 20 on qualify, 11 to 19
    // do not.
    return 3 * len <= h || 3 * len >= 2 * h;
  };
  // A third of the zone height, held within 2..8: a zone of 12 gives 4, a zone of 3 gives 2.
  const int minBar = std::max(kMinBarFloor, std::min(8, Latin_ZoneHeight(run) / 3));
  std::vector<uint8_t> bar(static_cast<size_t>(w), 0);
  for (int x = 0; x < w;) {
    if (!barColumn(x)) {
      ++x;
      continue;
    }
    // Extends while top and bottom each move by at most one row per column, so a gently slanting
    // bar stays in one piece.
    int e = x;
    while (e + 1 < w && barColumn(e + 1) &&
           std::abs(first[static_cast<size_t>(e) + 1] - first[static_cast<size_t>(e)]) < 2 &&
           std::abs(last[static_cast<size_t>(e) + 1] - last[static_cast<size_t>(e)]) < 2)
      ++e;
    if (e - x + 1 >= minBar) std::fill(bar.begin() + x, bar.begin() + e + 1, 1);
    x = e + 1;
  }
  // The bar is known by columns, so a contour point in such a column gets the bit whatever its
  // row. Bit 2 leaves the flat-run bit 1 of mark intact.
  for (int which : {kLatinUpperContour, kLatinLowerContour}) {
    LatinContourPoint* pts = Latin_CellContour(cell, which);
    for (int i = 0, n = Latin_ContourCount(cell->contourLists[which]); i < n; ++i)
      if (pts[i].x >= 0 && pts[i].x < w && bar[static_cast<size_t>(pts[i].x)] != 0) pts[i].mark |= 2;
  }
}

void Latin_MarkOppositeTurns(LatinCell* cell) {
  for (int which : {kLatinUpperOpposites, kLatinLowerOpposites}) {
    LatinContourPoint* pts = Latin_CellContour(cell, which);
    const int n = Latin_ContourCount(cell->contourLists[which]);
    for (int s = 0; s < n;) {
      if (pts[s].y < 0) {
        ++s;
        continue;
      }
      int e = s;
      while (e + 1 < n && pts[e + 1].y >= 0) ++e;
      // Inside a run of valid opposites, level stretches where the row
      // sequence turns; runs touching either end of the list are left alone.
      if (s > 0 && e < n - 1) {
        // before starts at 0 and no row change follows the final stretch, so the first and last
        // level stretches of a run stay unflagged. Rows 9, 8, 8, 9 flag the two 8s.
        int ls = s, before = 0;
        for (int k = s + 1; k <= e; ++k) {
          if (pts[k].y == pts[k - 1].y) continue;
          const int now = pts[k].y - pts[k - 1].y;
          if ((before < 0 && now > 0) || (before > 0 && now < 0))
            for (int i = ls; i < k; ++i) pts[i].flags |= 1;
          before = now;
          ls = k;
        }
      }
      s = e + 1;
    }
  }
}
