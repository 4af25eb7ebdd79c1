/*
 * Finds where a cell of joined glyphs can be cut and stores each cut as a left and a right
 * boundary per row. A search pairs points of the upper contour with points of the lower one, and
 * each pair is marked, checked against the ink along its line, turned into boundaries and inserted
 * in left-to-right order. Crowded cuts are flagged afterwards but stay in the list. Joining and
 * scaling then carry finished cuts to another cell, where columns count in box coordinates instead
 * of from the cell's left edge.
 */
#include "CutPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CellBitmap.h"
#include "CellComponents.h"
#include "CellContours.h"
#include "PassState.h"

namespace {

constexpr std::array<uint8_t, 256> MakeSlantTable() {
  // round(d x tan 20 deg) in integers: tan 20 deg = 0.36397023...
  std::array<uint8_t, 256> t{};
  // For d = 10 this gives 4139700 / 1000000 = 4. The largest entry, for 255, is 93 and fits a
  // byte.
  for (int d = 0; d < 256; ++d) t[static_cast<size_t>(d)] = static_cast<uint8_t>((d * 363970 + 500000) / 1000000);
  return t;
}
constexpr std::array<uint8_t, 256> kSlantTable = MakeSlantTable();

// The cell and its contours while the search runs.
struct View {
  // Pointers and counts are taken once, so a View must not be used after the cell's contour lists
  // change. Its coordinates count from the cell's top left corner.
  LatinCell* cell;
  int w, h;
  LatinContourPoint* up;
  int nu;
  LatinContourPoint* lo;
  int nl;
  // Entry i belongs to contour point i. The list may be shorter than the contour, and a negative
  // row means that the point has no opposite.
  LatinContourPoint* upOpp;
  int nuo;
  LatinContourPoint* loOpp;
  int nlo;

  explicit View(LatinCell* c)
      : cell(c),
        w(c->box.right - c->box.left + 1),
        h(c->box.bottom - c->box.top + 1),
        up(Latin_CellContour(c, kLatinUpperContour)),
        nu(Latin_ContourCount(c->contourLists[kLatinUpperContour])),
        lo(Latin_CellContour(c, kLatinLowerContour)),
        nl(Latin_ContourCount(c->contourLists[kLatinLowerContour])),
        upOpp(Latin_CellContour(c, kLatinUpperOpposites)),
        nuo(Latin_ContourCount(c->contourLists[kLatinUpperOpposites])),
        loOpp(Latin_CellContour(c, kLatinLowerOpposites)),
        nlo(Latin_ContourCount(c->contourLists[kLatinLowerOpposites])) {}
  // Pixels outside the box, or of a cell without a bitmap, read as background, so callers may
  // probe neighbours without checking the range.
  bool Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h || cell->bitmap == nullptr) return false;
    return cell->bitmap[static_cast<ptrdiff_t>(y) * cell->rowWidth + x] != 0;
  }
  // Outside the box counts as ink (the cut may not leave the cell).
  bool InkOrEdge(int x, int y) const { return x < 0 || x >= w || Ink(x, y); }
  bool UpperHasOpposite(int i) const { return i < nuo && upOpp[i].y >= 0; }
  bool LowerHasOpposite(int i) const { return i < nlo && loOpp[i].y >= 0; }
};

int Squared(int dx, int dy) { return dx * dx + dy * dy; }

int WordHeight(LatinRunContext& run) { return run.pass.wordBottomRow - run.pass.wordTopRow; }

}  // namespace

// Gives the sideways shift allowed over d rows, whatever the sign of d: 20 rows allow 7 columns.
// Beyond the table the same rounding is done in floating point.
int Latin_SlantLimit(int d) {
  if (d < 0) d = -d;
  if (d < 256) return kSlantTable[static_cast<size_t>(d)];
  return static_cast<int>(std::lround(d * std::tan(20.0 * 3.14159265358979323846 / 180.0)));
}

// Has to run again whenever the row boundaries change, because the two extremes are stored, not
// computed on demand. A path without rows gets 0 and -1.
void Latin_CutPathExtremes(LatinCutPath* cut) {
  int16_t minRight = INT16_MAX, maxLeft = INT16_MIN;
  for (int r = 0; r < cut->rowCount; ++r) {
    minRight = std::min(minRight, cut->rightStart[r]);
    maxLeft = std::max(maxLeft, cut->leftEnd[r]);
  }
  cut->minRightStart = cut->rowCount > 0 ? minRight : 0;
  cut->maxLeftEnd = cut->rowCount > 0 ? maxLeft : -1;
}

// Walks the straight line between the two contour points and counts the rows where it is blocked
// by ink, and the separate stretches these rows form. It returns 0 for an index out of range and 1
// otherwise, so the measure itself comes back through the two pointers.
int Latin_InkAlongCut(LatinCell* cell, int lowerIndex, int upperIndex, int* stretches, int* inkRows) {
  const View v(cell);
  *stretches = *inkRows = 0;
  if (lowerIndex < 0 || lowerIndex >= v.nl || upperIndex < 0 || upperIndex >= v.nu) return 0;
  const LatinContourPoint u = v.up[upperIndex], l = v.lo[lowerIndex];
  // Ends in one row leave nothing to cross, so both counts stay 0. This also keeps the division
  // below from dividing by zero.
  if (u.y == l.y) return 1;
  // A lower point lying less than five rows above the upper one counts as a single blocked row.
  if (l.y < u.y && u.y - l.y < 5) {
    *stretches = *inkRows = 1;
    return 1;
  }
  const int top = std::min(u.y, l.y), bottom = std::max(u.y, l.y), span = bottom - top + 1;
  const int tx = u.y < l.y ? u.x : l.x, bx = u.y < l.y ? l.x : u.x;
  bool inRun = false;
  for (int y = top; y <= bottom; ++y) {
    // From (10, 0) to (14, 8), row 4 gives column 10 + 4 * 4 / 8 = 12.
    const int c = tx + (bx - tx) * (y - top) / (bottom - top);
    // The window must be ink and the cut may not slip aside onto background:
    // the window's neighbours are tested too.
    int from = c - 1, to = c + 1;
    // A straight cut tests three columns. A slanted one tests four when it spans fewer than five
    // rows, and five otherwise.
    if (tx != bx) {
      from = span < 5 ? c - 1 : c - 2;
      to = c + 2;
    }
    // A single background pixel in the window frees the row.
    bool blocked = true;
    for (int x = from; x <= to && blocked; ++x) blocked = v.InkOrEdge(x, y);
    if (blocked) {
      ++*inkRows;
      if (!inRun) ++*stretches;
    }
    inRun = blocked;
  }
  return 1;
}

// With radius 0 it looks straight down and takes the nearest lower point in the same column; with
// a larger radius it takes the nearest by squared distance among the columns in reach. Ties go to
// the lower index, and -1 means that nothing was found.
int Latin_LowerPointBelow(LatinCell* cell, int upperIndex, int radius) {
  const View v(cell);
  if (upperIndex < 0 || upperIndex >= v.nu) return -1;
  const LatinContourPoint u = v.up[upperIndex];
  int best = -1, bestD = INT32_MAX;
  for (int i = 0; i < v.nl; ++i) {
    const LatinContourPoint& p = v.lo[i];
    if (p.y < u.y || std::abs(p.x - u.x) > radius) continue;
    // Looking straight down, a point with ink right beneath it is not a lower edge in that column,
    // so it is passed over.
    if (radius == 0 && p.y != v.h - 1 && v.Ink(p.x, p.y + 1)) continue;
    const int d = radius == 0 ? p.y - u.y : Squared(p.x - u.x, p.y - u.y);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Mirror of Latin_LowerPointBelow: it searches upward from a lower point, and with radius 0 a
// point needs background above it or must lie in the top row.
int Latin_UpperPointAbove(LatinCell* cell, int lowerIndex, int radius) {
  const View v(cell);
  if (lowerIndex < 0 || lowerIndex >= v.nl) return -1;
  const LatinContourPoint l = v.lo[lowerIndex];
  int best = -1, bestD = INT32_MAX;
  for (int i = 0; i < v.nu; ++i) {
    const LatinContourPoint& p = v.up[i];
    if (p.y > l.y || std::abs(p.x - l.x) > radius) continue;
    if (radius == 0 && p.y != 0 && v.Ink(p.x, p.y - 1)) continue;
    const int d = radius == 0 ? l.y - p.y : Squared(p.x - l.x, p.y - l.y);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Where several strokes lie below each other in the column, this reaches the lowest one, while
// Latin_LowerPointBelow with radius 0 stops at the nearest.
int Latin_FarthestLowerPointBelow(LatinCell* cell, int upperIndex) {
  const View v(cell);
  if (upperIndex < 0 || upperIndex >= v.nu) return -1;
  const LatinContourPoint u = v.up[upperIndex];
  int best = -1;
  for (int i = 0; i < v.nl; ++i)
    if (v.lo[i].x == u.x && v.lo[i].y >= u.y && (best < 0 || v.lo[i].y > v.lo[best].y)) best = i;
  return best;
}

// Picks the highest upper point of column x that is not below row y, or -1.
int Latin_TopUpperPointAt(LatinCell* cell, int x, int y) {
  const View v(cell);
  int best = -1;
  for (int i = 0; i < v.nu; ++i)
    if (v.up[i].x == x && v.up[i].y <= y && (best < 0 || v.up[i].y < v.up[best].y)) best = i;
  return best;
}

// Walks the upper contour both ways from start and keeps the point nearest to the given one.
// Squared distances of 1000 or more do not count; then the result is -1 and the distance stays
// 1000.
int Latin_NearestUpperPointInFlat(LatinCell* cell, LatinPoint point, int start, int* distance) {
  const View v(cell);
  *distance = 1000;
  if (start < 0 || start >= v.nu) return -1;
  int best = -1, lowest = v.up[start].y;
  for (int step : {-1, 1}) {
    for (int i = start; i >= 0 && i < v.nu; i += step) {
      // The lowest row seen so far is carried into the second walk. With 10 as that row, a point
      // in row 7 is still accepted and one in row 6 ends the walk.
      lowest = std::max<int>(lowest, v.up[i].y);
      if (v.up[i].y < lowest - 3 || v.UpperHasOpposite(i)) break;
      const int d = Squared(v.up[i].x - point.x, v.up[i].y - point.y);
      if (d < *distance) {
        *distance = d;
        best = i;
      }
    }
  }
  return best;
}

namespace {

// Walks back from index count - 1 and keeps the nearest lower point; on ties the higher index
// stays. As above, squared distances from 1000 up give -1.
int NearestLowerBefore(LatinCell* cell, LatinPoint point, int count, int* distance, bool bare) {
  const View v(cell);
  *distance = 1000;
  int best = -1;
  for (int i = std::min(count, v.nl) - 1; i >= 0; --i) {
    // A bare search ends at the first point that has an opposite. The other search passes such
    // points as long as the opposite does not lie above the given point.
    if (bare ? v.LowerHasOpposite(i) : (v.LowerHasOpposite(i) && v.loOpp[i].y < point.y)) break;
    const int d = Squared(v.lo[i].x - point.x, v.lo[i].y - point.y);
    if (d < *distance) {
      *distance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

int Latin_NearestBareLowerPoint(LatinCell* cell, LatinPoint point, int count, int* distance) {
  return NearestLowerBefore(cell, point, count, distance, true);
}

int Latin_NearestLowerPointBefore(LatinCell* cell, LatinPoint point, int count, int* distance) {
  return NearestLowerBefore(cell, point, count, distance, false);
}

namespace {

// Counts separate ink runs in one column. The range is clamped to the cell, and a reversed range
// gives 0.
int RunsInColumn(const View& v, int x, int from, int to) {
  int runs = 0;
  bool in = false;
  for (int y = std::max(0, from); y <= std::min(v.h - 1, to); ++y) {
    const bool ink = v.Ink(x, y);
    if (ink && !in) ++runs;
    in = ink;
  }
  return runs;
}

}  // namespace

int Latin_ColumnHasTwoRuns(LatinCell* cell, int x) {
  const View v(cell);
  return RunsInColumn(v, x, 0, v.h - 1) >= 2 ? 1 : 0;
}

int Latin_RunsInColumnSpan(LatinCell* cell, int upperIndex, int lowerIndex) {
  const View v(cell);
  if (upperIndex < 0 || upperIndex >= v.nu || lowerIndex < 0 || lowerIndex >= v.nl) return 0;
  // The column is that of the upper point, even when the lower point lies in another one.
  return RunsInColumn(v, v.up[upperIndex].x, v.up[upperIndex].y, v.lo[lowerIndex].y);
}

// Judges a pair by its ink stretches s and blocked rows r: the more stretches, the stricter the
// limit on rows. It returns 0 to refuse, 1 to accept, and 2 when one end was moved first. A moved
// end is written into the cut, so callers must read its indexes again afterwards.
int Latin_CutIsPlausible(LatinRunContext& run, LatinCell* cell, LatinCutPath* cut) {
  const View v(cell);
  if (cut->upperIndex < 0 || cut->lowerIndex < 0 || cut->upperIndex >= v.nu || cut->lowerIndex >= v.nl) return 0;
  int s = 0, r = 0;
  Latin_InkAlongCut(cell, cut->lowerIndex, cut->upperIndex, &s, &r);
  if (v.up[cut->upperIndex].y == v.lo[cut->lowerIndex].y) return 1;
  const int zoneH = Latin_ZoneHeight(run), wordH = WordHeight(run), H = v.h;
  // Nine tenths of the cell's height, but at least two rows less than all of it: 27 for a height
  // of 30, and 8 for a height of 10.
  const int tall = std::min(H - 2, 9 * H / 10);
  auto halfWord = [&] { return r < (wordH + 1) / 2 || r < tall; };
  if (s <= 1) {
    if (r < zoneH / 2) return 1;
    const bool lowerNotch = (v.lo[cut->lowerIndex].flags & 1) != 0;
    const bool upperNotch = (v.up[cut->upperIndex].flags & 2) != 0;
    // A line from notch to notch is accepted however many rows it blocks, as long as they form one
    // stretch.
    if (lowerNotch && upperNotch) return 1;
    if (!lowerNotch && !upperNotch) return halfWord() ? 1 : 0;
    // One end on a notch: the other end moves toward it and is measured again.
    if (lowerNotch) {
      // A radius of 2 lets the free end shift sideways by up to two columns to come closer to the
      // notch.
      const int moved = Latin_UpperPointAbove(cell, cut->lowerIndex, 2);
      if (moved < 0) return 0;
      cut->upperIndex = static_cast<int16_t>(moved);
      cut->upperRow = v.up[moved].y;
    } else {
      const int moved = Latin_LowerPointBelow(cell, cut->upperIndex, 2);
      if (moved < 0) return 0;
      cut->lowerIndex = static_cast<int16_t>(moved);
      cut->lowerRow = v.lo[moved].y;
    }
    Latin_InkAlongCut(cell, cut->lowerIndex, cut->upperIndex, &s, &r);
    // After the move the cut fails when one stretch still fills nearly the whole height.
    return v.up[cut->upperIndex].y == v.lo[cut->lowerIndex].y || s != 1 || r < tall ? 2 : 0;
  }
  if (s <= 3) return halfWord() ? 1 : 0;
  // Four or five stretches must stay under half the word, under two thirds of the zone and within
  // half the cell. More stretches are refused outright.
  if (s <= 5) return r < (wordH + 1) / 2 && 3 * r < 2 * zoneH && r <= H / 2 ? 1 : 0;
  return 0;
}

namespace {

// Sideways spread of leftEnd over rows from..to (cell rows).
int Spread(const LatinCutPath* cut, int from, int to) {
  // Rows outside the path are clamped away, and a range without rows has a spread of 0.
  int lo = INT32_MAX, hi = INT32_MIN;
  for (int r = std::max(0, from); r <= std::min(cut->rowCount - 1, to); ++r) {
    lo = std::min<int>(lo, cut->leftEnd[r]);
    hi = std::max<int>(hi, cut->leftEnd[r]);
  }
  return hi >= lo ? hi - lo : 0;
}

// The spread limits of re-segmentation: a quarter of the x-height inside the
// x-zone, a sixth of the ascender height above it.
bool SpreadTooWide(LatinRunContext& run, const LatinCell* cell, const LatinCutPath* cut, int scale) {
  const LatinPassState& st = run.pass;
  const LatinZoneGuess& m = run.lineMetrics;
  // The limits apply in re-segmentation of upright text and need both the mean line and the base
  // line; without them no cut counts as too wide.
  if (st.resegmenting == 0 || st.slant != 0 || m.meanLine < 0 || m.baseLine < 0) return false;
  const int s = std::max(1, scale);
  const int offset = cell->box.top + st.cellRowOffset;
  // Line positions are in full-size rows and the path is in reduced ones, so rows are divided by
  // the scale here and spreads are multiplied by it below. With an x-height of 40 and scale 2, a
  // spread of 6 counts as 12 and exceeds the limit of 10.
  auto cellRow = [&](int line) { return (line - offset) / s; };
  const int x = m.baseLine - m.meanLine;
  if (x > 0 && Spread(cut, cellRow(m.meanLine), cellRow(m.baseLine)) * s > x / 4) return true;
  const int asc = m.upperLine >= 0 ? m.meanLine - m.upperLine : 0;
  return asc > 0 && Spread(cut, cellRow(m.upperLine), cellRow(m.meanLine)) * s > asc / 6;
}

}  // namespace

// Fills the boundaries of every row: leftEnd is the last column of the left piece and rightStart
// the first column of the right piece. It returns 0 when the cut is flagged rejected or fails a
// test, and the path is then only partly usable. The cut must already have its row arrays and both
// indexes.
int Latin_BuildCutPath(LatinRunContext& run, LatinCell* cell, LatinCutPath* cut, int scale) {
  if ((cut->flags & kCutRejected) != 0 || Latin_CutIsPlausible(run, cell, cut) == 0) return 0;
  const View v(cell);
  // Must follow the plausibility test, which may have moved one end.
  const LatinContourPoint u = v.up[cut->upperIndex], l = v.lo[cut->lowerIndex];
  // In the first segmentation both ends keep three columns away from the edges: in a cell 20 wide,
  // columns 3 to 16 pass.
  if (run.pass.resegmenting == 0 && (u.x < 3 || l.x < 3 || u.x > v.w - 1 - 3 || l.x > v.w - 1 - 3)) return 0;
  const int rows = std::min(cut->rowCount, v.h);
  // Rows that the cut does not reach start without a limit on either side.
  for (int r = 0; r < cut->rowCount; ++r) {
    cut->leftEnd[r] = -1;
    cut->rightStart[r] = static_cast<int16_t>(v.w);
  }
  std::memset(cut->inkCounters, 0, sizeof cut->inkCounters);
  cut->upperRow = u.y;
  cut->lowerRow = l.y;
  const int top = std::min(u.y, l.y), bottom = std::min<int>(std::max(u.y, l.y), rows - 1);
  const int tx = u.y <= l.y ? u.x : l.x, bx = u.y <= l.y ? l.x : u.x;
  int streak = 0, prevLeft = -2;
  for (int y = top; y <= bottom; ++y) {
    int le, rs;
    if (tx == bx) {
      // The cut passes beside column tx. That column goes to the left piece if its left neighbour
      // is ink, and otherwise starts the right piece.
      le = v.Ink(tx - 1, y) ? tx : tx - 1;
      rs = le + 1;
    } else {
      // From (10, 0) to (20, 10), row 5 gives column 15. With more than four rows the left piece
      // then ends at 14, and the right one starts at 16 or at the next ink.
      const int c = bottom == top ? tx : tx + (bx - tx) * (y - top) / (bottom - top);
      if (bottom - top + 1 > 4) {
        // The column of the line is given up to the cut; rightStart then
        // skips background up to the next ink, not past the last column.
        le = std::max(c - 1, 0);
        rs = le + 2;
        while (rs < v.w - 1 && !v.Ink(rs, y)) ++rs;
      } else {
        le = c;
        rs = c + 1;
        // On a short slant, an ink pixel with background to its left begins the right piece, so
        // both boundaries move one column left.
        if (v.Ink(le, y) && !v.Ink(le - 1, y)) {
          --le;
          --rs;
        }
      }
    }
    rs = std::min(rs, v.w);
    cut->leftEnd[y] = static_cast<int16_t>(le);
    cut->rightStart[y] = static_cast<int16_t>(rs);
    // A row counts as cut through ink when all pixels from leftEnd to rightStart are ink. Counter
    // 0 sums these rows and counter 1 keeps the longest unbroken series.
    bool through = le >= 0 && v.Ink(le, y);
    for (int x = le + 1; x <= rs && through; ++x) through = v.Ink(x, y);
    if (through) {
      ++cut->inkCounters[0];
      cut->inkCounters[1] = static_cast<int16_t>(std::max<int>(cut->inkCounters[1], ++streak));
    } else {
      streak = 0;
    }
    // leftEnd can be -1, so -2 marks that there is no previous row yet.
    if (prevLeft > -2 && le != prevLeft) {
      bool inked = true;
      // A sideways step counts in counter 2 when the pixels it passes in the row above are all
      // ink. A step from column 12 to 14 looks at columns 13 and 14.
      for (int x = std::min(le, prevLeft) + 1; x <= std::max(le, prevLeft) && inked; ++x) inked = v.Ink(x, y - 1);
      if (inked) ++cut->inkCounters[2];
    }
    prevLeft = le;
  }
  // A forced cut keeps its open limits outside its own rows. For other cuts the contours narrow
  // them, so that outline points before the cut's end stay with the left piece and those after it
  // with the right.
  if ((cut->flags & kCutForced) == 0) {
    auto pull = [&](const LatinContourPoint* pts, int n, int end) {
      for (int i = 0; i < n; ++i) {
        const int y = pts[i].y;
        // Rows between the two ends already have their boundaries from the line and must not be
        // pulled.
        if (i == end || y < 0 || y >= rows || (y >= top && y <= bottom)) continue;
        if (i > end)
          cut->rightStart[y] = std::min(cut->rightStart[y], pts[i].x);
        else
          cut->leftEnd[y] = std::max(cut->leftEnd[y], pts[i].x);
      }
    };
    pull(v.up, v.nu, cut->upperIndex);
    pull(v.lo, v.nl, cut->lowerIndex);
  }
  // The contours may have pulled the boundaries past each other, and such a path does not separate
  // two pieces. Equal columns are still accepted.
  for (int r = 0; r < cut->rowCount; ++r)
    if (cut->rightStart[r] < cut->leftEnd[r]) return 0;
  Latin_CutPathExtremes(cut);
  if (SpreadTooWide(run, cell, cut, scale)) return 0;
  return 1;
}

// Sets the kind of a cut from the flags of its two ends and, in re-segmentation, rejects cuts that
// lie badly against the text lines. It must run before Latin_BuildCutPath, which refuses a cut
// flagged kCutRejected.
void Latin_MarkCutKind(LatinRunContext& run, LatinCell* cell, LatinCutPath* cut, int scale) {
  const View v(cell);
  if (cut->upperIndex < 0 || cut->upperIndex >= v.nu || cut->lowerIndex < 0 || cut->lowerIndex >= v.nl) return;
  const int ui = cut->upperIndex;
  const uint8_t u = v.up[ui].flags, l = v.lo[cut->lowerIndex].flags;
  const uint8_t before = ui > 0 ? v.up[ui - 1].flags : 0, after = ui + 1 < v.nu ? v.up[ui + 1].flags : 0;
  // Returning here also skips the line tests further down, so such a cut gets neither a kind nor a
  // rejection.
  if ((before & 4) != 0 || (after & 4) != 0) return;
  if ((u & 8) != 0 && (before & 1) != 0 && (after & 1) != 0) return;
  // The first match wins, so a corner end is noted if neither end is a notch.
  if ((u & 2) != 0 && (l & 1) != 0)
    cut->flags |= kCutBothNotches;
  else if ((u & 2) != 0)
    cut->flags |= kCutUpperNotch;
  else if ((l & 1) != 0)
    cut->flags |= kCutLowerNotch;
  else if (((u | l) & 0x10) != 0)
    cut->flags |= kCutCornerEnd;
  const LatinPassState& st = run.pass;
  if (st.resegmenting == 0) return;
  const LatinZoneGuess& m = run.lineMetrics;
  const int s = std::max(1, scale), offset = cell->box.top + st.cellRowOffset;
  // Converts reduced cell rows to the rows in which the text lines are given, the reverse of the
  // conversion in SpreadTooWide.
  const int upperRow = v.up[ui].y * s + offset, lowerRow = v.lo[cut->lowerIndex].y * s + offset;
  const int top = std::min(upperRow, lowerRow), bottom = std::max(upperRow, lowerRow);
  // A cut with both ends in one row, strictly between mean line and base line, needs a notch to
  // survive.
  if (upperRow == lowerRow && (cut->flags & (kCutBothNotches | kCutUpperNotch | kCutLowerNotch)) == 0 &&
      m.meanLine >= 0 && m.baseLine >= 0 && top > m.meanLine && bottom < m.baseLine)
    cut->flags |= kCutRejected;
  if (m.upperLine >= 0) {
    // With the upper line at 30 and the mean line at 60 the limit is 20, and a cut that ends above
    // row 20 is rejected.
    const int limit = m.meanLine >= 0 ? m.upperLine - (m.meanLine - m.upperLine) / 3
                                      : 2 * m.upperLine - m.meanLine;
    if (m.meanLine >= 0 && bottom < limit) cut->flags |= kCutRejected;
  }
  // With the base line at 70 and the descender line at 100, a cut that starts below row 110 is
  // rejected.
  if (m.descLine >= 0 && m.baseLine >= 0 && top > m.descLine + (m.descLine - m.baseLine) / 3)
    cut->flags |= kCutRejected;
}

// Keeps the list ordered by upper index and, among equal ones, by lower index, except where two
// cuts cross. Crossing neighbours are ordered by their lower ends instead. It takes ownership of
// the cut and returns its position.
int Latin_InsertCutPath(LatinCutPathList* list, std::unique_ptr<LatinCutPath> cut) {
  const int count = static_cast<int>(list->size());
  auto at = [&](int i) { return (*list)[static_cast<size_t>(i)].get(); };
  // Two cuts cross when their upper and lower ends disagree about which comes first. It matters
  // here if the lower ends are at least as far apart as the upper ones: (10, 30) and (12, 20)
  // qualify, with 2 against 10.
  auto crosses = [&](const LatinCutPath* a) {
    const bool upperLess = a->upperIndex < cut->upperIndex, lowerLess = a->lowerIndex < cut->lowerIndex;
    return a->upperIndex != cut->upperIndex && a->lowerIndex != cut->lowerIndex && upperLess != lowerLess &&
           std::abs(a->upperIndex - cut->upperIndex) <= std::abs(a->lowerIndex - cut->lowerIndex);
  };
  int i = 0;
  while (i < count && at(i)->upperIndex <= cut->upperIndex) ++i;
  // The default place is after all cuts whose upper index is not larger.
  int pos = i;
  if (i > 0 && ((at(i - 1)->upperIndex == cut->upperIndex && at(i - 1)->lowerIndex > cut->lowerIndex) ||
                crosses(at(i - 1)))) {
    pos = i - 1;
    // Equal upper ends stay ordered by their lower ends.
    while (pos > 0 && at(pos - 1)->upperIndex == cut->upperIndex && at(pos - 1)->lowerIndex > cut->lowerIndex) --pos;
  } else if (i < count && crosses(at(i))) {
    // The next cut crosses the new one and its lower end comes first, so the new cut goes behind
    // it.
    pos = i + 1;
  }
  if (pos >= count)
    list->push_back(std::move(cut));
  else
    list->insert(list->begin() + pos, std::move(cut));
  return pos;
}

// Keeps the pairs with the fewest stretches and, among those, the fewest ink rows; ties all stay,
// in their order. From (2, 5), (1, 9) and (1, 7) the last remains and 7 is returned. An empty
// input gives -1.
int Latin_KeepShortestPairs(LatinCutPair* pairs, int* count) {
  if (pairs == nullptr || *count <= 0) return -1;
  int bestS = INT32_MAX, bestR = INT32_MAX;
  for (int i = 0; i < *count; ++i)
    if (pairs[i].stretches < bestS || (pairs[i].stretches == bestS && pairs[i].inkRows < bestR)) {
      bestS = pairs[i].stretches;
      bestR = pairs[i].inkRows;
    }
  int kept = 0;
  // Compacting in place works because kept does not overtake i.
  for (int i = 0; i < *count; ++i)
    if (pairs[i].stretches == bestS && pairs[i].inkRows == bestR) pairs[kept++] = pairs[i];
  *count = kept;
  return bestR;
}

namespace {

// One run of the search: proposals, the tried-pairs matrix and the list.
class CutSearch {
 public:
  CutSearch(LatinRunContext& run, LatinCell* cell, int scale)
      : run_(run),
        cell_(cell),
        v_(cell),
        scale_(std::max(1, scale)),
        tried_(static_cast<size_t>(v_.nu) * static_cast<size_t>(v_.nl), 0) {
    const int wordH = WordHeight(run_);
    // The margin is how far a run may lie left of the rightmost column reached so far; slanted
    // text gets a wider one.
    margin_ = run_.pass.slant != 0 ? wordH / 4 : wordH / 5;
  }

  bool Failed() const { return failed_; }

  void Run() {
    // The strategies look at inner points of the upper contour, so at least three points are
    // needed.
    if (v_.nu < 3 || v_.nl < 1) return;
    // The order matters. Pairs kept by one strategy are closed to the later ones, and some
    // strategies avoid the neighbourhood of cuts already made. Corners adds a flag to the contour
    // points that Latin_MarkCutKind reads, so moving it forward would change the kind of other
    // cuts.
    Notches();
    FlatTops();
    Bars();
    FoldBacks(true);
    FoldBacks(false);
    LevelTops();
    if (run_.pass.resegmenting != 0) LowerFlats();
    Corners();
  }

 private:
  int Blocked(int ui, int li) const {
    int s = 0, r = 0;
    Latin_InkAlongCut(cell_, li, ui, &s, &r);
    return r;
  }
  LatinCutPair Measure(int ui, int li) const {
    int s = 0, r = 0;
    Latin_InkAlongCut(cell_, li, ui, &s, &r);
    return {static_cast<int16_t>(ui), static_cast<int16_t>(li), static_cast<int16_t>(s), static_cast<int16_t>(r)};
  }
  // One entry per pair, upper index first. It is set for kept cuts alone, so a pair that was
  // refused may be proposed again, for instance with another flag.
  bool Tried(int ui, int li) const { return tried_[static_cast<size_t>(ui) * v_.nl + li] != 0; }
  // Tests the distance along the contour, three points either way, and not the distance in
  // columns.
  bool NearCut(int ui) const {
    for (const auto& cut : *cell_->cutPaths)
      if (std::abs(cut->upperIndex - ui) <= 3) return true;
    return false;
  }

  // A new cut through the common steps; true when it was kept.
  bool Propose(int ui, int li, uint32_t flag) {
    // Negative indexes are accepted and refused here, so strategies may pass on the result of a
    // point search unchecked.
    if (failed_ || ui < 0 || li < 0 || ui >= v_.nu || li >= v_.nl || Tried(ui, li)) return false;
    auto cut = std::make_unique<LatinCutPath>();
    if (Latin_InitCutPath(cut.get(), v_.h) == 0) {
      // Ends the whole search: the loops of the strategies stop on this flag, and further
      // proposals return at once.
      failed_ = true;
      return false;
    }
    cut->upperIndex = static_cast<int16_t>(ui);
    cut->lowerIndex = static_cast<int16_t>(li);
    cut->upperRow = v_.up[ui].y;
    cut->lowerRow = v_.lo[li].y;
    cut->flags = flag;
    cut->minRightStart = 0;
    cut->maxLeftEnd = -1;
    Latin_MarkCutKind(run_, cell_, cut.get(), scale_);
    // A moved end may land on a pair already kept.
    if (Latin_BuildCutPath(run_, cell_, cut.get(), scale_) != 0 && !Tried(cut->upperIndex, cut->lowerIndex)) {
      // The final indexes are read before the list takes the cut, and the matrix has to record the
      // pair that was really kept.
      const int ku = cut->upperIndex, kl = cut->lowerIndex;
      Latin_InsertCutPath(cell_->cutPaths.get(), std::move(cut));
      tried_[static_cast<size_t>(ku) * v_.nl + kl] = 1;
      return true;
    }
    return false;
  }

  // Pairs competing by strokes, then ink rows; the first kept is proposed.
  void ProposeShortest(std::vector<LatinCutPair>& pairs, uint32_t flag) {
    int n = static_cast<int>(pairs.size());
    if (Latin_KeepShortestPairs(pairs.data(), &n) < 0) return;
    Propose(pairs[0].upperIndex, pairs[0].lowerIndex, flag);
  }

  // Runs of upper points [s, e] from the second to the second-last point
  // satisfying test, with the running rightmost column for the margin.
  template <typename Test, typename Each>
  void UpperRuns(Test test, Each each) {
    // Walks the inner upper points, groups neighbours that pass the test and hands over the first,
    // last and middle index of each group. The end points of the contour are left out.
    int rightmost = v_.up[0].x;
    for (int i = 1; i < v_.nu - 1 && !failed_;) {
      rightmost = std::max<int>(rightmost, v_.up[i].x);
      if (!test(v_.up[i])) {
        ++i;
        continue;
      }
      int e = i;
      while (e + 1 < v_.nu - 1 && test(v_.up[e + 1])) ++e;
      const int mid = (i + e) / 2;
      // A group whose middle lies too far back belongs to a part of the outline that has folded
      // back. With the rightmost column at 50 and a margin of 8, column 42 passes and 41 does not.
      if (v_.up[mid].x >= rightmost - margin_) each(i, e, mid);
      for (int k = i; k <= e; ++k) rightmost = std::max<int>(rightmost, v_.up[k].x);
      i = e + 1;
    }
  }

  // The straight pair below the middle point, or the run point whose cut
  // blocks the fewest rows when that one is heavy or too near the bottom.
  void SimpleCase(int s, int e, int mid, int li) {
    if (li < 0) return;
    const int wordBottom = (run_.pass.wordBottomRow - cell_->box.top) / scale_;
    // In a cell 36 rows high, the middle is questioned when it blocks more than 3 rows or ends
    // less than 12 rows above the word's bottom.
    if (Blocked(mid, li) > v_.h / 12 || 3 * (wordBottom - v_.lo[li].y) < v_.h) {
      int best = mid, bestLi = li, bestR = Blocked(mid, li);
      for (int k = s; k <= e; ++k) {
        const int l = Latin_LowerPointBelow(cell_, k, 0);
        if (l < 0) continue;
        const int r = Blocked(k, l);
        // The middle point stays unless another point of the run blocks strictly fewer rows.
        if (r < bestR) {
          bestR = r;
          best = k;
          bestLi = l;
        }
      }
      Propose(best, bestLi, 0);
      return;
    }
    Propose(mid, li, 0);
  }

  // A: notches cut into the glyph from above.
  void Notches() {
    UpperRuns([](const LatinContourPoint& p) { return (p.flags & 2) != 0; },
              [&](int s, int e, int mid) {
                const int li = Latin_LowerPointBelow(cell_, mid, 0);
                if (li < 0) return;
                const int depth = v_.lo[li].y - v_.up[mid].y;
                const int strokes = Latin_RunsInColumnSpan(cell_, mid, li);
                std::vector<LatinCutPair> pairs;
                // With exactly two strokes below, the notch is joined to notches of the lower
                // contour at most two columns away. These cuts are forced, so the contours do not
                // narrow them and the crowding test spares them.
                if (depth > 2 && strokes == 2) {
                  for (int i = 0; i < v_.nl && pairs.size() < 10; ++i)
                    if ((v_.lo[i].flags & 1) != 0 && std::abs(v_.lo[i].x - v_.up[mid].x) <= 2)
                      pairs.push_back(Measure(mid, i));
                  ProposeShortest(pairs, kCutForced);
                } else if (depth > 2 && strokes > 2) {
                  for (int k = s; k <= e; ++k) {
                    const int l = Latin_LowerPointBelow(cell_, k, 1);
                    if (l >= 0) pairs.push_back(Measure(k, l));
                  }
                  ProposeShortest(pairs, 0);
                } else {
                  SimpleCase(s, e, mid, li);
                }
              });
  }

  // B: long flat tops; an inner boundary below pairs the top with notches
  // of the lower contour within the slant limit.
  void FlatTops() {
    UpperRuns([](const LatinContourPoint& p) { return (p.mark & 1) != 0; },
              [&](int s, int e, int mid) {
                bool inner = false;
                // One point with an opposite is enough to treat the top as lying over an inner
                // boundary; without any, the plain straight cut is tried.
                for (int k = s; k <= e; ++k) inner = inner || v_.UpperHasOpposite(k);
                if (!inner) {
                  SimpleCase(s, e, mid, Latin_LowerPointBelow(cell_, mid, 0));
                  return;
                }
                while (s > 1 && v_.up[s - 1].y == v_.up[s].y && v_.UpperHasOpposite(s - 1)) --s;
                while (e < v_.nu - 2 && v_.up[e + 1].y == v_.up[e].y && v_.UpperHasOpposite(e + 1)) ++e;
                // An inner boundary that shows no turn under the flat top gives no reason for a
                // cut.
                bool turns = false;
                for (int k = s; k <= e; ++k) turns = turns || (k < v_.nuo && (v_.upOpp[k].flags & 1) != 0);
                if (!turns) return;
                // The walk back along the lower contour starts at the outermost edge below the
                // run, not at the inner boundary just under it.
                const int below = Latin_FarthestLowerPointBelow(cell_, s);
                if (below < 0) return;
                std::vector<LatinCutPair> pairs;
                const LatinContourPoint top = v_.up[(s + e) / 2];
                for (int i = below; i >= 0 && pairs.size() < 9;) {
                  if ((v_.lo[i].flags & 1) == 0) {
                    --i;
                    continue;
                  }
                  int f = i;
                  while (f > 0 && (v_.lo[f - 1].flags & 1) != 0) --f;
                  // Each group of notch points is represented by its middle.
                  const int m = (f + i) / 2;
                  // A notch 30 rows below the top may lie up to 11 columns to the side.
                  if (std::abs(v_.lo[m].x - top.x) <= Latin_SlantLimit(v_.lo[m].y - top.y))
                    pairs.push_back(Measure((s + e) / 2, m));
                  i = f - 1;
                }
                ProposeShortest(pairs, 0);
              });
  }

  // C: both ends of a horizontal bar.
  void Bars() {
    const bool reseg = run_.pass.resegmenting != 0;
    UpperRuns([](const LatinContourPoint& p) { return (p.mark & 2) != 0; },
              [&](int s, int e, int) {
                const int li = Latin_LowerPointBelow(cell_, s, 0);
                // The start of the bar decides for both ends: if its cut blocks a third of the
                // cell's height or more, the other end is not tried either.
                if (li < 0 || 3 * Blocked(s, li) >= v_.h) return;
                if (!reseg || !NearCut(s)) Propose(s, li, kCutBarStart);
                // The far end must be at least three points away from the end of the contour. A
                // missing lower point is refused by Propose.
                if (e < v_.nu - 1 - 2 && (!reseg || !NearCut(e))) Propose(e, Latin_LowerPointBelow(cell_, e, 0), kCutBarEnd);
              });
  }

  // D and E: the contour comes back to its extreme column after dipping
  // away from it (a fold of the outline), cut straight down.
  void FoldBacks(bool leftToRight) {
    const int wordH = WordHeight(run_);
    // One value serves as the least depth of a fold and as the distance kept from the ends of the
    // contour and from the cell's sides.
    const int m = leftToRight ? std::max(4, wordH / 6) : wordH / 5;
    if (m <= 0) return;
    const int first = leftToRight ? 1 : v_.nu - 2, last = leftToRight ? v_.nu - 1 : 0, step = leftToRight ? 1 : -1;
    auto beyond = [&](int a, int b) { return leftToRight ? a >= b : a <= b; };
    // The outline is followed from one end. extreme is the farthest column reached, and dip is the
    // deepest retreat since then.
    int extreme = v_.up[first - step].x, extremeRow = v_.up[first - step].y, dip = extreme;
    for (int i = first; i != last && !failed_; i += step) {
      const LatinContourPoint& p = v_.up[i];
      dip = leftToRight ? std::min<int>(dip, p.x) : std::max<int>(dip, p.x);
      if (!beyond(p.x, extreme)) continue;
      // With m = 6, a contour that reaches column 40, falls back to 30 and returns to 40 has
      // dipped by 10 and qualifies.
      const bool dipped = std::abs(extreme - dip) > m;
      // The return point must also lie lower than the old extreme and in the lower half of the
      // cell, away from cuts already made.
      if (dipped && p.y > extremeRow && 2 * p.y > v_.h && i > m && i < v_.nu - 1 - m && !NearCut(i)) {
        const int li = Latin_LowerPointBelow(cell_, i, 0);
        if (li >= 0 && v_.lo[li].x > m && v_.lo[li].x < v_.w - 1 - m) Propose(i, li, 0);
      }
      // Updated whether or not a cut was made, so the next fold is measured from the newest
      // extreme.
      extreme = p.x;
      extremeRow = p.y;
      dip = p.x;
    }
  }

  // F: a long level top in the first rows whose contour then drops to a
  // lower level close by: cut from there down.
  void LevelTops() {
    // A level top counts when it has more points than a third of the cell's height, and more than
    // eight.
    const int need = std::max(8, v_.h / 3);
    for (int i = 1; i < v_.nu - 1 && !failed_;) {
      if (v_.UpperHasOpposite(i) || v_.up[i].y > 2) {
        ++i;
        continue;
      }
      int e = i;
      while (e + 1 < v_.nu - 1 && !v_.UpperHasOpposite(e + 1) && std::abs(v_.up[e + 1].y - v_.up[i].y) <= 1) ++e;
      if (e - i + 1 > need) {
        const LatinContourPoint end = v_.up[e];
        for (int k = e + 1; k < v_.nu - 1; ++k) {
          const LatinContourPoint& p = v_.up[k];
          // The drop must stay between two columns before and four columns after the end of the
          // top, within the upper half and off any notch.
          if (p.x < end.x - 2 || p.x > end.x + 4 || 2 * p.y > v_.h || (p.flags & 2) != 0) break;
          // The lower level begins where two successive points share a row at least a fifth of the
          // height below the top.
          if (p.y - end.y < v_.h / 5 || p.y != v_.up[k - 1].y) continue;
          int r = k;
          while (r + 1 < v_.nu - 1 && std::abs(v_.up[r + 1].y - p.y) <= 1) ++r;
          // The level needs four points or more, counted from the one before k.
          if (r - (k - 1) + 1 > 3) {
            const int start = k - 1;
            // The search straight down just confirms that there is a lower edge below. The cut
            // itself goes to the nearest lower point, which may lie in another column.
            if (Latin_LowerPointBelow(cell_, start, 0) >= 0) {
              int d = 0;
              const int li = Latin_NearestLowerPointBefore(cell_, {v_.up[start].x, v_.up[start].y}, v_.nl, &d);
              Propose(start, li, 0);
            }
          }
          // The first lower level found settles the matter, even when it is too short for a cut.
          break;
        }
      }
      i = e + 1;
    }
  }

  // G (re-segmentation): flat runs of the lower contour under a stroke
  // whose neighbours are much heavier.
  void LowerFlats() {
    const int m = WordHeight(run_) / 5;
    int rightmost = v_.lo[0].x;
    bool previousCut = false;
    for (int i = 1; i < v_.nl - 1 && !failed_;) {
      if ((v_.lo[i].mark & 1) == 0) {
        // Advances on points outside flat runs alone, so a flat run is compared with what came
        // before it.
        rightmost = std::max<int>(rightmost, v_.lo[i].x);
        ++i;
        continue;
      }
      int e = i;
      while (e + 1 < v_.nl - 1 && (v_.lo[e + 1].mark & 1) != 0) ++e;
      bool made = false;
      if (v_.lo[e].x >= rightmost - m) {
        const int mid = (i + e) / 2, u = Latin_UpperPointAbove(cell_, mid, 0);
        if (u >= 0 && !Tried(u, mid)) {
          const int r = Blocked(u, mid);
          // With 3 rows blocked at the middle, the run needs at least 12 points, and the passes
          // test then looks for places that block more than 12 rows.
          if (e - i + 1 >= 4 * r) {
            auto passes = [&](int k) {
              const int uk = Latin_UpperPointAbove(cell_, k, 0);
              return uk >= 0 && Blocked(uk, k) > 4 * r;
            };
            bool left = false, right = false;
            for (int k = mid - 1; k >= i && !left; --k) left = passes(k);
            for (int k = mid + 1; k <= e && !right; ++k) right = passes(k);
            // A cut made at the flat run just before can stand in for the heavy left neighbour;
            // the right one must be found within the run itself.
            if ((left || previousCut) && right) made = Propose(u, mid, kCutFromLower);
          }
        }
      }
      previousCut = made;
      i = e + 1;
    }
  }

  // H: corner steps of the upper contour (the middle of a bump, or a turn of
  // two directions or more on a locally highest point: where two glyphs meet
  // at their tops), flagged 0x10 and paired with the notches from below within
  // the slant limit and one column.
  void Corners() {
    for (int i = 1; i < v_.nu - 1; ++i) {
      // Direction codes wrap around at 8: going from 7 to 1 is a turn of 2. Values from 2 to 6 are
      // two steps or more either way, while 1 and 7 are a single step.
      const int turn = ((v_.up[i + 1].direction - v_.up[i].direction) % 8 + 8) % 8;
      const uint8_t f = v_.up[i].flags;
      // Written into the cell's own contour points, so the flag remains after the search.
      if ((f & 4) != 0 || (turn >= 2 && turn <= 6 && (f & 1) != 0)) v_.up[i].flags |= 0x10;
    }
    UpperRuns([](const LatinContourPoint& p) { return (p.flags & 0x10) != 0; },
              [&](int s, int e, int) {
                std::vector<LatinCutPair> pairs;
                for (int k = s; k <= e; ++k)
                  for (int l = 0; l < v_.nl; ++l) {
                    const int dy = v_.lo[l].y - v_.up[k].y;
                    // Ten rows allow 4 columns by slant and one more, so 5.
                    const bool near = std::abs(v_.lo[l].x - v_.up[k].x) <= Latin_SlantLimit(dy) + 1;
                    if ((v_.lo[l].flags & 1) != 0 && dy > 0 && near)
                      pairs.push_back(Measure(k, l));
                  }
                ProposeShortest(pairs, kCutFromLower);
              });
  }

  LatinRunContext& run_;
  LatinCell* cell_;
  View v_;
  int scale_;
  int margin_ = 0;
  bool failed_ = false;
  std::vector<uint8_t> tried_;
};

// Ink box of the strip between two cuts (null: the cell's edges), cell
// columns; top -1 when the strip is empty.
LatinBox StripBox(const LatinCell* cell, const LatinCutPath* left, const LatinCutPath* right, int columnShift) {
  const int w = cell->box.right - cell->box.left + 1, h = cell->box.bottom - cell->box.top + 1;
  // The left edge starts at the largest value so that the first ink pixel replaces it.
  LatinBox b{INT16_MAX, -1, -1, -1};
  for (int r = 0; r < h; ++r) {
    // Rows beyond the cut's length fall back to the cell's edge. Columns that a cut gives up
    // between its two boundaries belong to neither strip.
    const int from = std::max(0, left != nullptr && r < left->rowCount ? left->rightStart[r] - columnShift : 0);
    const int to = std::min(w - 1, right != nullptr && r < right->rowCount ? right->leftEnd[r] - columnShift : w - 1);
    for (int x = from; x <= to; ++x)
      if (cell->bitmap[static_cast<ptrdiff_t>(r) * cell->rowWidth + x] != 0) {
        b.left = std::min<int16_t>(b.left, static_cast<int16_t>(x));
        b.right = std::max<int16_t>(b.right, static_cast<int16_t>(x));
        if (b.top < 0) b.top = static_cast<int16_t>(r);
        b.bottom = static_cast<int16_t>(r);
      }
  }
  return b;
}

// Two strips heavily overlapping in columns with comparable heights.
bool Crowded(const LatinBox& a, const LatinBox& b) {
  const int overlap = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
  const int narrower = std::min(a.right - a.left + 1, b.right - b.left + 1);
  const int ha = a.bottom - a.top + 1, hb = b.bottom - b.top + 1;
  // For a narrower strip of 10 columns, an overlap of 7 is crowded and one of 6 is not. Heights of
  // 10 and 20 still count as comparable, 10 and 21 do not.
  return overlap * 5 > narrower * 3 && 2 * std::min(ha, hb) >= std::max(ha, hb);
}

}  // namespace

void Latin_FindCutPaths(LatinRunContext& run, LatinCell* cell, int scale) {
  if (cell == nullptr || cell->cutPaths == nullptr) return;
  const LatinPassState& st = run.pass;
  // Sets the turn marks on the contours before the search reads them; re-segmentation works with
  // the points as they are.
  if (st.resegmenting == 0) Latin_MarkContourTurns(run, cell);
  CutSearch search(run, cell, scale);
  search.Run();
  // Slanted strips overlap in columns by nature, so the crowding test is limited to upright text
  // in the first segmentation.
  if (st.slant == 0 && st.resegmenting == 0 && !cell->cutPaths->empty()) Latin_RejectCrowdedCuts(cell);
}

// Drops cuts by flagging them, so list positions do not change. Neighbouring strips that overlap
// too much are treated as one glyph, and the box grows over them as the walk goes on.
void Latin_RejectCrowdedCuts(LatinCell* cell) {
  const LatinCutPathList* list = cell->cutPaths.get();
  if (list == nullptr || list->empty() || cell->bitmap == nullptr) return;
  auto cut = [&](int i) { return (*list)[static_cast<size_t>(i)].get(); };
  for (int pass = 0; pass < 2; ++pass) {
    // Collected anew in each pass, so the second walk sees the strips left by the first.
    std::vector<int> kept;
    for (int i = 0; i < static_cast<int>(list->size()); ++i)
      if ((cut(i)->flags & kCutRejected) == 0) kept.push_back(i);
    // n cuts separate n + 1 strips.
    const int pieces = static_cast<int>(kept.size()) + 1;
    std::vector<LatinBox> boxes;
    for (int p = 0; p < pieces; ++p)
      boxes.push_back(StripBox(cell, p > 0 ? cut(kept[static_cast<size_t>(p) - 1]) : nullptr,
                               p < pieces - 1 ? cut(kept[static_cast<size_t>(p)]) : nullptr, 0));
    // The first walk goes left to right, the second from the right; the cut
    // between the accumulated strip and the next one is index between.
    const int from = pass == 0 ? 0 : pieces - 1, step = pass == 0 ? 1 : -1;
    LatinBox acc = boxes[static_cast<size_t>(from)];
    for (int p = from + step; p >= 0 && p < pieces; p += step) {
      LatinCutPath* between = cut(kept[static_cast<size_t>(pass == 0 ? p - 1 : p)]);
      const LatinBox& b = boxes[static_cast<size_t>(p)];
      // An empty strip is merged away in the first walk by rejecting the cut on its left, forced
      // or not. The accumulated box stays as it was.
      if (b.top < 0) {
        if (pass == 0) between->flags |= kCutRejected;
        continue;
      }
      // Forced cuts survive crowding, and the next strip then starts a new box.
      if (acc.top >= 0 && Crowded(acc, b) && (between->flags & kCutForced) == 0) {
        between->flags |= kCutRejected;
        Latin_BoxUnion(&acc, &b);
      } else {
        acc = b;
      }
    }
  }
}

namespace {

std::unique_ptr<LatinCutPath> NewCut(int rows) {
  auto cut = std::make_unique<LatinCutPath>();
  if (Latin_InitCutPath(cut.get(), rows) == 0) return nullptr;
  // -1 says that the cut is not tied to contour points of the cell.
  cut->upperIndex = cut->lowerIndex = -1;
  return cut;
}

void AppendCut(LatinCutPathList* list, std::unique_ptr<LatinCutPath> cut) {
  // The boundaries of all rows must be filled in before this call, because the extremes are taken
  // from them here.
  Latin_CutPathExtremes(cut.get());
  list->push_back(std::move(cut));
}

}  // namespace

// Appends the right cell's cuts to this cell, with a seam cut between the two. The cell's box must
// already span the rows of the right cell, since its profile is indexed by their shifted rows.
// Columns of profiles and cuts must be in box coordinates, as LatinCell_ScaleUpCutPaths leaves
// them. It returns 0 when rows or the profile are missing or a cut cannot be made.
int LatinCell_JoinCutPaths(LatinRunContext& run, LatinCell* cell, LatinCell* right) {
  const int rows = cell->box.bottom - cell->box.top + 1;
  if (rows < 1) return 0;
  if (cell->cutPaths == nullptr) {
    // A first join: an empty list and a right profile with no ink yet, one
    // entry per cell row.
    cell->sideProfiles[1].assign(static_cast<size_t>(rows), -1);
    cell->cutPaths = std::make_unique<LatinCutPathList>();
  }
  if (cell->sideProfiles[1].empty()) return 0;
  int16_t* own = cell->sideProfiles[1].data();
  const LatinCutPathList* theirs = right->cutPaths.get();
  const int theirCount = theirs != nullptr ? static_cast<int>(theirs->size()) : 0;
  // Adds the cuts of the right cell; the seam is not included.
  run.pass.runningCutCount += theirCount;
  const int offset = right->box.top - cell->box.top, rRows = right->box.bottom - right->box.top + 1;
  const int16_t* rLeft = right->sideProfiles[0].empty() ? nullptr : right->sideProfiles[0].data();
  const int16_t* rRight = right->sideProfiles[1].empty() ? nullptr : right->sideProfiles[1].data();
  // This column, one past the right cell, stands for a row without ink of that cell.
  const int16_t past = static_cast<int16_t>(right->box.right + 1);
  auto inRight = [&](int r) { return r >= offset && r < offset + rRows; };
  // The right cell's left profile in cell rows (past its right column where
  // the row holds none of its ink).
  auto rightStartAt = [&](int r) -> int16_t {
    if (!inRight(r) || rLeft == nullptr || rLeft[r - offset] > right->box.right) return past;
    return rLeft[r - offset];
  };
  bool anyInk = false;
  // Right after a first join begins the profile is all -1, so there is nothing to the left and no
  // seam is made.
  for (int r = 0; r < rows; ++r) anyInk = anyInk || own[r] >= 0;
  // Cuts already in the cell stop before the right cell's ink.
  for (const auto& c : *cell->cutPaths) {
    for (int r = 0; r < std::min(rows, c->rowCount); ++r) {
      const int16_t first = rightStartAt(r);
      // Both boundaries are pulled back together, so the left one stays before the right.
      if (first != past && c->rightStart[r] > first) {
        c->rightStart[r] = first;
        c->leftEnd[r] = std::min<int16_t>(c->leftEnd[r], static_cast<int16_t>(first - 1));
      }
    }
    Latin_CutPathExtremes(c.get());
  }
  if (anyInk) {
    std::unique_ptr<LatinCutPath> seam = NewCut(rows);
    if (seam == nullptr) return 0;
    seam->flags = kCutSeam;
    seam->upperRow = static_cast<int16_t>(std::max(0, offset));
    seam->lowerRow = static_cast<int16_t>(std::min(rows - 1, offset + rRows - 1));
    for (int r = 0; r < rows; ++r) {
      seam->rightStart[r] = rightStartAt(r);
      // Where the cells overlap, the right cell's ink wins: with own ink up to column 25 and the
      // right cell starting at 23, the left piece ends at 22.
      seam->leftEnd[r] = std::min<int16_t>(own[r], static_cast<int16_t>(seam->rightStart[r] - 1));
    }
    AppendCut(cell->cutPaths.get(), std::move(seam));
  }
  // Copied after the seam, which keeps the list in left-to-right order.
  for (int i = 0; i < theirCount; ++i) {
    const LatinCutPath* src = (*theirs)[static_cast<size_t>(i)].get();
    std::unique_ptr<LatinCutPath> c = NewCut(rows);
    if (c == nullptr) return 0;
    c->flags = src->flags;
    // Rows change from the right cell's count to this cell's.
    c->upperRow = static_cast<int16_t>(src->upperRow + offset);
    c->lowerRow = static_cast<int16_t>(src->lowerRow + offset);
    std::memcpy(c->inkCounters, src->inkCounters, sizeof c->inkCounters);
    for (int r = 0; r < rows; ++r) {
      if (inRight(r) && r - offset < src->rowCount) {
        // Ink already in the cell lies left of these cuts, so the left boundary may not fall
        // before it, and the right boundary may not fall before the left.
        c->leftEnd[r] = std::max(src->leftEnd[r - offset], own[r]);
        c->rightStart[r] = std::max(src->rightStart[r - offset], c->leftEnd[r]);
      } else {
        // In rows outside the right cell, everything present belongs to the left piece.
        c->leftEnd[r] = own[r];
        c->rightStart[r] = std::max<int16_t>(past, static_cast<int16_t>(own[r] + 1));
      }
    }
    AppendCut(cell->cutPaths.get(), std::move(c));
  }
  // The cell's right profile now covers the right cell's ink.
  for (int r = 0; r < rRows; ++r)
    if (inRight(r + offset) && rRight != nullptr && rRight[r] >= right->box.left)
      own[r + offset] = std::max(own[r + offset], rRight[r]);
  return 1;
}

// Carries the cuts found on a reduced copy over to the full-size cell and fits their boundaries to
// its real ink. A reduced cell without a cut list counts as success.
int LatinCell_ScaleUpCutPaths(LatinCell* cell, LatinCell* reduced, int factor) {
  if (factor < 1 || LatinCell_BuildSideProfiles(cell) == 0) return 0;
  const int rows = cell->box.bottom - cell->box.top + 1, width = cell->box.right - cell->box.left + 1;
  // Moves the profiles from cell columns to box columns, which LatinCell_JoinCutPaths compares
  // with the boxes.
  for (auto& profile : cell->sideProfiles)
    for (int r = 0; r < rows; ++r) profile[r] = static_cast<int16_t>(profile[r] + cell->box.left);
  const LatinCutPathList* src = reduced->cutPaths.get();
  if (src == nullptr) return 1;
  if (cell->cutPaths == nullptr) cell->cutPaths = std::make_unique<LatinCutPathList>();
  const int rw = reduced->box.right - reduced->box.left + 1, rh = reduced->box.bottom - reduced->box.top + 1;
  auto reducedInk = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < rw && y < rh && reduced->bitmap[static_cast<ptrdiff_t>(y) * reduced->rowWidth + x] != 0;
  };
  auto cellInk = [&](int x, int y) {
    return x >= 0 && x < width && cell->bitmap[static_cast<ptrdiff_t>(y) * cell->rowWidth + x] != 0;
  };
  const int left = cell->box.left;
  for (const auto& s : *src) {
    std::unique_ptr<LatinCutPath> c = NewCut(rows);
    if (c == nullptr) return 0;
    c->flags = s->flags;
    // The indexes still refer to the contours of the reduced cell.
    c->upperIndex = s->upperIndex;
    c->lowerIndex = s->lowerIndex;
    c->upperRow = static_cast<int16_t>(s->upperRow * factor);
    c->lowerRow = static_cast<int16_t>(s->lowerRow * factor);
    std::memcpy(c->inkCounters, s->inkCounters, sizeof c->inkCounters);
    for (int r = 0; r < rows; ++r) {
      // With factor 2, rows 6 and 7 both read reduced row 3. The clamps cover full-size rows left
      // over at the bottom.
      const int sr = std::min(r / factor, s->rowCount - 1), y = std::min(sr, rh - 1);
      // -1 and the reduced width mean none: such an end is not looked at.
      int le = s->leftEnd[sr], rs = s->rightStart[sr];
      if (le < 0) {
        le = left - 1;
      } else {
        // With factor 3, reduced column 4 covers columns 12 to 14. If it is ink, the left end
        // starts at 12 and follows the ink up to 14 at most.
        const bool inked = reducedInk(le, y);
        le *= factor;
        if (inked)
          for (int k = 0; k < factor - 1 && le + 1 < width && cellInk(le + 1, r); ++k) ++le;
        le += left;
      }
      if (rs >= rw) {
        rs = left + width;
      } else {
        // An inked reduced pixel may begin with background at full size, so the right start skips
        // forward to the first ink, by at most factor columns.
        const bool inked = reducedInk(rs, y);
        rs *= factor;
        if (inked)
          for (int k = 0; k < factor && rs < width - 1 && !cellInk(rs, r); ++k) ++rs;
        rs += left;
      }
      c->leftEnd[r] = static_cast<int16_t>(le);
      // Keeps the order of the two boundaries after each was fitted on its own.
      c->rightStart[r] = static_cast<int16_t>(std::max(rs, le));
    }
    AppendCut(cell->cutPaths.get(), std::move(c));
  }
  return 1;
}
