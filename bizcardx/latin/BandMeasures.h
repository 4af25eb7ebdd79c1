// Row measurements of a band window: ink profiles, ink density and the ink
// box of a rectangle.
#pragma once

#include <cstdint>

#include "BandRecords.h"
#include "Records.h"

// Row measurements of the box between the two corners (absolute, inclusive),
// one value per row. The thick profile counts the pixels that are ink in the
// row and in both rows next to it (the first and last rows count plainly).
void Latin_ThickInkProfile(const LatinBandWindow* window, LatinPoint topLeft, LatinPoint bottomRight, int16_t* out);
// Ink pixels of each row divided by the bytes of the row span holding ink
// (0 for none). Returns 1.
int Latin_RowInkDensity(const LatinBandWindow* window, LatinPoint topLeft, LatinPoint bottomRight, int16_t* out);
// The ink box (top, bottom, left, right) of the rectangle given as packed
// pairs (rows, columns); the rectangle itself when it touches fewer than 3
// bytes of columns; its top-left pixel when it holds no ink.
void Latin_InkBox(const uint8_t* image, int width, uint32_t rows, uint32_t columns, int16_t* out);
