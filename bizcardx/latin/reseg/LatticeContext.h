// Context rules over a filled lattice: each candidate is compared with the
// candidates beside it and its score in C raised, lowered or invalidated
// (-2) before the path search: marks that belong to a neighbouring letter,
// and one wide letter against two narrow ones ('m' / "rn", 'd' / "cl",
// 'g' / "cJ", 'U' / "lJ", 'H' / "I-I", 'h' / a piece and 'i').
#pragma once

#include "Containers.h"
#include "Records.h"
#include "reseg/Lattice.h"

struct LatinRunContext;

// mList: the LatinMCounters records of the pass; image: the cut-out buffer.
void Latin_PruneLatticeByContext(LatinRunContext& run, LatinLattice* work, int last, LatinCell* wordCell,
                                 uint8_t* image, const LatinMList* mList);
// 1 when cut x through the 'm'-shaped piece p separates two letters.
int Latin_IsRnCut(const LatinCell* p, int x, const LatinMCounters* record, const LatinCell* wordCell);
