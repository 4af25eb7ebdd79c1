// A doubtful word cut again: its rectangle taken out of the line image once
// more (raised when its tops may have been cut off), its components, the cut
// cell over the characters to re-cut and the segmentation search.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// Raise of the word's top row for the current line metrics (0: none); the
// result never reaches above row 0.
int Latin_WordTopRaise(LatinRunContext& run, const LatinWordCand* word);

// 1 when a word image of width x height holding marks set-aside marks has
// too many of them for its proportions and cuts cuts: it is not searched.
int Latin_TooManyMarksForShape(int width, int height, int marks, int cuts);

// Writes the characters the search chose into charBuffer (room for 128) and
// returns their number; 0 when nothing was found or memory ran out. The
// word's top row is the same on return as on entry.
int Latin_ResegmentWordImage(LatinRunContext& run, LatinWordCand* word, LatinChar* charBuffer, const uint8_t* lineImage,
                             int lineWidth);
