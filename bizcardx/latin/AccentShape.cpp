// The shape of the mark above a vowel: where the mark rows end, how their
// edges drift, the gaps inside its rows and the empty columns through it.
#include <algorithm>
#include <cstdlib>

#include "CellRowEdges.h"
#include "ShapeTests.h"

using latin::CellRows;
using latin::MeasureRows;

namespace {

// first is -1 until a gap is found, and Width and Centre mean nothing before that.
struct Gap {
  int first = -1, last = -1;
  bool Found() const { return first >= 0; }
  int Width() const { return last - first + 1; }
  int Centre() const { return (first + last) / 2; }
};

// The gap of one row between its edges: the first of 3 or more columns, else
// the widest.
Gap RowGap(const CellRows& m, int r) {
  // A run counts only once ink closes it on the right, so one still open at the right edge is
  // dropped. Of two equally wide narrow runs the left one stays.
  Gap best, run;
  if (m.Empty(r)) return best;
  for (int x = m.left[r]; x <= m.right[r]; ++x) {
    if (!m.Ink(r, x)) {
      if (run.first < 0) run.first = x;
      run.last = x;
      continue;
    }
    if (run.Found()) {
      if (!best.Found() || run.Width() > best.Width()) best = run;
      if (run.Width() >= 3) return run;
      run = Gap{};
    }
  }
  return best;
}

// Sums up the gapped rows on one side of the bar row. The centre stays -1 until a row is added,
// which the tests in step 5 read as no gap.
struct GapRows {
  int rows = 0, widest = 0, centre = -1;
  bool steady = true;
  Gap previous;
  void Add(const Gap& g, bool keepFirstCentre) {
    // steady holds only while each gap overlaps or touches the one added before it: after columns
    // 4..5 a gap at 6..8 keeps it, one at 7..8 clears it for good.
    if (previous.Found() && !(g.first <= previous.last + 1 && g.last >= previous.first - 1)) steady = false;
    previous = g;
    ++rows;
    widest = std::max(widest, g.Width());
    // Rows are added from the top down, so the upper side ends with its last gap and the lower
    // side keeps its first: both centres are those nearest the bar.
    if (!keepFirstCentre || centre < 0) centre = g.Centre();
  }
};

}  // namespace

// Measures the mark in stages, then runs a list of shape tests in which the first match wins, so
// their order matters. Returns 1, 2, 4 or 5 for a shape, and 0 for no match, a cell that cannot be
// measured or a height outside 6..60.
int LatinCell_ClassifyAccent(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m, 0, 32)) return 0;
  const int H = m.H, W = m.W;
  if (H < 6 || H > 60) return 0;
  // The mark is sought in the top two fifths: H = 30 gives T = 12. As T stays below Hm, the loop
  // below may look at row i + 1.
  const int Hm = std::min(H, 32), T = 2 * H / 5;
  auto width = [&](int r) { return m.Empty(r) ? 0 : m.Span(r); };

  // 1. The rows of the mark.
  int E = 0;
  for (int r = 0; r < Hm; ++r)
    if (m.Empty(r)) {
      E = r;
      break;
    }
  int minL = m.left[0], maxR = m.right[0], minEnd = 0, maxEnd = 0;
  const int q = W / 4;
  int R = T, a = 0, b = 0;
  for (int i = 1; i < T; ++i) {
    if (m.Empty(i)) {
      R = i;
      break;
    }
    // An edge that steps in by two or more columns and later steps out again marks a neck, and the
    // mark ends above that row: left edges 4, 7, 3 stop at the row with 7. The right edge is
    // tested as the mirror image.
    if (m.left[i - 1] + 1 < m.left[i]) a = i;
    if (a != 0 && m.left[i + 1] + 1 < m.left[i]) {
      R = i;
      break;
    }
    if (m.right[i] + 1 < m.right[i - 1]) b = i;
    if (b != 0 && m.right[i] + 1 < m.right[i + 1]) {
      R = i;
      break;
    }
    // Ties move minEnd on too, so it is one past the last row touching the leftmost column so far,
    // or 0 when only row 0 does. maxEnd does the same on the right.
    if (m.left[i] <= minL) {
      minL = m.left[i];
      minEnd = i + 1;
    }
    if (m.right[i] >= maxR) {
      maxR = m.right[i];
      maxEnd = i + 1;
    }
    const int MW = maxR - minL + 1;
    const bool apart = m.right[i + 1] < m.left[i] || m.right[i] < m.left[i + 1];
    // Here row i still belongs to the mark: the row below is much wider, much narrower, or lies
    // wholly to one side with its edges shifted far.
    if ((i > 2 && width(i + 1) > width(i) + 5 && q < MW) ||
        (i > 4 && width(i) - width(i + 1) > std::max(q, 10) && q < MW) ||
        (i > std::min(q, 5) && apart &&
         std::abs(m.right[i + 1] - m.right[i]) + std::abs(m.left[i] - m.left[i + 1]) >= std::max(W / 3, 7) &&
         std::min(q, 10) <= MW)) {
      R = i + 1;
      break;
    }
  }
  // This can only lengthen the mark, because the loop never passes a blank row. With H = 30, a
  // stop at R = 4 and a blank row at E = 8 give R = 8.
  if (E != 0 && std::abs(E - R) > 2 && E < Hm / 3) R = E;
  const int MW = maxR - minL + 1;

  // 2. Drifts, steps and rows to one side.
  const int c = (maxR + minL) / 2;
  int leftDrift = 0, rightDrift = 0;
  // Jumps over half the mark's width are left out of the sums. Left edges 10, 8, 6 and right edges
  // 12, 14, 16 give drifts of -4 and 4, so D is 0 for a mark that spreads evenly.
  for (int r = 1; r < R; ++r) {
    const int dl = m.left[r] - m.left[r - 1], dr = m.right[r] - m.right[r - 1];
    if (std::abs(dl) <= (maxR - minL) / 2) leftDrift += dl;
    if (std::abs(dr) <= (maxR - minL) / 2) rightDrift += dr;
  }
  const int D = leftDrift + rightDrift;
  const int g = std::clamp(MW / 2, 3, 10);
  int topStep = 0, bottomStep = 0, leftSide = 0, rightSide = 0;
  for (int r = 0; r < R / 2; ++r)
    if (m.left[r] - m.left[r + 1] >= g) topStep = r + 1;
  // The right edge jumps left in the lower half here, where topStep watched the left edge in the
  // upper half. The value counts the mark rows below the jump: R = 8 and r = 5 give 2.
  for (int r = R / 2; r <= R - 2; ++r)
    if (m.right[r] - m.right[r + 1] >= g) bottomStep = R - 1 - r;
  for (int r = 0; r < R; ++r) {
    if (m.Empty(r) || width(r) < 2) continue;
    if (m.right[r] < c) ++leftSide;
    if (m.left[r] > c) ++rightSide;
  }

  // 3. Gaps inside the rows, above and below the first solid bar.
  int barRow = R;
  std::vector<Gap> gaps(static_cast<size_t>(std::max(R, 0)));
  for (int r = 0; r < R; ++r) {
    gaps[r] = RowGap(m, r);
    // The bar must be wider than a quarter of the mark, so a thin solid row does not divide the
    // gaps. Without a bar, barRow stays R and all gaps count as upper.
    if (barRow == R && !gaps[r].Found() && 4 * width(r) > MW) barRow = r;
  }
  GapRows upper, lower;
  for (int r = 0; r < R; ++r)
    if (gaps[r].Found()) (r < barRow ? upper : lower).Add(gaps[r], r >= barRow);

  // 4. A run of columns empty through the mark rows.
  bool split = false;
  for (int x = minL + 1, first = -1; x <= maxR - 2 && !split; ++x) {
    bool empty = true;
    for (int r = 0; r < R && empty; ++r) empty = !m.Ink(r, x);
    if (empty) {
      if (first < 0) first = x;
      continue;
    }
    if (first >= 0) {
      const int last = x - 1, n = last - first + 1;
      // Only the first closed run is judged: three columns suffice, a narrower run must lie near
      // the middle. In a mark over columns 0..10, empty columns 4..5 split it (1 <= 4), a lone
      // empty column 1 does not (8 > 1).
      split = n >= 3 || std::abs(first + last - maxR - minL) <= std::min(first - minL, maxR - last);
      if (!split) break;
    }
  }

  // 5. The decision.
  const int uc = upper.centre, lc = lower.centre;
  // Twice the distance from the middle, so that no half column is lost to integer division.
  auto offMiddle = [&](int centre) { return std::abs(2 * centre - maxR - minL); };
  // With fewer than three rows, or with R at T, only step 6 can still name a shape.
  if (2 < R && R < T) {
    // a. Tilde.
    if (!split) {
      const bool direct = upper.rows >= 1 && lower.rows >= 1 && std::abs(lc - uc) > std::max(R / 2, 2) && lc < c &&
                          c < uc && upper.rows + lower.rows > 2;
      const bool calm = (upper.rows < 2 * R / 3 || upper.steady) &&
                        (lower.rows < std::max(R - 2, 2) || lower.steady || std::abs(lc - c) < 3) &&
                        (bottomStep + topStep < 2 || upper.rows + lower.rows + bottomStep + topStep <= R / 2);
      if ((direct || !calm) && D <= R / 2 + 1 && minEnd >= R / 2 && maxEnd <= 2 * R / 3 + 1) return 5;
    }
    // b. Grave-like drifts.
    if (!(lower.rows >= 1 && offMiddle(lc) >= std::min(lc - minL, maxR - lc))) {
      const int topCentre = (m.left[0] + m.right[0]) / 2;
      const bool skip = barRow == 0 || (std::abs(topCentre - c) > std::max((m.right[0] - m.left[0]) / 2, 2) &&
                                        lower.rows > 0 && std::abs(lc - c) > 3);
      if (!skip) {
        const int sides = leftSide + rightSide;
        if (rightDrift - leftDrift >= MW / 2 && rightDrift >= 0 && leftDrift < 1 &&
            (lower.rows > 1 || (lower.rows > 0 && std::abs(minEnd - maxEnd) <= R / 4)) && upper.rows < 2 &&
            sides < std::max(R / 3, 2))
          return 2;
        const bool pass = (rightDrift >= 0 && leftDrift <= -2) || leftDrift <= -std::max(R / 2, 3) ||
                          rightDrift >= std::max(R / 2, 3);
        // This spread needs less gap evidence but must be balanced: with R = 9, minEnd and maxEnd
        // must both be at least 6 and differ by at most 2.
        if (pass && std::abs(D) < (maxR - minL) / 2 && (upper.rows < 2 || upper.rows - lower.rows < -1) && !split &&
            std::abs(minEnd - maxEnd) <= R / 4 && std::min(minEnd, maxEnd) >= 2 * R / 3 &&
            (upper.rows == 0 || MW < 2 * R) && sides < std::max(R / 3, 2))
          return 2;
      }
    }
    // c. Acute.
    if (D < -(MW / 2) && !split && leftDrift < 1 && rightDrift < 1 && (lower.rows == 0 || upper.rows == 0) &&
        MW < 2 * R + 2 && topStep + bottomStep < 2 && lower.rows + bottomStep < 3)
      return 4;
    // d. A flat or parted mark.
    if (MW > 3 * R / 2 && (std::abs(D) <= std::min(2 * R, 10) || D <= -(R / 2)) &&
        ((split && leftSide + rightSide < R / 2) || (upper.steady && upper.rows >= R - 1) ||
         (upper.rows > 0 && lower.rows > 0 && std::abs(lc - uc) < 3 && 3 * R < 2 * MW))) {
      if (split) return 1;
      // A missing gap (-1) is never off the middle, and centred accepts it too, so a mark gapped
      // on one side of the bar is judged by that side alone.
      auto off = [&](int centre) {
        return centre >= 0 && offMiddle(centre) >= std::min({centre - minL, maxR - centre, 2 * R / 3});
      };
      auto centred = [&](int centre) { return centre < 0 || offMiddle(centre) < 3; };
      if (!off(lc) && !off(uc) &&
          (upper.rows > 1 || lower.rows > 1 || (upper.widest <= R / 2 && lower.widest <= R / 2)) &&
          (upper.rows + lower.rows > R / 2 || (centred(uc) && centred(lc))) && topStep == 0 && bottomStep == 0)
        return 1;
    }
    // e. A steep acute.
    if (leftDrift < -(2 * R / 3) && rightDrift < -(2 * R / 3) && !split && minEnd >= R - 1 && maxEnd <= R / 2 + 1 &&
        MW <= W / 2 && (lower.rows == 0 || upper.rows == 0) && topStep + bottomStep < 2 &&
        lower.rows + bottomStep < 3)
      return 4;
    // f.
    if ((lower.rows > 1 || lower.rows + bottomStep > 2) && leftDrift < -1 && rightDrift >= 0 &&
        std::abs(lc - c) <= R / 3 && upper.rows == 0 && minEnd >= R - 1 && maxEnd >= R / 2)
      return 2;
    // g. A tilde drawn as a falling wave.
    const int mm = std::min((R - 1) / 2, 3);
    if (D <= -mm) {
      if (minEnd >= 2 * R / 3 && maxEnd <= 2 * R / 3 + 1 && MW >= 3 * R / 2 && topStep != 0 &&
          ((bottomStep != 0 && (upper.rows + lower.rows > 0 || topStep + bottomStep > 2)) ||
           (lower.rows > 0 && std::abs(lc - c) > 2)))
        return 5;
      if (bottomStep != 0 && upper.rows > 0 && std::abs(uc - c) > 2) return 5;
      if (upper.rows > 0 && lower.rows > 0 && uc - lc > 2 && (upper.widest > 1 || lower.widest > 1)) return 5;
      // With no gaps the wave shows only in its two steps, so the mark must also be more than
      // twice as wide as it is high.
      if (MW > 2 * R && minEnd >= 2 * R / 3 && maxEnd <= R / 2 + 1 && upper.rows == 0 && lower.rows == 0 &&
          topStep != 0 && bottomStep != 0)
        return 5;
    }
  }
  // 6.
  if (cell->candidateCount > 0 && cell->codes[0] == 0xE2 && leftDrift <= 0 && rightDrift <= 0 && upper.rows >= 1 &&
      upper.widest >= 2)
    return 5;
  return 0;
}
