// Letters too wide for what they are read as: two touching letters read as
// one ("za" of "Plaza" read 'n', "al" read 'i'). Such a cell is cut at its
// thinnest column near the middle and each half read on its own; the halves
// stand where they read surely and make the word a listed one.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// The cut for every word of every line; image is the lines' packed 1-bit
// image (the characters' boxes are in its coordinates).
void Latin_SplitWideLetters(LatinRunContext& run, LatinLineResult* lines, const uint8_t* image, int width,
                            int height);
