// Cut paths of a cell of touching glyphs: proposals joining a point of the
// upper contour to one of the lower contour, measured by the ink they cross,
// tested, turned into per-row paths, classified by the notches at their ends
// and kept left to right in the cell's cutPaths. Also the joining of cut
// lists when a cell absorbs its right neighbour and the rebuilding of cuts
// found on a reduced copy.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// Cut path flags.
inline constexpr uint32_t kCutRejected = 0x2;
inline constexpr uint32_t kCutBarStart = 0x8;
inline constexpr uint32_t kCutBarEnd = 0x10;
inline constexpr uint32_t kCutFromLower = 0x20;
inline constexpr uint32_t kCutSeam = 0x40;
inline constexpr uint32_t kCutBothNotches = 0x80;
inline constexpr uint32_t kCutUpperNotch = 0x100;
inline constexpr uint32_t kCutLowerNotch = 0x200;
inline constexpr uint32_t kCutCornerEnd = 0x400;
inline constexpr uint32_t kCutForced = 0x8000;

// round(d x tan 20 deg): the column spread allowed between two points d rows
// apart (a table to 255, the formula beyond).
int Latin_SlantLimit(int d);

// A proposed pair of contour points with its measure.
struct LatinCutPair {
  int16_t upperIndex;
  int16_t lowerIndex;
  int16_t stretches;
  int16_t inkRows;
};

void Latin_FindCutPaths(LatinRunContext& run, LatinCell* cell, int scale);
// 1 measured (a same-row pair counts nothing), 0 for an index outside the
// contours.
int Latin_InkAlongCut(LatinCell* cell, int lowerIndex, int upperIndex, int* stretches, int* inkRows);
// 0 implausible; 1 plausible as proposed; 2 plausible after an end moved and
// the pair was measured again (the cut's indexes and rows are updated).
int Latin_CutIsPlausible(LatinRunContext& run, LatinCell* cell, LatinCutPath* cut);
int Latin_BuildCutPath(LatinRunContext& run, LatinCell* cell, LatinCutPath* cut, int scale);
void Latin_MarkCutKind(LatinRunContext& run, LatinCell* cell, LatinCutPath* cut, int scale);
int Latin_InsertCutPath(LatinCutPathList* list, std::unique_ptr<LatinCutPath> cut);
// Keeps the pairs crossing the fewest strokes, then the fewest ink rows, in
// their order; returns the ink rows of the kept ones (-1 when none).
int Latin_KeepShortestPairs(LatinCutPair* pairs, int* count);
// minRightStart and maxLeftEnd over the rows.
void Latin_CutPathExtremes(LatinCutPath* cut);

int Latin_LowerPointBelow(LatinCell* cell, int upperIndex, int radius);
int Latin_UpperPointAbove(LatinCell* cell, int lowerIndex, int radius);
int Latin_FarthestLowerPointBelow(LatinCell* cell, int upperIndex);
int Latin_TopUpperPointAt(LatinCell* cell, int x, int y);
int Latin_NearestUpperPointInFlat(LatinCell* cell, LatinPoint point, int start, int* distance);
int Latin_NearestBareLowerPoint(LatinCell* cell, LatinPoint point, int count, int* distance);
int Latin_NearestLowerPointBefore(LatinCell* cell, LatinPoint point, int count, int* distance);
// 1 when column x holds two ink runs or more.
int Latin_ColumnHasTwoRuns(LatinCell* cell, int x);
// Ink runs in the upper point's column between the rows of the two points.
int Latin_RunsInColumnSpan(LatinCell* cell, int upperIndex, int lowerIndex);

void Latin_RejectCrowdedCuts(LatinCell* cell);
// The cell absorbs the cell to its right (both with word-image columns).
// 1, or 0 when memory runs out.
int LatinCell_JoinCutPaths(LatinRunContext& run, LatinCell* cell, LatinCell* right);
int LatinCell_ScaleUpCutPaths(LatinCell* cell, LatinCell* reduced, int factor);
