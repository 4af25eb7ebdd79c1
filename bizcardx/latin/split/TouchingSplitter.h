// The touching-character splitter: a cell of several touching glyphs with
// its cut paths turned into recognised character cells, from the right edge
// leftward. For each right boundary every left boundary is tried, the pieces
// read and judged, the survivors kept in a candidate table and one chosen
// (one decision may be taken back); closing passes add stray marks and join
// unreadable runs.
#pragma once

#include "CellLists.h"
#include "Records.h"

struct LatinRunContext;

// Splits W (its cut-path list is consumed) into new cells inserted at index
// 0 of out, so that out ends in left-to-right order. 1 after the closing
// passes; 0 when memory ran out (out then holds nothing of W's).
int Latin_SplitTouchingCell(LatinRunContext& run, LatinCell* W, LatinCellList* out);
// Ink box of each of the n + 1 pieces between consecutive cut paths in cell
// columns; an empty piece has top, right and bottom -1 and a left above
// every column. Nothing when boxes is null.
void Latin_PieceInkBoxes(LatinCell* W, LatinBox* boxes);
// 1 when piece start + 1 stands apart from the first non-empty piece of
// start + 2 .. E by more than 2 columns (an empty piece is a gap when a
// non-empty one follows); 0 when none follows.
int Latin_GapAfterPiece(int start, LatinBox* boxes, int E);
// 1 when boundary start + 1 is clean and the next non-empty piece is far
// enough right of piece start + 1 for a word-internal space.
int Latin_WideGapAfterPiece(LatinRunContext& run, LatinBox* boxes, int start, int E, LatinCell* W);
