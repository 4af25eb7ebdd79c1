// The search through a word cell's segmentation lattice: the sequence of
// candidates from the first cut to the last with the lowest average score,
// under a threshold relaxed from 50 until the path stays below it.
#pragma once

#include <cstdint>

#include "CellLists.h"
#include "Containers.h"
#include "Records.h"
#include "reseg/Lattice.h"

struct LatinRunContext;

// Writes the chosen characters (line coordinates: rows + cellRowOffset,
// columns + cellColumnOffset of Latin_PassState; chained through next) into
// charBuffer, which holds 128 records; returns their count, 0 when nothing
// was found, the cell has fewer than 2 or more than 99 cuts, or memory ran
// out. The set-aside marks are Latin_PassState.wordComponents.
int Latin_SearchSegmentation(LatinRunContext& run, LatinChar* charBuffer, LatinCell* wordCell);

// Per gap g between cuts g and g+1: leftmost ink column, first ink row,
// rightmost column, last row. An empty strip has rows and right -1 (its
// left stays at the 16-bit remainder of 100000).
void Latin_StripInkBoxes(LatinBox* boxes, const LatinCell* wordCell);
// Fills S, N, B up to last; the best average S / N of (0, last), -2 none.
// marks: 100 bytes of scratch.
int Latin_BestLatticePath(LatinLattice* work, int last, const LatinCell* wordCell, uint8_t* marks);
void Latin_MarkLatticePath(const LatinLattice* work, uint8_t* marks, int start, int end);
// Sum and count of the decomposition of (start, end) under the split table.
void Latin_DecompositionScore(const LatinLattice* work, int start, int end, int32_t* sum, int32_t* count,
                              uint8_t* marks);
// 1 when no set-aside mark is claimed by two chosen candidates; else the
// claimants are exchanged with their variants and the result is 0.
int Latin_ResolveSharedComponents(LatinRunContext& run, LatinLattice* work, const uint8_t* marks, int last);
// Adds '.' / ',' cells (into added, which owns them; inserted into chosen)
// for the set-aside marks whose used flag is clear, placed against the
// chosen list as it stood at the call. Cut-outs go through image.
void Latin_AddStrayDots(LatinRunContext& run, LatinWordCells* chosen, LatinCellList* added,
                        const uint32_t* usedComponents, LatinCell* wordCell, const uint8_t* startCuts,
                        const uint8_t* endCuts, uint8_t* image);
