// Pixel-type conversions: any uncompressed type to 24-bit BGR or to 8-bit grey.
#include <array>
#include <cstring>

#include "image/DibImage.h"
#include "image/DibRows.h"

namespace ocr {
namespace {

// Table index of pixel x in a row of 1, 4 or 8 bits.
inline unsigned IndexAt(const uint8_t* row, int bits, int32_t x) {
  switch (bits) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted down by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      // Even pixels sit in the high half of the byte, odd ones in the low half.
      return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
      return row[x];
  }
}

// Put together from single bytes, low byte first, so neither alignment nor the host's byte order
// matters.
inline uint16_t Pixel16(const uint8_t* row, int32_t x) {
  return static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
}

// No colour table is passed on, so this suits types that bring their own or need none, such as the
// two used below. Size, resolution and key colour come from the source; null when creation fails.
DibPtr NewLike(const DibImage& src, int32_t type, int32_t kind) {
  DibPtr out = DibCreate(type, src.Width(), src.Height(), nullptr, 0, src.Header().biXPelsPerMeter,
                         src.Header().biYPelsPerMeter, kind);
  if (out) out->keyColor = src.keyColor;
  return out;
}

}  // namespace

DibPtr DibToRgb24(const DibImage& src, int32_t kind) {
  // Run-length rows have no fixed place in memory, so they cannot be read pixel by pixel.
  if (!src.valid || src.Compressed()) return nullptr;
  DibPtr out = NewLike(src, kDibRgb24, kind);
  if (!out) return nullptr;
  const int32_t w = src.Width();
  const int bits = src.BitCount();
  const RGBQUAD* table = src.Table();
  for (int32_t y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = out->Row(y);
    switch (src.type) {
      case kDibRgb24:
        std::memcpy(d, s, static_cast<size_t>(w) * 3);
        break;
      case kDibRgb32:
        // The fourth source byte is dropped.
        for (int32_t x = 0; x < w; ++x, s += 4, d += 3) {
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
        }
        break;
      case kDib555:
      case kDib565:
        for (int32_t x = 0; x < w; ++x, d += 3) {
          const uint16_t v = Pixel16(s, x);
          const Rgb c = src.type == kDib565 ? Rgb565(v) : Rgb555(v);
          d[0] = c.b;
          d[1] = c.g;
          d[2] = c.r;
        }
        break;
      default: {
        const uint32_t entries = src.TableEntries();
        for (int32_t x = 0; x < w; ++x, d += 3) {
          const unsigned i = IndexAt(s, bits, x);
          // Tables may be shorter than the depth allows: in a 4-bit image with 10 entries, index
          // 12 becomes black instead of reading past the table.
          const RGBQUAD q = i < entries ? table[i] : RGBQUAD{0, 0, 0, 0};
          d[0] = q.rgbBlue;
          d[1] = q.rgbGreen;
          d[2] = q.rgbRed;
        }
      }
    }
  }
  return out;
}

DibPtr DibToGrey8(const DibImage& src, int32_t kind) {
  if (!src.valid || src.Compressed()) return nullptr;
  DibPtr out = NewLike(src, kDib8Grey, kind);
  if (!out) return nullptr;
  const int32_t w = src.Width();
  const int bits = src.BitCount();
  // Table images map each index through one lookup.
  std::array<uint8_t, 256> lut{};
  // Indices without a table entry keep the 0 that the lookup starts with, so they come out black.
  if (bits <= 8) {
    const RGBQUAD* t = src.Table();
    const uint32_t n = src.TableEntries();
    for (uint32_t i = 0; i < n && i < 256; ++i)
      lut[i] = src.type == kDib4Grey ? static_cast<uint8_t>(17 * i)
                                     : Luminance(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue);
    if (src.type == kDibMono) {
      // The brighter of the two colours becomes white, the other black.
      const bool oneBrighter = n > 1 && lut[1] > lut[0];
      // Stretches two close colours to full contrast: brightness 10 and 40 become 0 and 255. When
      // both are equally bright, index 0 becomes white and index 1 black.
      lut[0] = oneBrighter ? 0 : 255;
      lut[1] = oneBrighter ? 255 : 0;
    }
  }
  for (int32_t y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = out->Row(y);
    switch (src.type) {
      case kDib8Grey:
        // In the grey ramp the index is the grey level, so the rows need no lookup.
        std::memcpy(d, s, static_cast<size_t>(w));
        break;
      case kDibRgb24:
      case kDibRgb32: {
        const int step = bits / 8;
        // Pixels are stored blue first, so the arguments run backwards.
        for (int32_t x = 0; x < w; ++x, s += step) d[x] = Luminance(s[2], s[1], s[0]);
        break;
      }
      case kDib555:
        for (int32_t x = 0; x < w; ++x) d[x] = Grey555(Pixel16(s, x));
        break;
      case kDib565:
        for (int32_t x = 0; x < w; ++x) d[x] = Grey565(Pixel16(s, x));
        break;
      default:
        for (int32_t x = 0; x < w; ++x) d[x] = lut[IndexAt(s, bits, x)];
    }
  }
  return out;
}

}  // namespace ocr
