// The segmentation lattice of one word cell: for every pair of cuts (i, j)
// the candidate read between them, its score and the best decomposition.
#pragma once

#include <cstdint>
#include <vector>

#include "CellLists.h"
#include "Records.h"

inline constexpr int kLatticeCuts = 100;
inline constexpr uint32_t kCutReachable = 0x4000;

// S, N, B, C: -2 none. C[i][j] scores P[i][j], C[j][i] its variant P[j][i]
// (the same span without the marks merged into P[i][j]). F: 0x1000 hard
// right, 0x2000 hard left boundary reached. The lattice owns P's cells.
struct LatinLatticeTable {
  int32_t S[kLatticeCuts][kLatticeCuts];  // a path sums up to 99 scores of 32,767
  int16_t N[kLatticeCuts][kLatticeCuts];
  int16_t B[kLatticeCuts][kLatticeCuts];
  uint16_t F[kLatticeCuts];
  int16_t C[kLatticeCuts][kLatticeCuts];
  uint8_t pathMarks[kLatticeCuts];
  int16_t bestAverage;
};

struct LatinLattice : LatinLatticeTable {
  LatinCellPtr P[kLatticeCuts][kLatticeCuts];
};

// The counters of an 'm' reading: the piece's box, then each counter's
// leftmost column, top row, rightmost column and bottom row (columns in
// word-cell coordinates), then their areas in pixels.
struct LatinMCounters {
  LatinBox box;
  LatinBox counters[2];
  int32_t areas[2];
};
static_assert(sizeof(LatinMCounters) == 32);

// The 'm' measurements of a word's lattice, in the order they were found.
struct LatinMList {
  std::vector<LatinMCounters> records;
};

// Every table entry unset and every cell freed.
void Latin_ClearLattice(LatinLattice* work);
