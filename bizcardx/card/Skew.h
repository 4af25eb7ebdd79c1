// Text direction, skew search among 41 quarter-degree angles, deskew of the
// edge map and rotated grey samples for binarisation.
#pragma once

#include <cstdint>

#include "Bilevel.h"
#include "Scratch.h"

struct SkewTables {
  int32_t angle[41];  // radians x 65536
  int32_t cosine[41];
  int32_t sine[41];
  int32_t shear[41];  // 1 / tan, INT32_MAX at index 20
};
const SkewTables& Card_SkewTables();

inline bool Card_IsUprightIndex(int index) { return index >= 19 && index <= 21; }

// New int16 profiles (malloc) that ignore specks of single bits.
int16_t* Card_RowInkProfile(const uint8_t* map, int sw, const CardBox& box);
int32_t Card_ColumnInkProfile(const uint8_t* map, int sw, int sh, const CardBox& box,
                              int16_t** profile);
// Hint 0 for text running across, 1 for text running down; 0x80000005 when
// the edges are too dense for a card.
int32_t Card_TextDirectionHint(const uint8_t* map, int sw, int sh, const CardBox& box,
                               int16_t* hint);
uint32_t Card_SkewScore(const uint8_t* map, int sw, int sh, const CardBox& box, int index);
int32_t Card_EstimateSkew(const uint8_t* map, int sw, int sh, const CardBox& box, int hint,
                          int* index);
// New rotated map (malloc) and its size.
int32_t Card_RotateBilevel(const uint8_t* map, int sw, int sh, int index, uint8_t** out,
                           int* outWidth, int* outHeight);

// Bilinear sample of the grey image at (x16, y16) in 16.16, clamped.
int Card_SampleBilinear(const uint8_t* grey, int width, int height, int64_t x16, int64_t y16);

// Row y of the grey image scaled with the 16.16 step from (left, top),
// columns xa .. xb, into out (out[0] is column xa): the same bilinear
// sample with 8-bit fractions, neighbours clamped to the last row and
// column, taken as one pass down the two source rows and one across.
// 0, or 0x80000001 when memory fails.
int32_t Card_ScaledRow(CardScratch& scratch, const uint8_t* grey, int width, int height, int left, int top,
                       int64_t step, int y, int xa, int xb, uint8_t* out);

struct RotatedSampleCache;
// Grey values of the box of the deskewed frame (frameWidth x frameHeight at
// scale r) into out (box-sized); points outside the scaled image give 255.
int32_t Card_SampleRotatedGrey(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box,
                               int index, float r, RotatedSampleCache& cache, int frameWidth,
                               int frameHeight, uint8_t* out);
// Fills the value cache under the whole box at once (rows in one pass each),
// so that its windows find their scaled pixels ready; nothing for r = 1.
int32_t Card_FillRotatedCache(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, int index, float r,
                              RotatedSampleCache& cache, int frameWidth, int frameHeight);
// Card_SampleRotatedGrey where Card_FillRotatedCache already covered the box.
int32_t Card_SampleRotatedFromCache(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, int index,
                                    float r, RotatedSampleCache& cache, int frameWidth, int frameHeight,
                                    uint8_t* out);
