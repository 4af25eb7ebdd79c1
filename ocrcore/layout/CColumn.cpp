// CColumn: text lines and the hit test of a text block.
#include "layout/CColumn.h"

namespace ocr {

// Frees a text block's lines through Clear and answers hit tests for the block alone, trying its
// edges before its inside.
CColumn::~CColumn() { CColumn::Clear(); }

void CColumn::Clear() {
  for (ColumnLine& line : lines) {
    if (line.first) GlobalFree(line.first);
    if (line.second) GlobalFree(line.second);
  }
  // ColumnLine has no destructor, so the handles must be freed before the records go.
  lines.clear();
  lineCount = 0;
  currentLine = -1;
}

int CColumn::HitTest(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance) {
  if (const int bits = EdgeBits(pt, tolerance); bits != 0) {
    if (edge) *edge = this;
    return bits;
  }
  if (!Contains(pt)) return 0;
  if (inner) *inner = this;
  return kHitInside;
}

std::unique_ptr<CRectRoot> CColumn::CreateChild(const RECT& r, int kind) {
  return std::make_unique<CRectRoot>(r, kind);
}

}  // namespace ocr
