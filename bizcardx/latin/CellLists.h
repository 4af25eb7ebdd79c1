// Lists of cells. A cell list owns its cells; a word's cells and a block's
// words only point at cells held elsewhere.
#pragma once

#include <memory>
#include <vector>

#include "Records.h"

struct LatinCellFree {
  void operator()(LatinCell* cell) const { LatinCell_Free(cell); }
};
using LatinCellPtr = std::unique_ptr<LatinCell, LatinCellFree>;
using LatinCellList = std::vector<LatinCellPtr>;

// One word's cells in reading order, and the words of a block or glyph.
using LatinWordCells = std::vector<LatinCell*>;
using LatinWords = std::vector<LatinWordCells>;
