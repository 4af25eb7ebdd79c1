// A touching-glyph cell segmented in one call: its side profiles, its
// outlines and, when asked, the cut search over them.
#pragma once

#include "Records.h"

struct LatinRunContext;

// 1 (also with no cut found) or 0 when memory runs out; prepares the cell,
// traces it, runs the cut search when searchCuts is nonzero and leaves the
// cut paths and side profiles in word-image columns.
int LatinCell_SegmentTouching(LatinRunContext& run, LatinCell* cell, int searchCuts);
