/*
 * Puts a lattice back to its unset state, with -2 in the score and link tables and 0 in the flags,
 * freeing cells left from earlier use.
 */
#include "reseg/Lattice.h"

#include <algorithm>

void Latin_ClearLattice(LatinLattice* work) {
  for (int i = 0; i < kLatticeCuts; ++i) {
    std::fill_n(work->S[i], kLatticeCuts, int32_t{-2});
    std::fill_n(work->N[i], kLatticeCuts, int16_t{-2});
    std::fill_n(work->B[i], kLatticeCuts, int16_t{-2});
    std::fill_n(work->C[i], kLatticeCuts, int16_t{-2});
    for (LatinCellPtr& cell : work->P[i]) cell.reset();
  }
  std::fill_n(work->F, kLatticeCuts, uint16_t{0});
  std::fill_n(work->pathMarks, kLatticeCuts, uint8_t{0});
  work->bestAverage = -2;
}
