// Doubt marks of the splitter's chosen candidate from its competitors in the
// candidate table: 0x100 from a narrower one, 0x200 from a wider one.
#pragma once

#include "Records.h"

struct LatinRunContext;

inline constexpr uint16_t kDoubtNarrower = 0x100;
inline constexpr uint16_t kDoubtWider = 0x200;

// May set kDoubtNarrower and/or kDoubtWider in attributes[0] of table[k];
// entries before k are narrower, entries after it wider.
void Latin_MarkDoubt(LatinRunContext& run, LatinCell* wideCell, LatinCell* table, int count, int k);
