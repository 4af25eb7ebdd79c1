// Byte-wise 3 x 3 morphology: each row is spread to its neighbour bits, the
// neighbouring bytes supplying the edge bits, then combined with the rows
// above and below.
#include "image/Morphology.h"

#include <cstddef>
#include <vector>

#include "image/PackedBits.h"

namespace ocr {
namespace {

// One row spread horizontally. `outside` is what lies beyond the edges (0
// for dilation, 0xFF for erosion); `tail` marks the valid bits of the last
// byte.
void SpreadRow(const uint8_t* s, size_t n, bool erode, uint8_t tail, uint8_t* out) {
  const unsigned outside = erode ? 0xFF : 0x00;
  for (size_t i = 0; i < n; ++i) {
    unsigned b = s[i];
    const unsigned next = i + 1 < n ? s[i + 1] : outside;
    if (i + 1 == n) b = erode ? b | static_cast<uint8_t>(~tail) : b & tail;  // padding is outside
    const unsigned prev = i > 0 ? s[i - 1] : outside;
    const unsigned left = ((b >> 1) | (prev << 7)) & 0xFF;   // neighbour on the left
    const unsigned right = ((b << 1) | (next >> 7)) & 0xFF;  // neighbour on the right
    out[i] = static_cast<uint8_t>(erode ? (b & left & right) : (b | left | right));
  }
  out[n - 1] &= tail;
}

void Morph(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height, bool erode) {
  if (dst == nullptr || src == nullptr || width <= 0 || height <= 0) return;
  const size_t n = static_cast<size_t>((width + 7) / 8);
  const uint8_t tail = width % 8 == 0 ? 0xFF : static_cast<uint8_t>(0xFF00u >> (width % 8));
  std::vector<uint8_t> spread(n * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) SpreadRow(src + n * y, n, erode, tail, &spread[n * y]);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* mid = &spread[n * y];
    const uint8_t* up = y > 0 ? mid - n : mid;              // the edge rows stand in
    const uint8_t* down = y + 1 < height ? mid + n : mid;   // for the rows outside
    uint8_t* d = dst + n * y;
    for (size_t i = 0; i < n; ++i)
      d[i] = erode ? static_cast<uint8_t>(up[i] & mid[i] & down[i])
                   : static_cast<uint8_t>(up[i] | mid[i] | down[i]);
  }
}

}  // namespace

void Dilate3x3(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
  Morph(dst, src, width, height, false);
}

void Erode3x3(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
  Morph(dst, src, width, height, true);
}

}  // namespace ocr
