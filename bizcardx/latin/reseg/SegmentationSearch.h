// The search through a word cell's segmentation lattice: the sequence of
// candidates from the first cut to the last with the lowest average score,
// under a threshold relaxed from 50 until the path stays below it.
#pragma once

#include "latin/Records.h"

// Writes the chosen characters (line coordinates, chained through next)
// into charBuffer, which holds 128 records; returns their count, 0 when
// nothing was found, the cell has fewer than 2 or more than 99 cuts, or
// memory ran out.
int Latin_SearchSegmentation(LatinChar* charBuffer, LatinCell* wordCell);
