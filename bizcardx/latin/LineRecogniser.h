// The Latin line recogniser's entry: one field image in, the text line of
// each region found, cut into word blocks, each block recognised and its
// unresolved glyphs re-read, then the word passes; out a LatinLineResult
// chain.
#pragma once

#include <cstdint>

#include "Records.h"
#include "TextLines.h"

struct LatinRunContext;

// Null for a null image, a side below 1, no region, nothing segmented or no
// character recognised; memory running out throws std::bad_alloc.
LatinLineResults Latin_RecogniseLine(LatinRunContext& run, const uint8_t* image, int16_t width, int16_t height,
                                     const LatinRegionNode* regions);
LatinLineResults Latin_RecogniseRegions(LatinRunContext& run, const uint8_t* image, int16_t width, int16_t height,
                                        const LatinRegionNode* regions);
// The line passes over every line of every region; the character total.
int Latin_RecogniseAllLines(LatinRunContext& run, LatinLineResult* lines, const uint8_t* image, int width, int height,
                            const LatinRegionNode* regions);
// regionRows and regionColumns: packed pairs (low half first) of the node.
int Latin_RecogniseTextLine(LatinRunContext& run, const uint8_t* image, int width, int height, LatinWordSlot* line,
                            const LatinWordSlot* previousLine, uint32_t regionRows, uint32_t regionColumns);
// scratch: room for 128 records.
void Latin_WordPostPass(LatinRunContext& run, LatinWordSlot* line, LatinWordCand* word, LatinChar* scratch);
