// A second reading of a line set in bold strokes that read poorly, from its
// image with the strokes thinned: letters whose serifs or feet touch at the
// base line part. The reading with more listed words, then fewer poor
// letters, stays.
#pragma once

#include <cstdint>
#include <vector>

#include "Records.h"

// The packed 1-bit image with every row's runs of four pixels or more one
// pixel shorter at either end.
std::vector<uint8_t> Latin_ThinBoldRuns(const uint8_t* image, int width, int height);

// The median length of the image's horizontal ink runs (8 for 8 or more,
// 0 without ink): the stroke width.
int Latin_MedianRunLength(const uint8_t* image, int width, int height);

// How a reading reads: listed and unlisted words of letters, words where
// marks stand among letters (addresses and words with figures aside),
// characters read poorly, the characters' scores and the median height of
// its small letters of x-height (0 without).
struct LatinReadingQuality {
  int listed = 0, unlisted = 0, broken = 0, poor = 0, chars = 0, xHeight = 0;
  long sum = 0;
  // No word of letters the list lacks and no character read poorly.
  bool Clean() const { return unlisted == 0 && broken == 0 && poor == 0; }
};
LatinReadingQuality Latin_MeasureReading(const LatinLineResult* result);
// a reads better than b: more listed words against unlisted and broken
// ones, then fewer poor characters, then nearer its classes on average.
bool Latin_ReadsBetter(const LatinReadingQuality& a, const LatinReadingQuality& b);
