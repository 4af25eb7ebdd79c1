// A recognised cell turned into result characters, fed into the word's line
// metrics and measured along its right edge; and the trimming of stray edge
// columns of a packed glyph before classification.
#pragma once

#include <cstdint>

#include "CellLists.h"
#include "Records.h"

struct LatinRunContext;

// The ligature decision before a cell becomes result characters: a ligature
// class keeps the cell only against the letters it stands for, and never
// where digits stand around it. In a digit context (digits on both sides or
// on one side at the word's edge, or a line mostly of digits) its first digit
// candidate wins; otherwise the nearest candidate that is no ligature and not
// one of its letters wins when it lies within a small margin. The winner
// moves to the front of the candidates; nothing else changes.
void LatinCell_ResolveLigature(LatinCell* cell, bool digitContext);
// The same over the words of a block, each cell judged by its neighbours.
void Latin_ResolveLigatures(const LatinWords& words);
// Writes one LatinChar (two or three for a ligature class) and returns how many.
int LatinCell_ToChars(LatinCell* cell, LatinChar* out);
// May start or correct the line metrics of the pass state.
void Latin_CellLineMetrics(LatinRunContext& run, const LatinCell* cell);
int LatinCell_RightEdgeStraight(LatinCell* cell);
// Finds firstInkRow and lastInkRow; returns the ink height.
int LatinCell_FindInkRows(LatinCell* cell);
// Clears stray edge columns of a tall narrow packed glyph in place.
void Latin_TrimEdgeColumns(uint8_t* image, int width, int height);
