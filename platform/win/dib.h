// Device-independent bitmap layouts: file header, info header, palette entry.
// Byte-exact with the Windows structures (little-endian, no padding).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
  DWORD biSize;  // 40
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFO) == 44);

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr WORD kBitmapFileType = 0x4D42;  // "BM"

namespace win {

// Bytes of one DIB row: bits rounded up to a multiple of 32.
// Returns 0 when the row would not fit the 32-bit sizes a DIB header holds.
constexpr uint32_t DibRowBytes(int64_t width, int bitCount) {
  if (width <= 0 || bitCount <= 0) return 0;
  const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount);
  const uint64_t bytes = ((bits + 31) / 32) * 4;
  return bytes > 0x7FFFFFFFu ? 0 : static_cast<uint32_t>(bytes);
}

// Palette entries a DIB carries after its info header: biClrUsed, or 2^bits
// for depths up to 8, or none.
constexpr uint32_t DibPaletteEntries(const BITMAPINFOHEADER& h) {
  if (h.biClrUsed != 0) return h.biClrUsed;
  if (h.biBitCount <= 8) return 1u << h.biBitCount;
  return 0;
}

// Bytes of the pixel array of a packed DIB, or 0 when the size overflows.
constexpr uint64_t DibImageBytes(int64_t width, int64_t height, int bitCount) {
  const uint64_t row = DibRowBytes(width, bitCount);
  if (row == 0 || height == 0) return 0;
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  const uint64_t total = row * rows;
  return total > 0x7FFFFFFFu ? 0 : total;
}

}  // namespace win
