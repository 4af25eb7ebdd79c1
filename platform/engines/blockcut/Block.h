// A block found on a page: inclusive box and blockcut type.
#pragma once

#include <algorithm>
#include <cstdint>

namespace blockcut {

struct Block {
  int left, top, right, bottom;
  int type;  // BlockcutType

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  long Area() const { return static_cast<long>(Width()) * Height(); }
  bool Overlaps(const Block& o) const {
    return std::max(left, o.left) <= std::min(right, o.right) &&
           std::max(top, o.top) <= std::min(bottom, o.bottom);
  }
  void Unite(const Block& o) {
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
  }
};

}  // namespace blockcut
