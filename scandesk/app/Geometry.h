// Rectangle helpers for the layout arithmetic of the frame's windows. A
// rectangle is left, top, right, bottom in pixels, as the window code keeps it.
#pragma once

#include "win/types.h"

namespace geom {

constexpr RECT FromSize(LONG left, LONG top, LONG width, LONG height) {
  return RECT{left, top, left + width, top + height};
}
constexpr RECT FromSize(LONG left, LONG top, SIZE size) {
  return FromSize(left, top, size.cx, size.cy);
}
constexpr LONG Width(const RECT& r) { return r.right - r.left; }
constexpr LONG Height(const RECT& r) { return r.bottom - r.top; }
constexpr SIZE SizeOf(const RECT& r) { return SIZE{Width(r), Height(r)}; }
constexpr bool Equal(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace geom
