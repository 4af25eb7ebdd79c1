// The page-adaptive prototypes fed from the confidently read letters and
// digits of a line, and the line's cells turned into LatinChar records.
#pragma once

#include "CellLists.h"
#include "Records.h"

struct LatinRunContext;

inline constexpr uint16_t kAttrFedAdaptive = 0x4000;
inline constexpr int kLatinBlockChars = 128;

// Marks the cells that fed a prototype with bit 0x4000 of their first
// attribute word; null cells are passed over.
void Latin_AdaptPrototypes(LatinRunContext& run, const LatinWords& words);
// Feeds the prototypes, then writes the cells' characters (at most 128,
// never part of a cell's), each word's records chained. Returns the count.
int Latin_CellsToChars(LatinRunContext& run, const LatinWords& words, LatinChar* out);
