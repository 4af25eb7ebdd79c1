// Row and pixel helpers shared by the image operations: bit-exact copies of
// pixel runs, row order reversal, 16-bit pixel fields and luminance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ocr {

struct Rgb {
  uint8_t r, g, b;
};

// Luminance of a colour: (77 R + 150 G + 29 B) >> 8.
constexpr uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
}

// 16-bit pixels widened by shifting each field to the top of its byte.
constexpr Rgb Rgb555(uint16_t v) {
  return Rgb{static_cast<uint8_t>(((v >> 10) & 0x1F) << 3),
             static_cast<uint8_t>(((v >> 5) & 0x1F) << 3), static_cast<uint8_t>((v & 0x1F) << 3)};
}
constexpr Rgb Rgb565(uint16_t v) {
  return Rgb{static_cast<uint8_t>(((v >> 11) & 0x1F) << 3),
             static_cast<uint8_t>(((v >> 5) & 0x3F) << 2), static_cast<uint8_t>((v & 0x1F) << 3)};
}
constexpr uint8_t Grey555(uint16_t v) {
  return static_cast<uint8_t>((77 * (((v >> 10) & 0x1F) << 3) + 1200 * ((v >> 5) & 0x1F) +
                               232 * (v & 0x1F)) >> 8);
}
constexpr uint8_t Grey565(uint16_t v) {
  return static_cast<uint8_t>(
      (616 * ((v >> 11) & 0x1F) + 600 * ((v >> 5) & 0x3F) + 232 * (v & 0x1F)) >> 8);
}

// Copies `bits` bits starting at bit `from` of `src` (most significant bit
// first) to the start of `dst`; the rest of the last destination byte is
// cleared. Reads no byte beyond the run.
inline void CopyPixelRun(const uint8_t* src, size_t from, uint8_t* dst, size_t bits) {
  if (bits == 0) return;
  const size_t bytes = (bits + 7) / 8;
  const unsigned shift = from % 8;
  const uint8_t* s = src + from / 8;
  if (shift == 0) {
    std::memcpy(dst, s, bytes);
  } else {
    const size_t lastSrc = (from + bits - 1) / 8 - from / 8;  // index of the last byte read
    for (size_t i = 0; i < bytes; ++i) {
      const unsigned hi = static_cast<unsigned>(s[i]) << shift;
      const unsigned lo = i + 1 <= lastSrc ? s[i + 1] >> (8 - shift) : 0;
      dst[i] = static_cast<uint8_t>(hi | lo);
    }
  }
  if (bits % 8 != 0) dst[bytes - 1] &= static_cast<uint8_t>(0xFF00u >> (bits % 8));
}

// Puts rows in the opposite order, in place.
inline void ReverseRows(uint8_t* rows, size_t rowBytes, int32_t height) {
  uint8_t tmp[512];
  for (int32_t a = 0, b = height - 1; a < b; ++a, --b) {
    uint8_t* ra = rows + rowBytes * a;
    uint8_t* rb = rows + rowBytes * b;
    for (size_t off = 0; off < rowBytes; off += sizeof tmp) {
      const size_t n = rowBytes - off < sizeof tmp ? rowBytes - off : sizeof tmp;
      std::memcpy(tmp, ra + off, n);
      std::memcpy(ra + off, rb + off, n);
      std::memcpy(rb + off, tmp, n);
    }
  }
}

}  // namespace ocr
