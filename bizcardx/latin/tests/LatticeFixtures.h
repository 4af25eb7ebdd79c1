// Word cells with straight cuts, lattices and read candidates for the
// lattice tests.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CellFixtures.h"
#include "latin/CutPaths.h"
#include "latin/reseg/Lattice.h"

namespace {

// A word cell of the given rows whose cuts are straight at the given
// columns (column c belongs to both sides; -1 the left edge).
struct WordCell {
  latintest::Cell cell;
  WordCell(const std::vector<std::string>& rows, const std::vector<int>& columns, uint32_t flags = kCutSeam)
      : cell(rows) {
    cell->cutPaths = std::make_unique<LatinCutPathList>();
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    for (int c : columns) {
      auto* p = new LatinCutPath{};
      Latin_InitCutPath(p, h);
      const int left = c < 0 ? -1 : c, right = c < 0 ? 0 : (c >= w - 1 ? w : c);
      for (int r = 0; r < h; ++r) {
        p->leftEnd[r] = static_cast<int16_t>(left);
        p->rightStart[r] = static_cast<int16_t>(right);
      }
      p->maxLeftEnd = static_cast<int16_t>(left);
      p->minRightStart = static_cast<int16_t>(right);
      p->upperRow = 0;
      p->lowerRow = static_cast<int16_t>(h - 1);
      p->flags = flags;
      cell->cutPaths->emplace_back(p);
    }
  }
  LatinCutPath* Cut(int b) { return (*cell->cutPaths)[b].get(); }
  LatinCell* get() { return cell.get(); }
};

inline std::vector<std::string> Blank(int w, int h) {
  return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
}

// A lattice on the heap (it is large).
struct Lattice {
  std::unique_ptr<LatinLattice> owned = std::make_unique<LatinLattice>();
  LatinLattice* work = owned.get();
  Lattice() { Latin_ClearLattice(work); }
  LatinLattice* operator->() { return work; }
};

// A read candidate of ink rows 0..h-1 and w columns, new, for a lattice to
// adopt.
inline LatinCell* Candidate(const std::string& codes, const std::vector<int>& distances, int score, int w = 10, int h = 10) {
  auto* c = new LatinCell{};
  LatinCell_Init(c);
  for (size_t x = 0; x < codes.size(); ++x) {
    c->codes[x] = static_cast<uint8_t>(codes[x]);
    c->distances[x] = static_cast<uint16_t>(distances[x]);
  }
  c->candidateCount = static_cast<int16_t>(codes.size());
  c->score = static_cast<int16_t>(score);
  c->box = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  c->firstInkRow = 0;
  c->lastInkRow = static_cast<int16_t>(h - 1);
  return c;
}

}  // namespace
