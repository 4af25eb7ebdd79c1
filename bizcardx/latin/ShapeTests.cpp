/*
 * Answers questions about a glyph's shape from the row edges and ink that MeasureRows provides.
 * The mark tests look for the row where a mark parts from its letter, the column tests count ink
 * down each column, and the rest compare edges between upper and lower rows. A cell that cannot be
 * measured gives 0, the same value as a plain no. LatinCell_DecideIl1 also rewrites the candidate
 * list, even when it returns 0.
 */
#include "ShapeTests.h"

#include <algorithm>
#include <cstdlib>

#include "CellRowEdges.h"

using latin::CellRows;
using latin::MeasureRows;

namespace {

// The row where the mark above a letter ends: a notch of the left or right
// edge, or an empty row, within the top 2H / 5 rows.
struct Notch {
  int row = -1;
  int minLeft = 0, maxRight = 0;
  int widest = -1, widestRow = 0;  // rows 1..row
};

Notch ScanNotch(const CellRows& m) {
  Notch n;
  // At H = 30 the scan covers rows 1 to 11; the limit also keeps row i + 1 inside the cell.
  const int T = 2 * m.H / 5;
  n.minLeft = m.left[0];
  n.maxRight = m.right[0];
  int a = 0, b = 0;
  for (int i = 1; i < T; ++i) {
    n.minLeft = std::min(n.minLeft, m.left[i]);
    n.maxRight = std::max(n.maxRight, m.right[i]);
    const int span = m.Empty(i) ? -1 : m.Span(i);
    if (span > n.widest) {
      n.widest = span;
      n.widestRow = i;
    }
    if (m.left[i - 1] < m.left[i]) a = i;
    // A notch is a step inwards followed by a step back out, and it is placed at the step in: left
    // edges 3, 6, 6, 2 give row 1, found at i = 2.
    if (a != 0 && m.left[i + 1] < m.left[i]) {
      n.row = a;
    } else if (m.left[i] == m.W - 1) {
      n.row = i;
    } else {
      if (m.right[i] < m.right[i - 1]) b = i;
      if (b != 0 && m.right[i] < m.right[i + 1]) n.row = b;
    }
    if (n.row >= 0) break;
  }
  return n;
}

bool MarkTestApplies(const LatinCell* cell, const CellRows& m) {
  return cell->distances[0] >= 80 && m.H >= 6 && m.H <= 32;
}

void Replace(LatinCell* cell, uint16_t from, uint16_t to, int first = 0) {
  // Distances and order stay as they are, so one code can come to stand twice in the list.
  for (int i = first; i < cell->candidateCount && i < 10; ++i)
    if (cell->codes[i] == from) cell->codes[i] = to;
}

}  // namespace

int LatinCell_HasTwoDotsAbove(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m) || !MarkTestApplies(cell, m)) return 0;
  const Notch n = ScanNotch(m);
  if (n.row < 0) return 0;
  const int spread = n.maxRight - n.minLeft;
  // The mark must be low for its width: a spread of 12 admits a notch at row 9 but not at row 10.
  if (!(n.row * 3 < spread * 2 + 2 || n.row + 3 < spread + 1)) return 0;
  int gapFirst = -1, gapLast = -1;
  for (int x = n.minLeft + 1; x <= n.maxRight - 2; ++x) {
    bool empty = true;
    for (int r = 0; r < n.row / 2 && empty; ++r) empty = !m.Ink(r, x);
    if (empty) {
      if (gapFirst < 0) gapFirst = x;
      gapLast = x;
    } else if (gapFirst >= 0) {
      break;
    }
  }
  // Only the first run of columns empty in the upper half of the mark counts, and it must be at
  // least three columns wide.
  return gapFirst >= 0 && gapLast - gapFirst >= 2 ? 1 : 0;
}

int LatinCell_HasRingAbove(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m) || !MarkTestApplies(cell, m)) return 0;
  const Notch n = ScanNotch(m);
  if (n.row < 0) return 0;
  const int T = 2 * m.H / 5;
  // A slanted mark spreads further than its widest row. With outer edges 4 and 13 the widest span
  // must be 7 or more, and for a notch at row 8 it must lie in rows 2 to 6.
  return n.row < T && (n.maxRight - n.minLeft) * 2 + 2 <= 3 * n.widest && n.row / 4 <= n.widestRow &&
                 n.widestRow <= 3 * n.row / 4
             ? 1
             : 0;
}

int LatinCell_TopMarkIsUpright(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m) || cell->distances[0] < 30 || m.H < 6 || m.H > 42) return 0;
  const int R = std::min(m.H, 32);
  int n = std::min(R - 1, m.H / 6);
  for (int r = 0; r < R; ++r)
    if (m.Empty(r)) {
      n = r;
      break;
    }
  // Twice the row's shift from the middle of the cell, so S weighs the lower rows against the
  // upper: offsets 6, 4, 2, 0 give -6 - 2 = -8, which is not under n = 4, and the mark counts as
  // slanted.
  auto offset = [&](int r) { return m.left[r] - (m.W - 1 - m.right[r]); };
  int S = 0;
  for (int k = 0; k <= (n - 1) / 2 && n > 0; ++k) S += offset(n - 1 - k) - offset(k);
  return std::abs(S) < n ? 1 : 0;
}

int LatinCell_LacksFullColumn(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m, -1, 0)) return 0;
  // Wider cells are judged on their middle 32 columns, 4 to 35 at W = 40.
  const int first = m.W <= 32 ? 0 : (m.W - 32) / 2, last = m.W <= 32 ? m.W - 1 : first + 31;
  for (int x = first; x <= last; ++x) {
    int count = 0;
    for (int r = 0; r < m.H; ++r) count += m.Ink(r, x) ? 1 : 0;
    if (count > 5 * m.H / 6) return 0;
  }
  return 1;
}

int LatinCell_HasLowerLeftFoot(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m, -1, 0)) return 0;
  const int c = m.W / 2 > 10 ? 9 : m.W / 2 - 1;
  for (int x = 0; x < c; ++x) {
    int count = 0;
    // At H = 20 a column needs ink in 4 of the rows 15 to 19.
    for (int r = 3 * m.H / 4; r < m.H; ++r) count += m.Ink(r, x) ? 1 : 0;
    if (count >= m.H / 5) return 1;
  }
  return 0;
}

int LatinCell_DecideIl1(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m)) return 0;
  const int H = m.H;
  if (H < 6) return 0;
  // 1. The widest top row and the largest left-edge jump of the upper half.
  int topRow = 0, topWidth = m.Span(0), jumpRow = 1, jump = m.left[1] - m.left[0];
  for (int r = 1; r <= H / 2 - 1; ++r) {
    if (m.Span(r) >= topWidth) {
      topRow = r;
      topWidth = m.Span(r);
    }
    if (m.left[r] - m.left[r - 1] >= jump) {
      jump = m.left[r] - m.left[r - 1];
      jumpRow = r;
    }
  }
  const int drift = m.left[0] - m.left[topRow];
  // 2. The stem between the jump and the lowest quarter.
  double meanLeft = 0, meanRight = 0;
  int rows = 0;
  for (int r = jumpRow; r <= H - H / 4 - 1; ++r, ++rows) {
    meanLeft += m.left[r];
    meanRight += m.right[r];
  }
  if (rows > 0) {
    meanLeft /= rows;
    meanRight /= rows;
  }
  const double stem = meanRight - meanLeft + 1;
  // 3. The widest row of the lowest quarter.
  int bottomRow = H - 1, bottomWidth = m.Span(H - 1);
  for (int r = H - 2; r >= H - H / 4; --r)
    if (m.Span(r) > bottomWidth) {
      bottomRow = r;
      bottomWidth = m.Span(r);
    }
  // 4. Serifs.
  const double leftOut = meanLeft - m.left[topRow], rightOut = m.right[topRow] - meanRight;
  const double mOut = std::max<double>(topWidth / 4, stem / 2);
  // The flag of a '1' is widest somewhat below the top: at H = 24 topRow must be 4 to 11, with the
  // first row set in by more than topRow columns or the jump at row 8 or lower.
  const bool flagTop = (H + 7) / 8 < topRow && topRow < H / 2 && (topRow < drift || jumpRow >= (H + 2) / 3);
  int result = 0;
  auto toOne = [&] {
    Replace(cell, 'I', '1');
    Replace(cell, 'l', '1');
    result = 3;
  };
  // A stem of 4 under a top 9 wide passes with 12 < 18; the top must then reach 2 or more to the
  // left and less than 2 to the right.
  if (stem * 3 < topWidth * 2 && flagTop && leftOut >= mOut && rightOut < std::max(stem / 2, 2.0)) {
    toOne();
  } else if (stem * 3 < topWidth * 2 && topRow < H / 6 && leftOut >= mOut &&
             rightOut >= std::max<double>(bottomWidth / 4, stem / 2)) {
    Replace(cell, '1', 'I');
    Replace(cell, 'l', 'I');
    result = 1;
  } else if (stem * 4 < topWidth * 3 && leftOut >= mOut && rightOut < std::max(stem / 2, 2.0) &&
             std::max(rightOut, 1.0) < leftOut - rightOut) {
    if (flagTop) {
      toOne();
    } else {
      // 'l' takes the lead and '1' stays as the alternative: '1', 'l', 'I' ends as 'l', '1', 'l',
      // with the result still 0.
      if (cell->candidateCount > 0 && (cell->codes[0] == '1' || cell->codes[0] == 'I')) {
        cell->codes[0] = 'l';
        for (int i = 1; i < cell->candidateCount && i < 10; ++i)
          if (cell->codes[i] == 'l') {
            cell->codes[i] = '1';
            break;
          }
      }
      Replace(cell, 'I', cell->codes[0]);
    }
  } else {
    const int s = std::clamp(static_cast<int>(stem / 2), 1, 2);
    if (bottomWidth - stem < s && meanLeft - m.left[bottomRow] < s && m.right[bottomRow] - meanRight < s &&
        topWidth - stem < s && leftOut <= s && rightOut < s && cell->candidateCount > 0 && cell->codes[0] != 'l') {
      for (int i = 1; i < cell->candidateCount && i < 10; ++i)
        if (cell->codes[i] == 'l') std::swap(cell->codes[0], cell->codes[i]);  // a plain bar reads 'l'
    }
  }
  // 5. Candidates without a code go.
  int kept = 0;
  for (int i = 0; i < cell->candidateCount && i < 10; ++i)
    if (cell->codes[i] != 0) {
      cell->codes[kept] = cell->codes[i];
      cell->distances[kept] = cell->distances[i];
      cell->attributes[kept] = cell->attributes[i];
      ++kept;
    }
  cell->candidateCount = static_cast<int16_t>(kept);
  return result;
}

int LatinCell_LeansRight(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m)) return 0;
  const int H = m.H;
  if (H < 2) return 0;
  int leftSum = 0, rightSum = 0, widest = m.Span(H - 1);
  bool stopped = false;
  for (int r = H - 2; r >= 1; --r) {
    if (!stopped) {
      // Going up, a left edge that turns back to the left is a hook: its step is added as lean,
      // and the left edge above it is ignored.
      if (r <= H - 3 && m.left[r] < m.left[r + 1] && m.left[r + 2] <= m.left[r + 1]) {
        leftSum += m.left[r + 1] - m.left[r];
        stopped = true;
      } else {
        leftSum += m.left[r] - m.left[r + 1];
      }
    }
    rightSum += m.right[r] - m.right[r + 1];
    widest = std::max(widest, m.Span(r));
  }
  int rows = H - 1;
  if (m.Span(0) > (widest + 2) / 3) {
    if (!stopped) leftSum += m.left[0] - m.left[1];
    rightSum += m.right[0] - m.right[1];
    rows = H;
  }
  // A widest span of 6 needs 8 rows or more (24 >= 24), and neither edge may lean left on the
  // whole.
  return rows * 3 >= widest * 4 && leftSum >= 0 && rightSum >= 0 && leftSum + rightSum >= 2 ? 1 : 0;
}

int LatinCell_RightEdgeBalance(LatinCell* cell) {
  CellRows m;
  if (!MeasureRows(cell, m)) return 0;
  const int H = m.H, k = H / 6;
  int topRight = m.right[0];
  // At H = 30 and W = 20 the top and bottom five rows are compared, and one must reach at least 5
  // columns further right.
  for (int r = 1; r < k; ++r) topRight = std::max(topRight, m.right[r]);
  int bottomRow = H - 1, bottomRight = m.right[H - 1];
  for (int r = H - 2; r >= H - k; --r)
    if (m.right[r] >= bottomRight) {
      bottomRight = m.right[r];
      bottomRow = r;
    }
  const int q = m.W / 4;
  if (m.right[bottomRow] - m.left[bottomRow] >= q && bottomRight - topRight >= q) return 1;
  if (topRight - bottomRight >= q) return 2;
  return 0;
}
