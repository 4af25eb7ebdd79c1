// Reduction of a card's grey image to the working scale (long side near 400).
#pragma once

#include <cstdint>

// 0, or 0x80000001 when memory fails. A null image or a side of 50 or less
// does nothing (null output, zero sizes, result 0).
int32_t Layout_ReduceImage(const uint8_t* grey, int16_t width, int16_t height, uint8_t** out,
                           int16_t* outWidth, int16_t* outHeight);
// The integer reduction factor the image would get.
int Layout_ReductionFactor(int width, int height);
