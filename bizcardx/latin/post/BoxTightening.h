// Regrouping with the columns of slanted glyphs narrowed to the ink of their
// body rows, so that leaning ascenders and descenders do not close word
// gaps; the characters get their boxes back afterwards.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// image: the run's 1-bit field image, rows of (width + 7) / 8 bytes, in whose
// coordinates the boxes lie (columns are clipped to width; rows to the
// run's height when image is the run's current image). Only the division
// into words and the blanks before the words change.
void Latin_TightenCharBoxes(LatinRunContext& run, LatinLineResult* regions, const uint8_t* image, int width);

// A deep copy of the regions with all their lines, words and characters.
LatinLineResults Latin_CopyRegions(const LatinLineResult* regions);

// Narrows the columns of slanted characters of lines where over a third are
// slanted, and of 'f', to the ink of their body rows.
void Latin_TightenSlantedColumns(LatinRunContext& run, const uint8_t* image, int width, LatinLineResult* regions);

// Gives the characters of regions the boxes of their counterparts in copy
// (paired in reading order within each line), widens the word boxes to cover
// them and votes the words' attributes again.
void Latin_CopyBackCharBoxes(const LatinLineResult* copy, LatinLineResult* regions);
