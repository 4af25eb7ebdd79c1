// CTable: a table block (kind 8). Its children are its cells (CColumn of
// kind 1), its grid the cell structure zoner returned or one it built itself.
#pragma once

#include <memory>

#include "engines/zoner/zoner.h"
#include "layout/CRectRoot.h"

namespace ocr {

class CTable : public CRectRoot {
 public:
  explicit CTable(const RECT& r) : CRectRoot(r, kKindTable) {}
  ~CTable() override;

  // Slot 1: takes `r` and starts empty (no grid, no cells), kind 8.
  void SetRect(const RECT& r) override;
  // Slot 2: frees the grid and every cell.
  void Clear() override;
  // Slot 7: like the root, but every hit inside reports the table itself.
  int HitTest(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance) override;
  // Slot 10: its own edge bits.
  int EdgeHit(POINT pt, int tolerance) override { return EdgeBits(pt, tolerance); }
  // Slot 16: a CColumn of kind 1.
  std::unique_ptr<CRectRoot> CreateChild(const RECT& r, int kind) override;

  // Frees the grid only (through zoner, or itself when it owns the arrays).
  void FreeGrid();

  int cellCount = 0;
  // zoner's result, or (ownsCells 1) arrays of the table's own: the table,
  // cellCounts and each row's cells allocated with new / new[].
  ZonerTable* zonerTable = nullptr;
  int ownsCells = 0;
};

}  // namespace ocr
