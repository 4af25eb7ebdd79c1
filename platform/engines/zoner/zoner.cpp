// zoner exports: cell finding on a table bitmap and freeing its result.
#include "engines/zoner/zoner.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "RulingLines.h"
#include "TableGrid.h"

namespace {

// Also takes a half-built table: cells may still be null, and rows not yet filled are null
// pointers, which delete[] ignores. The row arrays go before the array that points to them, and
// the table last, since its row count drives the loop.
void FreeTable(ZonerTable* t) {
  if (t == nullptr) return;
  if (t->cells)
    for (int r = 0; r < t->rows; ++r) delete[] t->cells[r];
  delete[] t->cells;
  delete[] t->cellCounts;
  delete t;
}

// Lets a unique_ptr release the nested arrays when an allocation in MakeTable throws midway.
struct TableDeleter {
  void operator()(ZonerTable* t) const { FreeTable(t); }
};

// The row pieces of the grid's cells as zoner records.
std::unique_ptr<ZonerTable, TableDeleter> MakeTable(const zoner::Grid& g) {
  const int R = g.RowCount(), C = g.ColumnCount();
  // The array pointers start as null so that the deleter can run if one of the next two
  // allocations throws.
  std::unique_ptr<ZonerTable, TableDeleter> t(new ZonerTable{R, C, nullptr, nullptr});
  t->cellCounts = new int32_t[R]();
  t->cells = new ZonerCell*[R]();
  // The inside of a cell runs from just after one boundary to just before the next: rules on 0 to
  // 3 and 198 to 201 give 4 to 197.
  auto top = [&](int r) { return g.rows[r].to + 1; };
  auto bottom = [&](int r) { return g.rows[r + 1].from - 1; };
  auto left = [&](int c) { return g.columns[c].to + 1; };
  auto right = [&](int c) { return g.columns[c + 1].from - 1; };
  auto width = [](const zoner::Boundary& b) { return b.ruled ? b.to - b.from + 1 : 0; };
  for (int r = 0; r < R; ++r) {
    std::vector<const zoner::GridCell*> pieces;
    for (const zoner::GridCell& c : g.cells)
      if (c.r0 <= r && r <= c.r1) pieces.push_back(&c);
    // The cells come ordered by origin row first, so one reaching down from an earlier row would
    // precede its left neighbours in this row.
    std::sort(pieces.begin(), pieces.end(),
              [](const zoner::GridCell* a, const zoner::GridCell* b) { return a->c0 < b->c0; });
    t->cells[r] = new ZonerCell[pieces.size()]();
    t->cellCounts[r] = static_cast<int32_t>(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      const zoner::GridCell& c = *pieces[i];
      ZonerCell& z = t->cells[r][i];
      z.firstColumn = c.c0;
      z.firstRow = c.r0;
      z.lastColumn = c.c1;
      z.lastRow = c.r1;
      z.left = left(c.c0);
      // The piece spans all columns of its cell but only this grid row, so a merged cell's full
      // height runs from its first piece's top to its last piece's bottom.
      z.top = top(r);
      z.right = right(c.c1);
      z.bottom = bottom(r);
      const bool origin = r == c.r0, last = r == c.r1;
      // Boundary r lies above grid row r and r + 1 below it. A border needs rule ink along at
      // least half of the piece's edge.
      z.topBorder = origin && g.RuledAcross(r, z.left, z.right);
      z.topBorderWidth = z.topBorder ? width(g.rows[r]) : 0;
      z.bottomBorder = last && g.RuledAcross(r + 1, z.left, z.right);
      z.bottomBorderWidth = z.bottomBorder ? width(g.rows[r + 1]) : 0;
      // The sides are measured for this row alone, so the pieces of one merged cell can differ in
      // their side borders.
      z.leftBorder = g.RuledDown(c.c0, z.top, z.bottom);
      z.leftBorderWidth = z.leftBorder ? width(g.columns[c.c0]) : 0;
      z.rightBorder = g.RuledDown(c.c1 + 1, z.top, z.bottom);
      z.rightBorderWidth = z.rightBorder ? width(g.columns[c.c1 + 1]) : 0;
      z.rowSpan = origin ? c.r1 - c.r0 + 1 : 0;
      z.hasText = origin ? 1 : 0;
    }
  }
  return t;
}

}  // namespace

extern "C" {

VX_EXPORT ZonerTable* ZonerTableOp3(uint8_t* bits, int32_t width, int32_t height, int32_t,
                                    ZonerTable** result) {
  if (result == nullptr) return nullptr;
  *result = nullptr;
  // The product is taken in 64 bits, since 50000 x 50000 would overflow 32 bits before it could be
  // compared.
  if (bits == nullptr || width <= 0 || height <= 0 ||
      static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max())
    return nullptr;
  // OpenCV and the allocations can throw, and no exception may cross the C interface.
  try {
    cv::Mat ink = rules::Unpack(bits, width, height);
    const std::optional<zoner::Grid> grid = zoner::FindGrid(ink);
    if (!grid) return nullptr;
    std::unique_ptr<ZonerTable, TableDeleter> table = MakeTable(*grid);
    // The line engines read the cells without their rules; nothing but the
    // rules' pixels is erased.
    ink.setTo(0, grid->rules);
    // The caller's bitmap is written only after the table is complete, so a failure before this
    // leaves it unchanged. The table is released after packing and is still freed if packing
    // throws.
    rules::Pack(ink, bits);
    *result = table.release();
    return *result;
  } catch (...) {
    return nullptr;
  }
}

// Clearing the caller's pointer makes a second call with it harmless.
VX_EXPORT void ZonerTableOp5(ZonerTable** result) {
  if (result == nullptr) return;
  FreeTable(*result);
  *result = nullptr;
}

}  // extern "C"
