// Conversions between the controls' RECT geometry and Qt rectangles.
#pragma once

#include <QPoint>
#include <QRect>

#include "win/types.h"

namespace controls {

inline RECT ToRECT(const QRect& r) {
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
inline QRect ToQRect(const RECT& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline POINT ToPOINT(const QPoint& p) { return POINT{p.x(), p.y()}; }

}  // namespace controls
