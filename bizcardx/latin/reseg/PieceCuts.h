// Cut paths through one piece of a word being cut again: the piece's
// outline as a polygon marks the corners, tops, bottoms and long runs the
// cut search starts from, and the search's paths are cleaned of copies and
// of cuts inside one stroke.
#pragma once

#include <cstdint>

#include "Records.h"
#include "reseg/ContourPolygon.h"

struct LatinRunContext;

// Per piece column: the rows its vertical polygon edges cover and their
// summed row steps (negative: upward).
struct LatinColumnSpan {
  int16_t top;  // -1 none
  int16_t bottom;
  int16_t edge;
};

// 1 with the piece's cut paths in place (possibly none, in word-image
// columns), 0 when memory runs out. Only a doubtful piece is searched.
int Latin_FindPieceCuts(LatinRunContext& run, LatinCell* piece, int doubtful, int scale);
void Latin_MarkContourFeatures(LatinRunContext& run, LatinPolyNode* ring, LatinCell* piece, LatinColumnSpan* spans);
void Latin_PruneCutPaths(LatinRunContext& run, LatinCell* piece, const LatinColumnSpan* spans, int scale);
void Latin_KeepOneCutPerStroke(LatinRunContext& run, LatinCell* piece, const LatinColumnSpan* spans, int scale);
