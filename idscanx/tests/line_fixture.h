// Small 1-bit images drawn by the line engine's tests, and a workspace
// prepared from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "line_driver.h"
#include "line_engine.h"

namespace idscanx::fixture {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> px;  // 1 = ink

  Bitmap(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h), 0) {}
  void Fill(int left, int top, int right, int bottom, uint8_t v = 1) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (x >= 0 && y >= 0 && x < width && y < height) px[size_t(y * width + x)] = v;
  }
  // A hollow box `thick` pixels thick: a square character of the tests.
  void Box(int left, int top, int right, int bottom, int thick = 3) {
    Fill(left, top, right, top + thick - 1);
    Fill(left, bottom - thick + 1, right, bottom);
    Fill(left, top, left + thick - 1, bottom);
    Fill(right - thick + 1, top, right, bottom);
  }
  bool At(int x, int y) const { return px[size_t(y * width + x)] != 0; }
  int Stride() const { return (width + 7) / 8; }
  std::vector<uint8_t> Packed() const {
    std::vector<uint8_t> bits(size_t(Stride()) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y)) bits[size_t(y * Stride() + x / 8)] |= uint8_t(0x80 >> (x % 8));
    return bits;
  }
};

inline std::unique_ptr<SegmentWorkspace> NewWorkspace() { return std::make_unique<SegmentWorkspace>(); }

}  // namespace idscanx::fixture
