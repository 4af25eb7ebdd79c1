/*
 * Grows a recognition cell with components of its word, carries results from cell to cell, and
 * cuts new cells out between stored paths. Collecting finds the components that share columns with
 * the cell, notes their list indexes in membership and merges their painted pixels; marking later
 * walks those indexes to set the used flags. Both go through run.pass.wordComponents, so its order
 * must hold between the two calls. Boxes are in image coordinates while bodyTop, piece points and
 * pixels count from the box, so a changed box brings shifts with it.
 */
#include "CellComponents.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CellBitmap.h"
#include "CellResults.h"
#include "Components.h"
#include "PassState.h"

namespace {

struct CellFree {
  void operator()(LatinCell* c) const { LatinCell_Free(c); }
};

// A missing list counts as empty, which keeps loops bounded by this count away from ListItem,
// where the list is dereferenced.
int ListCount(LatinRunContext& run) {
  const LatinComponentList* list = run.pass.wordComponents;
  return list != nullptr ? Latin_Size(*list) : 0;
}
LatinComponent* ListItem(LatinRunContext& run, int i) {
  return (*run.pass.wordComponents)[static_cast<size_t>(i)].get();
}

// Columns L..R and the component's columns share at least one column.
bool SharesColumn(int L, int R, const LatinComponent* c) {
  // Reach between the outer edges against the two widths less one. Cell 10..20 and component
  // 20..25 give 16 <= 6 + 10, one shared column; component 21..25 gives 16 <= 5 + 10, which fails.
  const int span = std::max(std::abs(R - c->box.left), std::abs(L - c->box.right)) + 1;
  return span <= (c->box.right - c->box.left + 1) + (R - L);
}

// The membership array, made with one -1 entry per listed component and
// grown when the list has grown since (block recognition inserts pieces).
void FitMembership(LatinRunContext& run, LatinCell* cell) {
  const size_t want = static_cast<size_t>(std::max(ListCount(run), 1));
  if (cell->membership.size() < want) cell->membership.resize(want, -1);
}

// Writes index at entry *at (growing the array when it is full).
void Record(LatinRunContext& run, LatinCell* cell, int* at, int index) {
  FitMembership(run, cell);
  // The next line overwrites the added entry at once, so its zero fill does not stay behind as
  // index 0.
  if (*at >= static_cast<int>(cell->membership.size())) cell->membership.resize(cell->membership.size() + 1);
  cell->membership[static_cast<size_t>((*at)++)] = static_cast<int16_t>(index);
}

// Merges component c into the cell, keeping bodyTop on the same image row.
// -1 out of memory, else 1 when merged and 0 when refused.
int MergeComponent(LatinRunContext& run, LatinCell* cell, const LatinComponent* c) {
  LatinCell temporary;
  LatinCell_Init(&temporary);
  if (LatinCell_PaintComponent(run, &temporary, c, nullptr) == 0) {
    LatinCell_Release(&temporary);
    return -1;
  }
  // bodyTop counts from box.top, which the merge may move. Top 40 and bodyTop 5 become image row
  // 45; after a merge to top 30 it is stored as 15. A refused merge leaves the box alone, so the
  // old value comes back.
  cell->bodyTop = static_cast<int16_t>(cell->bodyTop + cell->box.top);
  const int merged = LatinCell_Merge(cell, &temporary);
  cell->bodyTop = static_cast<int16_t>(cell->bodyTop - cell->box.top);
  LatinCell_Release(&temporary);
  return merged;
}

void CopyCandidates(LatinCell* target, const LatinCell* source) {
  target->candidateCount = source->candidateCount;
  // At most ten entries are copied; those past n keep the target's old values.
  const int n = std::clamp<int>(source->candidateCount, 0, 10);
  std::copy_n(source->codes, n, target->codes);
  std::copy_n(source->distances, n, target->distances);
  std::copy_n(source->attributes, n, target->attributes);
  target->score = source->score;
  target->hasMarks = source->hasMarks;
  std::memcpy(target->zoneBlock, source->zoneBlock, sizeof target->zoneBlock);
}

void CopyPlace(LatinCell* target, const LatinCell* source) {
  target->box = source->box;
  target->firstInkRow = source->firstInkRow;
  target->lastInkRow = source->lastInkRow;
  target->bodyTop = source->bodyTop;
}

void TakeMembership(LatinCell* target, LatinCell* source) {
  target->membership = std::move(source->membership);
  source->membership.clear();
}

}  // namespace

int LatinCell_OverlapsComponent(LatinRunContext& run, LatinCell* cell) {
  if (cell->firstInkRow == -1) LatinCell_FindInkRows(cell);
  for (int i = 0, n = ListCount(run); i < n; ++i) {
    const LatinComponent* c = ListItem(run, i);
    if (c != nullptr && SharesColumn(cell->box.left, cell->box.right, c)) return 1;
  }
  return 0;
}

int LatinCell_CollectComponents(LatinRunContext& run, LatinCell* cell, int unusedOnly) {
  if (cell->firstInkRow == -1) LatinCell_FindInkRows(cell);
  // Columns and height are taken before any merge, so a cell that widens while collecting does not
  // reach for further neighbours.
  const int L = cell->box.left, R = cell->box.right, height = cell->box.bottom - cell->box.top + 1;
  const int w3 = 3 * (R - L + 1);
  int merged = 0;
  bool deferred = false;
  // New indexes go in from the first free (-1) entry, behind those already listed.
  int at = 0;
  while (at < static_cast<int>(cell->membership.size()) && cell->membership[static_cast<size_t>(at)] != -1) ++at;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // The second pass runs when a component was put off and nothing merged. It takes the wide
      // neighbours too and writes the list from entry 0 again.
      if (!deferred || merged > 0) break;
      at = 0;
    }
    for (int i = 0; i < ListCount(run); ++i) {
      const LatinComponent* c = ListItem(run, i);
      if (c == nullptr || (unusedOnly != 0 && c->used != 0) || !SharesColumn(L, R, c)) continue;
      if (pass == 0) {
        // A cell three times as tall as wide waits before taking a wide neighbour.
        const int span = std::max(std::abs(R - c->box.left), std::abs(L - c->box.right)) + 1;
        // A cell 10 wide and 30 high has w3 = 30: a joint span of 16 columns waits (30 < 32), a
        // span of 15 is merged now (30 < 30 fails).
        if (w3 <= height && w3 < 2 * span) {
          deferred = true;
          continue;
        }
      }
      // Recorded before the merge, so a component the merge refuses is listed as well.
      Record(run, cell, &at, i);
      const int result = MergeComponent(run, cell, c);
      if (result < 0) return 0;
      merged += result;
    }
  }
  return merged > 0 ? merged : -1;
}

int LatinCell_MarkComponentsUsed(LatinRunContext& run, LatinCell* cell) {
  if (cell->membership.empty()) return 0;
  int set = 0;
  const int n = ListCount(run);
  // Free entries and indexes beyond the list are passed over. A component listed twice counts
  // once, since the first visit sets its flag.
  for (int k = 0; k < static_cast<int>(cell->membership.size()); ++k) {
    const int i = cell->membership[k];
    if (i < 0 || i >= n) continue;
    LatinComponent* c = ListItem(run, i);
    if (c != nullptr && c->used == 0) {
      c->used = 1;
      ++set;
    }
  }
  return set > 0 ? set : -1;
}

int LatinCell_Merge(LatinCell* cell, const LatinCell* other) {
  if (cell->depth != 8 || other->depth != 8 || cell->pieceCount + other->pieceCount >= 2) return 0;
  LatinBox u = cell->box;
  Latin_BoxUnion(&u, &other->box);
  const int uw = u.right - u.left + 1, uh = u.bottom - u.top + 1;
  if (uw < 1 || uh < 1) return 0;
  // Zero-filled, so parts of the union outside both boxes are background. A separate buffer is
  // needed because both source bitmaps are still to be read.
  std::vector<uint8_t> pixels(static_cast<size_t>(uw) * uh);
  uint8_t* bitmap = pixels.data();
  auto place = [&](const LatinCell* c) {
    if (c->bitmap == nullptr) return;
    // Limited by both widths: a longer row must not write beyond its box, and a shorter one must
    // not be read past its end.
    const int w = std::min<int>(c->rowWidth, c->box.right - c->box.left + 1);
    for (int y = 0; y <= c->box.bottom - c->box.top; ++y)
      if (w > 0)
        std::memcpy(bitmap + static_cast<ptrdiff_t>(c->box.top - u.top + y) * uw + (c->box.left - u.left),
                    c->bitmap + static_cast<ptrdiff_t>(y) * c->rowWidth, static_cast<size_t>(w));
  };
  place(cell);
  place(other);
  // Replaced after both copies, as cell->bitmap may point into this very buffer; bitmap then has
  // to follow the new storage.
  cell->ownedBitmap = std::move(pixels);
  cell->bitmap = cell->ownedBitmap.data();
  cell->rowWidth = static_cast<int16_t>(uw);
  cell->candidateCount = 0;
  // Box-relative to union-relative: x 3 in a box at left 20 becomes 8 when the union starts at 15.
  auto shift = [&](LatinPoint p, const LatinBox& from) {
    return LatinPoint{static_cast<int16_t>(p.x + from.left - u.left), static_cast<int16_t>(p.y + from.top - u.top)};
  };
  // Must come before pieceCount and box are updated: the shift reads the old box, and the other
  // cell's points go in behind the old count.
  for (int k = 0; k < 4; ++k) {
    for (int p = 0; p < cell->pieceCount; ++p) cell->piecePoints[k][p] = shift(cell->piecePoints[k][p], cell->box);
    for (int p = 0; p < other->pieceCount; ++p)
      cell->piecePoints[k][cell->pieceCount + p] = shift(other->piecePoints[k][p], other->box);
  }
  cell->pieceCount += other->pieceCount;
  cell->box = u;
  return 1;
}

void Latin_KeepBetterResult(LatinCell* cell, LatinCell* snapshot) {
  // Without a candidate the code is 0, which also falls in the halved ranges.
  const uint16_t c = cell->candidateCount > 0 ? cell->codes[0] : 0;
  int s = cell->score;
  if ((c >= 192 && c <= 255) || c <= 19 || (c >= 26 && c <= 30)) s /= 2;
  // A higher score is the worse one. A score of 100 against a snapshot's 60 is replaced (100 >
  // 95); with a code in the halved ranges it counts as 50 and stays.
  if (s > 60 && s > snapshot->score + 35) {
    LatinCell_MoveResult(cell, snapshot);
    cell->hasMarks = 0;
  }
}

void LatinCell_MoveResult(LatinCell* target, LatinCell* source) {
  CopyPlace(target, source);
  CopyCandidates(target, source);
  // Derived from the box just copied, so it has to follow CopyPlace.
  target->rowWidth = static_cast<int16_t>(target->box.right - target->box.left + 1);
  TakeMembership(target, source);
}

void LatinCell_ExportResult(LatinCell* source, LatinCell* target) {
  // With no candidates nothing is copied into codes, and codes[0] then reads 0 instead of an
  // earlier result.
  target->codes[0] = 0;
  CopyPlace(target, source);
  CopyCandidates(target, source);
  TakeMembership(target, source);
}

void LatinCell_CopyResult(LatinRunContext& run, const LatinCell* source, LatinCell* target) {
  target->codes[0] = 0;
  CopyPlace(target, source);
  std::vector<int16_t> copy;
  if (!source->membership.empty() && run.pass.wordComponents != nullptr) {
    copy = source->membership;
    if (static_cast<int>(copy.size()) < ListCount(run)) copy.resize(static_cast<size_t>(ListCount(run)), -1);
  }
  CopyCandidates(target, source);
  target->membership = std::move(copy);
}

LatinCell* LatinCell_CutBetweenPaths(LatinRunContext& run, LatinCell* cell, uint8_t* buffer, int leftCut,
                                     int rightCut) {
  const LatinCutPathList* paths = cell->cutPaths.get();
  const int count = paths != nullptr ? static_cast<int>(paths->size()) : 0;
  if (leftCut >= count) return nullptr;
  const LatinCutPath* lp = leftCut >= 0 ? (*paths)[static_cast<size_t>(leftCut)].get() : nullptr;
  // A negative rightCut acts like one past the last path: the piece runs to the cell's right edge.
  const LatinCutPath* rp = rightCut >= 0 && rightCut < count ? (*paths)[static_cast<size_t>(rightCut)].get() : nullptr;
  if ((leftCut >= 0 && lp == nullptr) || (rightCut >= 0 && rightCut < count && rp == nullptr)) return nullptr;
  // The box takes the widest extent of the paths; rows where a path lies further in leave
  // background in the piece.
  const int left = cell->box.left + (lp != nullptr ? lp->minRightStart : 0);
  const int right = rp != nullptr ? cell->box.left + rp->maxLeftEnd : cell->box.right;
  std::unique_ptr<LatinCell, CellFree> piece(LatinCell_New());
  piece->box = {static_cast<int16_t>(left), cell->box.top, static_cast<int16_t>(right), cell->box.bottom};
  if (left > right || cell->bitmap == nullptr || LatinCell_ClearBitmap(piece.get(), buffer) == 0) return nullptr;
  const int cellWidth = cell->box.right - cell->box.left;
  const int pieceWidth = right - left + 1;
  bool copied = false;
  for (int r = 0; r <= cell->box.bottom - cell->box.top; ++r) {
    // A path made for fewer rows than the cell has copies nothing below them.
    if ((lp != nullptr && r >= lp->rowCount) || (rp != nullptr && r >= rp->rowCount)) continue;
    int from = lp != nullptr ? lp->rightStart[r] : 0;
    int to = rp != nullptr ? rp->leftEnd[r] : cellWidth;
    // Columns relative to the cell, clipped to its row and to the piece. With minRightStart 5 and
    // a rightStart of 8, the row's pixels begin at piece column 8 - 5 = 3.
    from = std::max({from, 0, left - cell->box.left});
    to = std::min({to, cellWidth, std::min<int>(cell->rowWidth - 1, right - cell->box.left)});
    if (to < from) continue;
    std::memcpy(piece->bitmap + static_cast<ptrdiff_t>(r) * pieceWidth + (from - (left - cell->box.left)),
                cell->bitmap + static_cast<ptrdiff_t>(r) * cell->rowWidth + from, static_cast<size_t>(to - from + 1));
    copied = true;
  }
  if (!copied) return nullptr;
  const int inkHeight = LatinCell_FindInkRows(piece.get());
  // The width must exceed twice the ink rows: first row 10 and last row 19 ask for more than 20
  // columns.
  const int wordHeight = run.pass.wordBottomRow - run.pass.wordTopRow;
  if (inkHeight > 8 && wordHeight < 3 * inkHeight && 2 * (piece->lastInkRow - piece->firstInkRow) + 2 < pieceWidth)
    piece->score = 1;  // a wide flat piece
  // Ownership passes to the caller. When a buffer was given, the pixels live there, so it must
  // last as long as the piece.
  return piece.release();
}

int Latin_ZoneHeight(LatinRunContext& run) {
  const LatinPassState& s = run.pass;
  const int bottom = s.wordBaseLine > 0 ? s.wordBaseLine : s.wordBottomRow;
  return bottom - std::max<int>(s.wordXLine, s.wordTopRow) + 1;
}
