// The first and last ink column of each ink row of a cell, the common
// measure of the shape tests.
#pragma once

#include <cstddef>
#include <vector>

#include "CellResults.h"
#include "Records.h"

namespace latin {

struct CellRows {
  int H = 0;  // ink rows, from firstInkRow
  int W = 0;  // box width
  std::vector<int> left, right;
  std::vector<char> blank;  // rows without ink
  const LatinCell* cell = nullptr;

  bool Ink(int r, int x) const {
    return cell->bitmap[static_cast<ptrdiff_t>(cell->firstInkRow + r) * cell->rowWidth + x] != 0;
  }
  bool Empty(int r) const { return blank[r] != 0; }
  int Span(int r) const { return right[r] - left[r] + 1; }
};

// Measures up to maxRows ink rows; an empty row reads left W + emptyLeft
// and right 0. False without a bitmap.
inline bool MeasureRows(LatinCell* cell, CellRows& rows, int emptyLeft = -1, int maxRows = 1 << 30) {
  if (cell->bitmap == nullptr) return false;
  rows.H = LatinCell_FindInkRows(cell);
  rows.W = cell->box.right - cell->box.left + 1;
  rows.cell = cell;
  if (rows.W < 1 || rows.W > cell->rowWidth) return false;
  const int n = rows.H < maxRows ? rows.H : maxRows;
  rows.left.assign(static_cast<size_t>(n) + 1, rows.W + emptyLeft);
  rows.right.assign(static_cast<size_t>(n) + 1, 0);
  rows.blank.assign(static_cast<size_t>(n) + 1, 1);
  for (int r = 0; r < n; ++r) {
    int first = -1, last = -1;
    for (int x = 0; x < rows.W; ++x)
      if (rows.Ink(r, x)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first >= 0) {
      rows.left[r] = first;
      rows.right[r] = last;
      rows.blank[r] = 0;
    }
  }
  return true;
}

}  // namespace latin
