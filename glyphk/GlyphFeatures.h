// The 392-value contour-direction feature of glyphk: an aspect-adaptive
// normalisation of the character's bounding box, contour segments summed
// into 8 direction planes of 21 x 21 cells, a 7 x 7 blur per plane and a
// quantisation to 0..250.
#pragma once

#include <cstdint>

namespace glyphk {

inline constexpr int kFeatureOk = 0;

// work: (w + 2) x (h + 2) bytes, nonzero = ink, with a one-pixel background
// border. Returns kFeatureOk, kGlyphkNoInk (raw zeroed) or kGlyphkNoMemory.
int ExtractFeatures(const uint8_t* work, int w, int h, uint8_t raw[392]);

// Helpers exposed for the tests and the model builder.
uint32_t Isqrt(uint64_t v);
uint32_t Len(uint32_t v);
int QuarterSine(int a);  // S(a), 0 <= a <= 512, in 1/1024
// The shorter side's scale: len(S(short * 512 / long)).
int ShortScale(int shortSide, int longSide);
// The x and y scales of a W x H ink box (1024 for the longer side).
void AxisScales(int W, int H, int* sx, int* sy);

}  // namespace glyphk
