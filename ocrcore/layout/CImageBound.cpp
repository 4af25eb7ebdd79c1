// CImageBound: the page root's resizing, its child factory and its seal region.
#include "layout/CImageBound.h"

#include "layout/CColumn.h"
#include "layout/CGraph.h"
#include "layout/CTable.h"

namespace ocr {

// Resizes the page root inside a limit, builds its blocks by kind and keeps the first non-zero
// seal rectangle.
bool CImageBound::ResizeWithin(const RECT& r, const RECT& limit) {
  if (!CRect(limit).Contains(r)) return false;
  SetRect(r);
  ClipChildren();
  return true;
}

std::unique_ptr<CRectRoot> CImageBound::CreateChild(const RECT& r, int kind) {
  if (kind == kKindPicture) return std::make_unique<CGraph>(r);
  if (kind == kKindTable) return std::make_unique<CTable>(r);
  // Text matches on any shared bit, unlike the exact tests above, so kind 3 also gives a CColumn.
  if ((kind & kKindTextBits) != 0) return std::make_unique<CColumn>(r, kind);
  return nullptr;
}

void CImageBound::KeepSealRect(const RECT& seal) {
  // A later seal never replaces the first.
  if (sealRect || (seal.left == 0 && seal.top == 0 && seal.right == 0 && seal.bottom == 0))
    return;
  sealRect = std::make_unique<RECT>(seal);
}

}  // namespace ocr
