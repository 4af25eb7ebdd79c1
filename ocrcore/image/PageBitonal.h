// The page's packed 1-bit copy: plain and seal-mode binarisation of the page
// bitmap, whole or by region, automatic inversion of bilevel pages, region
// copies in and out of the packed page, and colour crops of the bitmap.
// Regions are inclusive page rectangles (left, top, right, bottom).
#pragma once

#include <cstdint>

#include "image/OcrPageImage.h"
#include "image/PackedBits.h"
#include "win/types.h"

namespace ocr {

// Invert settings of the page readers: -1 always, 0 automatic, else never.
inline constexpr int kInvertAlways = -1;
inline constexpr int kInvertAuto = 0;
inline constexpr int kInvertNever = 1;

// Fills `bitonal` from `dib` (8- or 24-bit pages; others are left alone).
void BinarizePage(OcrPageImage& page);
void BinarizeRegion(OcrPageImage& page, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
// As above for 8-bit pages; 24-bit pages go through the seal-mode
// binarisation, which reports the seal region in `seal` (all 0 for none).
void BinarizePageColorMode(OcrPageImage& page, RECT* seal);
void BinarizeRegionColorMode(OcrPageImage& page, RECT* seal, int32_t left, int32_t top,
                             int32_t right, int32_t bottom);

// Inverts `bitonal` of a 1-bit page as `setting` says (kInvertAuto: when
// the page is mostly black).
void AutoInvertPage(OcrPageImage& page, int setting);
// Complements every pixel of `bitonal`; the bits beyond the width stay 0.
void InvertBitonal(OcrPageImage& page);

// The rectangle of `bitonal` as a packed bitmap of its own; empty when the
// rectangle lies outside the page.
PackedBits CopyRegionBits(const RECT& rect, const OcrPageImage& page);
// Writes such a bitmap back at the rectangle; bits outside it stay.
void PasteRegionBits(const RECT& rect, OcrPageImage& page, const PackedBits& source);

// The rectangle of an 8- or 24-bit page's bitmap as a packed bitmap in plain
// memory (header and colour table copied); empty for other depths.
MallocBuffer CropDibRegion(const OcrPageImage& page, int32_t left, int32_t top, int32_t right,
                           int32_t bottom);

}  // namespace ocr
