// Tests on a glyph's pixels in the run's field image (1-bit packed rows,
// first pixel in the high bit; Latin_PassState.currentImage and
// currentWidth). Each answers 0 when memory is short or no image is set.
#pragma once

#include "Records.h"

struct LatinRunContext;

// 1 when the glyph is under 3 columns wide or has a stem in its second column.
int Latin_HasLeftStem(LatinRunContext& run, const LatinChar* ch);
// 1 when the glyph's top touches ink in the column right of it.
int Latin_TopJoinsRight(LatinRunContext& run, const LatinChar* ch);
// 1 when the top of the box touches ink in the column left of it; the box's
// left column is at least 1 and its right column inside the image.
int Latin_TopJoinsLeft(LatinRunContext& run, int left, int top, int right, int bottom);
// 1 when the glyph looks like an 'r': a top wider than its foot and reaching
// further right, or joined to its right neighbour at the top.
int Latin_IsRShape(LatinRunContext& run, const LatinChar* ch);
// 1 when ink of column x touches ink of column x + 1 (in one row or
// diagonally) between rows top and bottom.
int Latin_InkJoinsAcross(LatinRunContext& run, int x, int top, int bottom);
