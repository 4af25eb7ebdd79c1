// Boxes and 1-bit images of the card engine: rows of (width + 7) / 8 bytes,
// most significant bit leftmost, bit set = ink (or edge).
#pragma once

#include <cstdint>

struct CardBox {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

inline int BilevelStride(int width) { return (width + 7) / 8; }

inline bool BitAt(const uint8_t* img, int stride, int x, int y) {
  return (img[y * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}
inline void SetBit(uint8_t* img, int stride, int x, int y) {
  img[y * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}
inline void ClearBit(uint8_t* img, int stride, int x, int y) {
  img[y * stride + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
}

// Bits of a byte from column bit a to bit b (0 = leftmost), both inclusive.
inline uint8_t BitSpanMask(int a, int b) {
  return static_cast<uint8_t>((0xFF >> a) & (0xFF << (7 - b)));
}

// Population count of each byte value.
struct PopCountTable {
  uint8_t v[256];
  constexpr PopCountTable() : v{} {
    for (int i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>((i & 1) + v[i >> 1]);
  }
};
inline constexpr PopCountTable kPopCount;
inline int PopCount8(uint8_t v) { return kPopCount.v[v]; }

// Ink pixels of row y between columns x0 and x1 (inclusive), byte-wise with
// the partial bytes at both ends masked.
inline int RowInk(const uint8_t* img, int stride, int y, int x0, int x1) {
  if (x1 < x0) return 0;
  const uint8_t* row = img + y * stride;
  const int b0 = x0 >> 3;
  const int b1 = x1 >> 3;
  if (b0 == b1) return PopCount8(row[b0] & BitSpanMask(x0 & 7, x1 & 7));
  int n = PopCount8(row[b0] & BitSpanMask(x0 & 7, 7)) + PopCount8(row[b1] & BitSpanMask(0, x1 & 7));
  for (int b = b0 + 1; b < b1; ++b) n += PopCount8(row[b]);
  return n;
}

// Clears row y between columns x0 and x1 (inclusive).
inline void ClearRowSpan(uint8_t* img, int stride, int y, int x0, int x1) {
  if (x1 < x0) return;
  uint8_t* row = img + y * stride;
  const int b0 = x0 >> 3;
  const int b1 = x1 >> 3;
  if (b0 == b1) {
    row[b0] &= static_cast<uint8_t>(~BitSpanMask(x0 & 7, x1 & 7));
    return;
  }
  row[b0] &= static_cast<uint8_t>(~BitSpanMask(x0 & 7, 7));
  row[b1] &= static_cast<uint8_t>(~BitSpanMask(0, x1 & 7));
  for (int b = b0 + 1; b < b1; ++b) row[b] = 0;
}
