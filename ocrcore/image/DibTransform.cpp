// Quarter turns and flips. 1-bit rows are rebuilt bit by bit (padding bits
// set), 4-bit rows nibble by nibble, deeper rows pixel by pixel; a 1-bit
// mirror reverses whole bytes through a table.
#include <array>
#include <cstring>
#include <vector>

#include "image/DibImage.h"
#include "image/DibRows.h"

namespace ocr {
namespace {

constexpr std::array<uint8_t, 256> MakeBitReverse() {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (v & (1 << b)) r |= 0x80 >> b;
    t[v] = static_cast<uint8_t>(r);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kBitReverse = MakeBitReverse();

inline unsigned GetNibble(const uint8_t* row, int32_t x) {
  return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}
inline void SetNibble(uint8_t* row, int32_t x, unsigned v) {
  uint8_t& b = row[x >> 1];
  b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
}

DibPtr NewOfSameType(const DibImage& src, int32_t width, int32_t height) {
  BITMAPINFOHEADER h = src.Header();
  int32_t xppm = h.biXPelsPerMeter, yppm = h.biYPelsPerMeter;
  if (width != src.Width()) std::swap(xppm, yppm);
  DibPtr out = DibCreate(src.type, width, height, src.Table(), src.TableEntries(), xppm, yppm);
  if (out) out->keyColor = src.keyColor;
  return out;
}

// Sets the bits beyond the last pixel of each row of a 1-bit image.
void SetMonoPadding(DibImage& img) {
  const int32_t w = img.Width();
  const uint32_t used = static_cast<uint32_t>((w + 7) / 8);
  for (int32_t y = 0; y < img.Height(); ++y) {
    uint8_t* row = img.Row(y);
    if (w % 8 != 0) row[used - 1] |= static_cast<uint8_t>(0xFF >> (w % 8));
    std::memset(row + used, 0xFF, img.rowBytes - used);
  }
}

// Copies pixel (sx, sy) of `src` to (dx, dy) of `dst`, same type.
inline void MovePixel(const DibImage& src, int32_t sx, int32_t sy, DibImage& dst, int32_t dx,
                      int32_t dy) {
  const int bits = src.BitCount();
  const uint8_t* s = src.Row(sy);
  uint8_t* d = dst.Row(dy);
  if (bits == 1) {
    if ((s[sx >> 3] >> (7 - (sx & 7))) & 1) d[dx >> 3] |= static_cast<uint8_t>(0x80 >> (dx & 7));
  } else if (bits == 4) {
    SetNibble(d, dx, GetNibble(s, sx));
  } else {
    const int n = bits / 8;
    std::memcpy(d + static_cast<size_t>(dx) * n, s + static_cast<size_t>(sx) * n, n);
  }
}

}  // namespace

DibPtr DibRotate90(const DibImage& src, int clockwise) {
  if (!src.valid || src.Compressed()) return nullptr;
  const int32_t w = src.Width(), h = src.Height();
  DibPtr out = NewOfSameType(src, h, w);
  if (!out) return nullptr;
  // Output pixel (x, y) of the new picture (h wide, w high).
  for (int32_t y = 0; y < w; ++y)
    for (int32_t x = 0; x < h; ++x) {
      if (clockwise)
        MovePixel(src, y, h - 1 - x, *out, x, y);
      else
        MovePixel(src, w - 1 - y, x, *out, x, y);
    }
  if (src.BitCount() == 1) SetMonoPadding(*out);
  return out;
}

DibPtr DibFlip(const DibImage& src, int mode) {
  if (!src.valid || src.Compressed() || mode < 0 || mode > 2) return nullptr;
  const int32_t w = src.Width(), h = src.Height();
  DibPtr out = NewOfSameType(src, w, h);
  if (!out) return nullptr;
  const bool mirror = mode == 0 || mode == 2;
  const bool upsideDown = mode == 1 || mode == 2;
  const int bits = src.BitCount();
  const size_t used = (static_cast<size_t>(w) * bits + 7) / 8;
  std::vector<uint8_t> tmp(bits == 1 ? used : 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src.Row(upsideDown ? h - 1 - y : y);
    uint8_t* d = out->Row(y);
    if (!mirror) {
      std::memcpy(d, s, src.rowBytes);
    } else if (bits == 1) {
      for (size_t i = 0; i < used; ++i) tmp[i] = kBitReverse[s[used - 1 - i]];
      CopyPixelRun(tmp.data(), used * 8 - static_cast<size_t>(w), d, static_cast<size_t>(w));
    } else if (bits == 4) {
      for (int32_t x = 0; x < w; ++x) SetNibble(d, x, GetNibble(s, w - 1 - x));
    } else {
      const int n = bits / 8;
      for (int32_t x = 0; x < w; ++x)
        std::memcpy(d + static_cast<size_t>(x) * n, s + static_cast<size_t>(w - 1 - x) * n, n);
    }
  }
  if (bits == 1) SetMonoPadding(*out);
  return out;
}

}  // namespace ocr
