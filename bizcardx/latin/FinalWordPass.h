// The last pass over a run's words: doubtful words are cut again, the others
// judged by their scores; once the run proves to be mostly bad text no word
// is cut again. Every line is repaired once more, the words read anew are
// checked against the word list again, and its codes are counted into its
// region's text block.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// 1 when a word not cut again reads well: no punctuation at score 400, and an
// average first score (letters, digits and characters at 400) under 100, and
// under 50 unless the word's flag bit 0 is set. A word without characters is
// good.
int Latin_WordReadsWell(const LatinWordCand* word);

// blocks runs beside lines and may be shorter; image is the run's 1-bit
// image of width pixels. Leaves the shapes in their own setting and the
// re-segmentation flag at 0.
void Latin_FinalWordPass(LatinRunContext& run, LatinLineResult* lines, LatinTextBlocks* blocks, const uint8_t* image,
                         int width);
