/*
 * Shrinks a grey image by a whole factor, smoothing inner pixels with a 3 by 3 weighting and
 * sampling the border directly. Layout_ReductionFactor picks the factor, and below 2 the image is
 * copied unchanged. The output is allocated with malloc and belongs to the caller.
 */
#include "ReduceImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bizcardx/Card50.h"

namespace {

constexpr double kOffsets[10] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.6, 0.7, 0.8, 0.9, 0.9};

double Offset(int k) { return kOffsets[std::min(k, 9)]; }

}  // namespace

// For 3000 by 2000 the long side gives 7.5 + 0.8, so 8, and the short side 6.67 + 0.7, so 7; the
// smaller factor, 7, wins.
int Layout_ReductionFactor(int width, int height) {
  const int l = width >= height ? width : height;
  const int s = width >= height ? height : width;
  const int f1 = static_cast<int>(l / 400.0 + Offset(l / 400));
  const int f2 = static_cast<int>(s / 300.0 + Offset(s / 300));
  return std::min(f1, f2);
}

int32_t Layout_ReduceImage(const uint8_t* grey, int16_t width, int16_t height, uint8_t** out,
                           int16_t* outWidth, int16_t* outHeight) {
  *out = nullptr;
  *outWidth = 0;
  *outHeight = 0;
  if (grey == nullptr || width <= 50 || height <= 50) return 0;
  const int f = Layout_ReductionFactor(width, height);
  if (f < 2) {
    auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height));
    if (copy == nullptr) return kCardNoMemory;
    std::memcpy(copy, grey, static_cast<size_t>(width) * height);
    *out = copy;
    *outWidth = width;
    *outHeight = height;
    return 0;
  }
  const int w = width / f;
  const int h = height / f;
  auto* dst = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * h));
  if (dst == nullptr) return kCardNoMemory;
  // Keeps x * f + 1 within the row, and ye does the same for the row below; the smoothing reads
  // one pixel past the centre.
  const int xe = std::min((width - 2) / f, w - 1);
  const int ye = std::min((height - 2) / f, h - 1);
  for (int y = 0; y < h; ++y) {
    const int sy = y * f;
    uint8_t* row = dst + static_cast<size_t>(y) * w;
    const bool innerRow = y >= 1 && y <= ye;
    const uint8_t* r0 = grey + static_cast<size_t>(sy) * width;
    for (int x = 0; x < w; ++x) {
      const int sx = x * f;
      if (innerRow && x >= 1 && x <= xe) {
        const uint8_t* a = r0 - width + sx;
        const uint8_t* b = r0 + sx;
        const uint8_t* c = r0 + width + sx;
        // The weights add up to 16, so the shift by 4 keeps the result within 0..255.
        const int sum = a[-1] + (a[0] << 1) + a[1] + (b[-1] << 1) + (b[0] << 2) + (b[1] << 1) +
                        c[-1] + (c[0] << 1) + c[1];
        row[x] = static_cast<uint8_t>(sum >> 4);
      } else {
        row[x] = r0[sx];
      }
    }
  }
  *out = dst;
  *outWidth = static_cast<int16_t>(w);
  *outHeight = static_cast<int16_t>(h);
  return 0;
}
