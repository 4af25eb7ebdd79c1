// Lists of cells. A cell list owns its cells; a word's cells and a block's
// words only point at cells held elsewhere. The PtrArray lists of cells:
// clearing frees every cell; freeing also drops the list's storage and record.
#pragma once

#include <memory>
#include <vector>

#include "Containers.h"
#include "Records.h"

struct LatinCellFree {
  void operator()(LatinCell* cell) const { LatinCell_Free(cell); }
};
using LatinCellPtr = std::unique_ptr<LatinCell, LatinCellFree>;
using LatinCellList = std::vector<LatinCellPtr>;

// One word's cells in reading order, and the words of a block or glyph.
using LatinWordCells = std::vector<LatinCell*>;
using LatinWords = std::vector<LatinWordCells>;

void Latin_ClearCellList(PtrArray* list);
void Latin_FreeCellList(PtrArray* list);
// Every inner list cleared and freed; the outer count becomes 0.
void Latin_ClearCellListList(PtrArray* list);
