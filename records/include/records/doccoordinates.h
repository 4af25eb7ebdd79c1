// The range of coordinates the document writers compute with. A page's
// pixels lie far inside +/-2^24 (16 million pixels: over a kilometre at 300
// dpi); a value past that is no page's and is held at the bound, so that
// the writers' sums and scaled values (x 72, x 36, a few terms) stay in 32
// bits.
#pragma once

#include <algorithm>
#include <cstdint>

inline constexpr int32_t kDocCoordinateLimit = 1 << 24;

inline int32_t HeldDocCoordinate(int32_t v) {
  return std::clamp(v, -kDocCoordinateLimit, kDocCoordinateLimit);
}
