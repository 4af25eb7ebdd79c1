// CRect: the rectangle every layout node is built on, a RECT of inclusive
// page pixel coordinates with the few geometric tests the layout tree needs.
#pragma once

#include <algorithm>

#include "win/types.h"

namespace ocr {

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT: a RECT is a CRect

  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  const RECT& Rect() const { return *this; }

  // `r` lies inside this rectangle (edges may coincide).
  bool Contains(const RECT& r) const {
    return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
  }
  bool Contains(POINT p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  // The two rectangles share at least one pixel.
  bool Overlaps(const RECT& r) const {
    return std::max(left, r.left) <= std::min(right, r.right) &&
           std::max(top, r.top) <= std::min(bottom, r.bottom);
  }
  void Move(LONG dx, LONG dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace ocr
