// 3 x 3 dilation and erosion of packed 1-bit bitmaps (rows top-down,
// (width + 7) / 8 bytes). Pixels outside the bitmap count as neither ink nor
// paper: a dilation does not grow from them and an erosion does not eat from
// them. The bits beyond the width stay 0.
#pragma once

#include <cstdint>

namespace ocr {

void Dilate3x3(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);
void Erode3x3(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height);

}  // namespace ocr
