// The packed image of one text line: its words, the parts of strokes that
// cross the word boxes, and bars below word gaps; and the gap profiles between
// two neighbouring text lines.
#pragma once

#include <cstdint>
#include <vector>

#include "Records.h"

// lowerProfile[x] = 1 + the lowest bottom of the upper line's characters over
// column x (0 where none); upperProfile[x] = bottomLimit - 1, lowered to
// top - 1 of each word of the lower line over its columns. Both hold width
// entries; either line may be null.
void Latin_LineGapProfiles(const LatinWordSlot* upperLine, int16_t* lowerProfile, int16_t* upperProfile,
                           const LatinWordSlot* lowerLine, int bottomLimit, int width);

// Builds the line's image (cleared, out box's size) into *outImage and its
// box into *outRows / *outColumns (packed pairs). The profiles are passed
// through and not read. lineRows, lineColumns and rowLimits (top limit,
// bottom limit) are packed pairs. 1, or 0 when the arguments are empty.
int Latin_ExtractLineImage(const uint8_t* image, int width, int height, const LatinWordCand* firstWord,
                           std::vector<uint8_t>* outImage, uint32_t* outRows, uint32_t* outColumns,
                           const int16_t* lowerProfile, const int16_t* upperProfile, uint32_t lineRows,
                           uint32_t lineColumns, uint32_t rowLimits);
