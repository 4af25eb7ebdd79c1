// Outlines of a touching-glyph cell: the upper contour from the piece's left
// end over its top to its right end, the lower contour along its bottom, the
// opposite boundary across the stroke for every contour point, and the marks
// on turns, flat runs and horizontal bars that the cut search reads.
#pragma once

#include <cstdint>

#include "Records.h"

// Items of the cell's contour lists (8 bytes each in a LatinPairArray).
// Direction of arrival: 0 W, 1 NW, 2 N, 3 NE, 4 E, 5 SE, 6 S, 7 SW.
// flags: 1 on a locally highest run, 2 locally lowest, 4 / 8 the middle
// point of such a run, 0x10 a corner step of the cut search. mark: 1 on a
// flat run, 2 on a horizontal bar.
struct LatinContourPoint {
  int16_t x;
  int16_t y;
  uint8_t direction;
  uint8_t flags;
  uint8_t mark;
  uint8_t spare;
};
static_assert(sizeof(LatinContourPoint) == 8);

// contourLists entries of a cell.
inline constexpr int kLatinUpperContour = 0;
inline constexpr int kLatinLowerContour = 1;
inline constexpr int kLatinUpperOpposites = 2;
inline constexpr int kLatinLowerOpposites = 3;
// Room of every contour list: min(width x height, 7000) points.
inline constexpr int kLatinContourCap = 7000;

inline LatinContourPoint* Latin_ContourPoints(LatinPairArray* list) {
  return list != nullptr ? reinterpret_cast<LatinContourPoint*>(list->items) : nullptr;
}
inline int Latin_ContourCount(const LatinPairArray* list) { return list != nullptr ? list->count : 0; }
inline LatinContourPoint* Latin_CellContour(LatinCell* cell, int which) {
  return Latin_ContourPoints(cell->contourLists[which]);
}

// The four contour lists of every kept piece; the lists must exist.
void LatinCell_TraceContours(LatinCell* cell);
int LatinCell_IsBorderPixel(const LatinCell* cell, int x, int y);
int LatinCell_StepContour(const LatinCell* cell, int direction, int x, int y, LatinPoint* out);
void Latin_MarkContourTurns(LatinCell* cell);
void Latin_MarkContourBars(LatinCell* cell);
void Latin_MarkOppositeTurns(LatinCell* cell);
