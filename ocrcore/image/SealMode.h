// Seal mode of colour pages: the text mask comes from the red channel, red
// seal pixels from their excess of red, pictures and seals are told from text
// by the size of their regions, and the seal region is reported so that it
// can be placed as a colour picture. IsolateRedSeal cleans the cropped seal.
#pragma once

#include <cstdint>

#include "image/OcrPageImage.h"
#include "image/PackedBits.h"
#include "win/globalmem.h"
#include "win/types.h"

namespace ocr {

// Rows of a 24-bit (BGR) picture: `top` is the first row, `step` the signed
// distance between rows.
struct RgbRows {
  const uint8_t* top = nullptr;
  ptrdiff_t step = 0;
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* Row(int32_t y) const { return top + step * y; }
};

// Text mask: black where the red channel is dark (or bright, on a dark
// page). Only whole bytes are set.
PackedBits RedChannelMask(const RgbRows& rgb);
// Red mask: pixels whose red exceeds green and blue by more than a
// threshold. Only whole bytes are set.
PackedBits RedExcessMask(const RgbRows& rgb);
// A copy of `mask` grown byte-wise over about three rows above and two
// below each non-zero byte.
PackedBits GrowMaskBytes(const PackedBits& mask);
// Regions of `source` larger than the page-relative size in both directions
// are cleared from `target` (which may be `source`); their union goes to
// `found` (all 0 when none). `pageTop` and `pageHeight` place the bitmap on
// the page for the upper-third allowance; `exclude` applies CNCRec's margin
// and size rules first.
int ClearLargeComponents(const PackedBits& source, PackedBits* target, int32_t dpi,
                         int32_t pageTop, int32_t pageHeight, bool exclude, RECT* found);

// Seal-mode binarisation of the inclusive region of a 24-bit page into
// `bitonal`; the seal region found (page coordinates) goes to `seal`.
void BinarizeSealedPage(OcrPageImage& page, const RECT& region, RECT* seal);

// Repaints a 24-bit packed bitmap of a seal so that only the seal remains:
// text over it takes the seal's colour, everything else becomes white.
// False when the handle is not a 24-bit bitmap.
bool IsolateRedSeal(HGLOBAL sealDib);

}  // namespace ocr
