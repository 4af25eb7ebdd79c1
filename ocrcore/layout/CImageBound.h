// CImageBound: the page root of a layout tree (kind 0). Its children are the
// page's blocks; in seal mode it keeps the seal region it was given.
#pragma once

#include <memory>

#include "layout/CRectRoot.h"

namespace ocr {

class CImageBound : public CRectRoot {
 public:
  explicit CImageBound(const RECT& r) : CRectRoot(r, kKindRoot) {}
  CImageBound(LONG l, LONG t, LONG r, LONG b) : CImageBound(RECT{l, t, r, b}) {}

  // Slot 11: takes `r` and clips the children when `r` lies inside `limit`.
  bool ResizeWithin(const RECT& r, const RECT& limit) override;
  // Slot 16: CColumn for text kinds (bits 0x13), CGraph for 4, CTable for 8,
  // none for any other kind.
  std::unique_ptr<CRectRoot> CreateChild(const RECT& r, int kind) override;

  // Stores `seal` unless the root has one already or `seal` is all zero.
  void KeepSealRect(const RECT& seal);

  // Seal region found in seal mode (left, top, right, bottom), null when none.
  std::unique_ptr<RECT> sealRect;
};

}  // namespace ocr
