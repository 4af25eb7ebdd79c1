// The header check every wrap and create runs: where the parts of a packed
// bitmap lie in its memory, the header they make once normalised, and the
// pixel type it names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/dib.h"

namespace ocr {

// Pixel types.
enum DibType : int32_t {
  kDibUnknown = 0,
  kDibMono = 1,        // 1 bit, two table entries
  kDib4Colour = 2,     // 4 bits, any 16 colours
  kDib4Grey = 3,       // 4 bits, the 16-grey table
  kDib4Rle = 4,        // 4 bits, run-length compressed
  kDib8Colour = 5,     // 8 bits, any 256 colours
  kDib8Grey = 6,       // 8 bits, the grey ramp
  kDib8Rle = 7,        // 8 bits, run-length compressed
  kDib555 = 8,         // 16 bits, 5-5-5
  kDib565 = 9,         // 16 bits, bit fields 5-6-5
  kDibRgb24 = 10,      // 24 bits, BGR
  kDibRgb32 = 11,      // 32 bits, BGRX
};

struct DibLayout {
  BITMAPINFOHEADER header{};  // normalised: size 40, positive width and height
  uint32_t tableEntries = 0;  // colour-table entries kept (or 3 masks)
  uint32_t headerBytes = 0;   // 40 + 4 * entries, or 52 for bit fields
  size_t sourceTable = 0;     // offset of the table (or masks) in the source
  size_t sourceBits = 0;      // offset of the pixels in the source
  uint32_t bitsBytes = 0;     // pixel bytes (rows or the compressed size)
  uint32_t rowBytes = 0;
  bool topDown = false;       // the source rows run from the top
  bool compressed = false;
};

// Checks the packed bitmap of `available` bytes at `packed`; false when the
// header is refused or the parts do not fit into the bytes given.
bool CheckDibHeader(const uint8_t* packed, size_t available, DibLayout* layout);

// Fills in the fields that follow from a header's size and depth: colour
// count, image size, a missing resolution. False for a refused header.
bool NormaliseDibHeader(BITMAPINFOHEADER& header);

// Bytes the header and colour table of a normalised header take.
uint32_t DibHeaderBytes(const BITMAPINFOHEADER& header);

// Standard colour tables: black then white, 16 greys, 256 greys.
const RGBQUAD* MonoTable();
const RGBQUAD* Grey16Table();
const RGBQUAD* Grey256Table();

// Pixel type of a checked header and its colour table (0 when none fits).
int32_t DibTypeOf(const BITMAPINFOHEADER& header, const RGBQUAD* table);

}  // namespace ocr
