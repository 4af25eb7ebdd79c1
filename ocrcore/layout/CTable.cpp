// CTable: the grid and cells of a table block.
#include "layout/CTable.h"

#include "layout/CColumn.h"

namespace ocr {

CTable::~CTable() { FreeGrid(); }

void CTable::FreeGrid() {
  if (zonerTable == nullptr) return;
  // The two kinds of grid are released differently: arrays of the table's own go row by row before
  // the pointer array that holds them, while zoner's grid goes back through ZonerTableOp5.
  if (ownsCells) {
    for (int r = 0; r < zonerTable->rows; ++r) delete[] zonerTable->cells[r];
    delete[] zonerTable->cells;
    delete[] zonerTable->cellCounts;
    delete zonerTable;
  } else {
    ZonerTableOp5(&zonerTable);
  }
  // Null lets the destructor run after Clear without releasing the grid twice.
  zonerTable = nullptr;
  ownsCells = 0;
}

void CTable::Clear() {
  FreeGrid();
  DeleteChildren();
  cellCount = 0;
}

void CTable::SetRect(const RECT& r) {
  Clear();
  CRectRoot::SetRect(r);
  kind = kKindTable;
}

int CTable::HitTest(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance) {
  const int hit = HitTestChildren(pt, inner, edge, tolerance, true);
  // Replaces the node reported so far, so a hit on a cell names the table.
  if (hit == kHitInside && inner) *inner = this;
  return hit;
}

std::unique_ptr<CRectRoot> CTable::CreateChild(const RECT& r, int) {
  return std::make_unique<CColumn>(r, kKindHorizontalText);
}

}  // namespace ocr
