// CBox: a rectangle with the first virtual operations of the layout tree
// (set, clear, offset). Every layout node derives from it.
#pragma once

#include "layout/CRect.h"

namespace ocr {

class CBox : public CRect {
 public:
  CBox() = default;
  explicit CBox(const RECT& r) : CRect(r) {}
  CBox(const CBox&) = delete;
  CBox& operator=(const CBox&) = delete;
  virtual ~CBox() = default;

  // Slot 1: takes a new rectangle.
  virtual void SetRect(const RECT& r) { static_cast<RECT&>(*this) = r; }
  // Slot 2: releases what the node holds besides its rectangle.
  virtual void Clear() {}
  // Slot 3: moves the rectangle.
  virtual void Offset(int dx, int dy) { Move(dx, dy); }
};

}  // namespace ocr
