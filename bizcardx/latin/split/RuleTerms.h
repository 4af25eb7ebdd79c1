// Shared terms of the splitter's competition rules: readings, boundaries,
// their cut paths, demotions and the pieces the rules read again.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CellComponents.h"
#include "CellResults.h"
#include "CutPaths.h"
#include "LetterClasses.h"
#include "split/PieceTests.h"
#include "split/SplitterRules.h"

struct LatinRunContext;

namespace splitrule {

inline uint16_t First(const LatinCell* c) { return c->candidateCount > 0 ? c->codes[0] : 0; }
inline uint16_t Shape(LatinRunContext& run, uint16_t code) { return Latin_SplitShape(run, code); }
inline uint16_t ShapeOf(LatinRunContext& run, const LatinCell* c) { return Shape(run, First(c)); }
inline bool Bit1(const LatinCell* c) { return (c->attributes[0] & 1) != 0; }
inline int InkHeight(const LatinCell* c) { return c->lastInkRow - c->firstInkRow + 1; }
inline int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
inline int MiddleRow(const LatinCell* c) { return (c->firstInkRow + c->lastInkRow) / 2; }
inline int MiddleColumn(const LatinCell* c) { return (c->box.left + c->box.right) / 2; }
inline bool Reads(const LatinCell* c, uint16_t code) {
  for (int i = 0; i < c->candidateCount && i < 10; ++i)
    if (c->codes[i] == code) return true;
  return false;
}

inline void Reject(LatinCell* c) { c->score = 200; }
inline void Yield(LatinCell* c, const LatinCell* to) { c->score = static_cast<int16_t>(to->score + 1); }
inline bool Rejected(const LatinCell* c) { return c->score == 200; }

inline bool Ink(const LatinSplitContext* x, int b) { return LatinCell_IsInkCut(x->W, b) != 0; }
// The path of an ink cut; null at a clean boundary and at the edges, where
// every condition on the path fails.
inline const LatinCutPath* InkPath(const LatinSplitContext* x, int b) { return Ink(x, b) ? Latin_CutAt(x->W, b) : nullptr; }
inline const LatinCutPath* PathAt(const LatinSplitContext* x, int b) { return Latin_CutAt(x->W, b); }
inline LatinCell& K(LatinSplitContext* x, int k) { return x->table[k]; }
inline int L(const LatinSplitContext* x, int k) { return x->leftBounds[k]; }
inline bool CleanInside(const LatinSplitContext* x, int left, int right) {
  for (int j = left + 1; j < right; ++j)
    if (!Ink(x, j)) return true;
  return false;
}
inline bool AllInkInside(const LatinSplitContext* x, int left, int right) { return !CleanInside(x, left, right); }
// The piece right of boundary j (piece j + 1) and left of it (piece j).
inline const LatinBox* Piece(const LatinSplitContext* x, int i) {
  return i >= 0 && i <= Latin_CutCount(x->W) ? &x->boxes[i] : nullptr;
}
inline bool PieceEmpty(const LatinBox* b) { return b == nullptr || b->top < 0; }

struct CellFree {
  void operator()(LatinCell* c) const { LatinCell_Free(c); }
};
using CellPtr = std::unique_ptr<LatinCell, CellFree>;

// The piece between two boundaries, cut out only.
inline CellPtr CutPiece(LatinRunContext& run, LatinSplitContext* x, int left, int right) {
  return CellPtr(LatinCell_CutBetweenPaths(run, x->W, x->pixels, left, right));
}
// The piece between two boundaries, read with its cut bits.
inline CellPtr ReadPiece(LatinRunContext& run, LatinSplitContext* x, int left, int right) {
  CellPtr p = CutPiece(run, x, left, right);
  if (p == nullptr) return p;
  Latin_SplitterRules().recognise(run, p.get(), 1, 1);
  LatinCell_SetCutFlags(left, x->W, right, p.get());
  return p;
}

// The alternative reading of the character emitted before.
inline void SetAlternative(LatinRunContext& run, LatinSplitContext* x, const LatinCell* from, int boundary) {
  x->alternative->membership.clear();
  LatinCell_Init(x->alternative);
  LatinCell_CopyResult(run, from, x->alternative);
  *x->alternativeBoundary = boundary;
}

inline constexpr int kNoAlternative = -2;

}  // namespace splitrule
