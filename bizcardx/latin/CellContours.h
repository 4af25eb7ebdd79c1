// Outlines of a touching-glyph cell: the upper contour from the piece's left
// end over its top to its right end, the lower contour along its bottom, the
// opposite boundary across the stroke for every contour point, and the marks
// on turns, flat runs and horizontal bars that the cut search reads.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// contourLists entries of a cell.
inline constexpr int kLatinUpperContour = 0;
inline constexpr int kLatinLowerContour = 1;
inline constexpr int kLatinUpperOpposites = 2;
inline constexpr int kLatinLowerOpposites = 3;
// Room of every contour list: min(width x height, 7000) points.
inline constexpr int kLatinContourCap = 7000;

inline LatinContourPoint* Latin_ContourPoints(LatinContourList& list) { return list.points.data(); }
inline int Latin_ContourCount(const LatinContourList& list) { return list.count; }
inline LatinContourPoint* Latin_CellContour(LatinCell* cell, int which) {
  return Latin_ContourPoints(cell->contourLists[which]);
}

// Gives each of the cell's four contour lists room for room points, none in
// use; the free releases them.
void LatinCell_MakeContourLists(LatinCell* cell, int room);
void LatinCell_FreeContourLists(LatinCell* cell);

// The four contour lists of every kept piece; the lists must have room.
void LatinCell_TraceContours(LatinCell* cell);
int LatinCell_IsBorderPixel(const LatinCell* cell, int x, int y);
int LatinCell_StepContour(const LatinCell* cell, int direction, int x, int y, LatinPoint* out);
void Latin_MarkContourTurns(LatinRunContext& run, LatinCell* cell);
void Latin_MarkContourBars(LatinRunContext& run, LatinCell* cell);
void Latin_MarkOppositeTurns(LatinCell* cell);
