// The header check every wrap and create runs: where the parts of a packed
// bitmap lie in its memory and the header they make once normalised.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/dib.h"

namespace ocr {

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

}  // namespace ocr
