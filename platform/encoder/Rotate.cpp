#include "encoder/Rotate.h"

#include <algorithm>
#include <cstddef>

namespace encoder {

void RotatePlane(const uint8_t* src, int srcStride, int w, int h, uint8_t* dst, int dstStride, int degrees) {
  if (degrees == 180) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
      uint8_t* d = dst + static_cast<ptrdiff_t>(h - 1 - y) * dstStride + (w - 1);
      for (int x = 0; x < w; ++x) *(d - x) = s[x];
    }
    return;
  }
  // Quarter turns in tiles, so that both planes stay in cache.
  // Clockwise: destination (col h-1-y, row x) takes source (x, y).
  constexpr int kTile = 32;
  const bool cw = degrees == 90;
  for (int ty = 0; ty < h; ty += kTile) {
    const int yEnd = std::min(h, ty + kTile);
    for (int tx = 0; tx < w; tx += kTile) {
      const int xEnd = std::min(w, tx + kTile);
      for (int y = ty; y < yEnd; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        if (cw) {
          const int col = h - 1 - y;
          for (int x = tx; x < xEnd; ++x) dst[static_cast<ptrdiff_t>(x) * dstStride + col] = s[x];
        } else {
          for (int x = tx; x < xEnd; ++x) dst[static_cast<ptrdiff_t>(w - 1 - x) * dstStride + y] = s[x];
        }
      }
    }
  }
}

}  // namespace encoder
