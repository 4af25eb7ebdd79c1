// PackedBits: a packed 1-bit bitmap of its own (rows top-down, (width + 7) / 8
// bytes each, most significant bit leftmost, 1 = black), as region copies
// and masks are held; and the plain-memory buffer that cropped bitmaps use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ocr {

struct PackedBits {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bits;

  PackedBits() = default;
  PackedBits(int32_t w, int32_t h)
      : width(w), height(h), bits(static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h)) {}
  int32_t RowBytes() const { return (width + 7) / 8; }
  uint8_t* Row(int32_t y) { return bits.data() + static_cast<size_t>(RowBytes()) * y; }
  const uint8_t* Row(int32_t y) const {
    return bits.data() + static_cast<size_t>(RowBytes()) * y;
  }
  bool Get(int32_t x, int32_t y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  void Set(int32_t x, int32_t y) { Row(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Memory from malloc, released with free (records handed to C callers).
struct MallocBuffer {
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> data;
  size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

// Clears the bits beyond `width` in the last byte of every row.
inline void ClearRowTails(uint8_t* bits, int32_t width, int32_t height) {
  if (width % 8 == 0) return;
  const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
  const auto keep = static_cast<uint8_t>(0xFF00u >> (width % 8));
  for (int32_t y = 0; y < height; ++y) bits[rowBytes * y + rowBytes - 1] &= keep;
}

}  // namespace ocr
