// Labelling of connected ink in an 8-bit image whose ink is 255 and whose
// outer rows and columns are paper: a label grows from its seed by forward
// and backward passes over the inner area until a pass adds nothing.
#pragma once

#include <cstdint>

#include "recog/WorkContext.h"

namespace sylla32 {

struct LabelImage {
  uint8_t* pixels;
  int stride;  // bytes a row
  int width;   // columns scanned: 1 .. width - 2
  int height;  // rows scanned: 1 .. height - 2
};

// The first 255 pixel scanning columns from 1 and rows from 1 within a column.
bool FindComponentSeed(const LabelImage& image, int* seedX, int* seedY);
// Grows label from the seed. The forward pass reaches a pixel from its upper
// and left neighbours (with eightConnected also upper-left and lower-left),
// the backward pass from its right, lower, upper-right and lower-right ones.
// pieceHeight goes into the record as it stands.
ComponentRecord GrowComponentLabel(const LabelImage& image, int label, int seedX, int seedY, bool eightConnected,
                                   int pieceHeight);

}  // namespace sylla32
