// The card images handed to the card engines, made from a page image: rows
// top first, without padding.
#pragma once

#include <cstdint>
#include <vector>

#include "image/OcrPageImage.h"

namespace ocr {

// 8-bit grey, width * height bytes: 1-bit pages black 0 and white 255,
// 8-bit pages their bytes, 24-bit pages the mean of blue, green and red.
// Empty for any other depth.
std::vector<uint8_t> GreyImageOf(const OcrPageImage& page);
// 24-bit blue-green-red, width * 3 bytes a row, from a 24-bit page; empty
// for any other depth.
std::vector<uint8_t> ColorImageOf(const OcrPageImage& page);

}  // namespace ocr
