// Letters too wide for what they are read as, and capitals that start at
// the x-line and hang below the base line among small letters: two touching
// letters read as one ("za" of "Plaza" read 'n', "ry" read 'W'). Such a cell
// is cut at its thinnest column near the middle and each half read on its
// own; where both halves read surely as small letters they stand, for a too
// wide letter only where they make the word a listed one.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// The cut for every word of every line; image is the lines' packed 1-bit
// image (the characters' boxes are in its coordinates).
void Latin_SplitWideLetters(LatinRunContext& run, LatinLineResult* lines, const uint8_t* image, int width,
                            int height);
