// Turning a line into the upright frame of the card, and finding the text
// rows of a line bitmap.
#pragma once

#include <cstdint>

#include "LinePieces.h"
#include "RecognitionSeam.h"

inline constexpr int kTextRowRoom = 64;

struct TextRowBox {
  int16_t left, top, right, bottom;
};

// Rewrites the line for r quarter turns clockwise of a W x H page; returns
// the new vertical flag.
int Card_ReorientLine(LineImage* line, int r, int pageWidth, int pageHeight);
void Card_ReorientLinePieces(LinePiece* pieces, int count, int r, int newVertical, int length,
                             int thickness);
void Card_TurnBitmapHalf(uint8_t* bitmap, int width, int rows, int stride);
// At most room boxes; 0 or 0x80000001.
int32_t Card_SplitTextRows(TextRowBox* boxes, int* count, int room, const uint8_t* bitmap,
                           int width, int rows);
