// A recognised cell turned into result characters, fed into the word's line
// metrics and measured along its right edge; and the trimming of stray edge
// columns of a packed glyph before classification.
#pragma once

#include <cstdint>

#include "latin/Records.h"

// Writes one LatinChar (two or three for a ligature class) and returns how many.
int LatinCell_ToChars(LatinCell* cell, LatinChar* out);
// May start or correct the line metrics of the pass state.
void Latin_CellLineMetrics(const LatinCell* cell);
int LatinCell_RightEdgeStraight(LatinCell* cell);
// Finds firstInkRow and lastInkRow; returns the ink height.
int LatinCell_FindInkRows(LatinCell* cell);
// Clears stray edge columns of a tall narrow packed glyph in place.
void Latin_TrimEdgeColumns(uint8_t* image, int width, int height);
