// A cell and the word's components: overlap, collection of the components
// beside it (dots, accents), used marks, merging two cells, moving or copying
// a recognition result, the piece between two cut paths, and the word's
// middle-zone height. The word state comes from Latin_PassState.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

// 1 when a component of the word's list shares a column with the cell.
int LatinCell_OverlapsComponent(LatinRunContext& run, LatinCell* cell);
// Merges the components sharing the cell's columns (unusedOnly: skipping
// used ones). Number merged, -1 when none, 0 when memory ran out.
int LatinCell_CollectComponents(LatinRunContext& run, LatinCell* cell, int unusedOnly);
// Marks the cell's listed components used: how many it set, -1 none, 0
// without a membership list.
int LatinCell_MarkComponentsUsed(LatinRunContext& run, LatinCell* cell);
// 1 merged, 0 refused (depth, two pieces) or out of memory: cell unchanged.
int LatinCell_Merge(LatinCell* cell, const LatinCell* other);

// Box, ink rows, candidates, score, marks and features from source to
// target; membership moves.
void LatinCell_MoveResult(LatinCell* target, LatinCell* source);
// Restores the snapshot when the cell's new reading is clearly worse.
void Latin_KeepBetterResult(LatinCell* cell, LatinCell* snapshot);
// The same into a fresh target (its membership is not freed, rowWidth stays).
void LatinCell_ExportResult(LatinCell* source, LatinCell* target);
// As the export, with membership duplicated; stops after box, ink rows and
// bodyTop when that copy cannot be made.
void LatinCell_CopyResult(LatinRunContext& run, const LatinCell* source, LatinCell* target);

// New cell of the part between two cut paths (leftCut < 0: the left edge,
// rightCut >= path count: the right edge), or null. Free with LatinCell_Free.
LatinCell* LatinCell_CutBetweenPaths(LatinRunContext& run, LatinCell* cell, uint8_t* buffer, int leftCut, int rightCut);

// Height of the word's middle zone.
int Latin_ZoneHeight(LatinRunContext& run);
