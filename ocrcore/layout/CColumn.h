// CColumn: a text block (kind 1, 2 or other text bits) or a table cell. It has
// no children; the recognition flow hangs its text lines on it.
#pragma once

#include <cstdint>
#include <vector>

#include "layout/CRectRoot.h"
#include "win/globalmem.h"

namespace ocr {

// One text line of a block: two movable global-memory blocks with their
// sizes, then the line's own 40 bytes.
struct ColumnLine {
  HGLOBAL first = nullptr;
  DWORD firstSize = 0;
  HGLOBAL second = nullptr;
  DWORD secondSize = 0;
  int32_t data[10] = {};
};

class CColumn : public CRectRoot {
 public:
  explicit CColumn(const RECT& r, int kind = kKindHorizontalText) : CRectRoot(r, kind) {}
  ~CColumn() override;

  // Slot 2: frees the lines and their handles.
  void Clear() override;
  // Slots 4 to 6, 8, 13 and 14: a text block holds no children.
  void RemoveCurrent() override {}
  bool RemoveAt(int) override { return false; }
  void RemoveInside(const RECT&) override {}
  bool MoveChild(CRectRoot*, const RECT&) override { return false; }
  CRectRoot* Append(std::unique_ptr<CRectRoot>) override { return nullptr; }
  CRectRoot* InsertAt(std::unique_ptr<CRectRoot>, int) override { return nullptr; }
  // Slot 7: edge bits or kHitInside for itself only.
  int HitTest(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance) override;
  // Slot 10: its own edge bits.
  int EdgeHit(POINT pt, int tolerance) override { return EdgeBits(pt, tolerance); }
  // Slot 16: a plain CRectRoot.
  std::unique_ptr<CRectRoot> CreateChild(const RECT& r, int kind) override;

  std::vector<ColumnLine> lines;  // owned, with their handles
  int lineCount = 0;
  int currentLine = -1;
  int32_t reserved[2] = {0, 0};
};

}  // namespace ocr
