/*
 * Builds the cell for a second cutting of the doubtful part of a word. Marks pass back and forth
 * between characters and components until nothing new is marked; then the marked components are
 * painted one at a time into the shared work image, cut there, and their paths joined into the
 * result cell. Tall pieces are cut on a downscaled copy and the paths scaled back. The work image
 * is overwritten per piece, so it is cleared and repainted with the kept components at the end.
 */
#include "reseg/CutCell.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CellBitmap.h"
#include "CutPaths.h"
#include "PassState.h"
#include "post/WordFlags.h"
#include "reseg/CutCandidates.h"
#include "reseg/PieceCuts.h"

namespace {

constexpr int kReducedRows = 30;

struct CellFree {
  void operator()(LatinCell* c) const { LatinCell_Free(c); }
};
using CellPtr = std::unique_ptr<LatinCell, CellFree>;

// A stack cell released on every way out.
struct LocalCell {
  LatinCell c;
  LocalCell() { LatinCell_Init(&c); }
  ~LocalCell() { LatinCell_Release(&c); }
  LocalCell(const LocalCell&) = delete;
  LocalCell& operator=(const LocalCell&) = delete;
};

LatinComponent* At(const LatinComponentList& a, int i) { return a[static_cast<size_t>(i)].get(); }

// The reduction factor of the pieces: 1 (full size) unless the zone height
// is 60 rows or more.
int ReductionFactor(LatinRunContext& run, int h) {
  // Takes the smaller of h and twice the height from mean line to base line, then rounds to the
  // nearest multiple of 30: 44 rows give 59 / 30 = 1, 45 give 2, 75 give 3. Under 15 rows the
  // quotient is 0 and becomes 1.
  const LatinZoneGuess& m = run.lineMetrics;
  int zh = h;
  if (m.baseLine != 0 && 2 * (m.baseLine - m.meanLine) + 2 < zh) zh = 2 * (m.baseLine - m.meanLine) + 2;
  const int f = (zh + 15) / 30;
  return f == 0 ? 1 : f;
}

void RemoveUnmarked(LatinComponentList& list, const std::vector<uint32_t>& marks) {
  // Walks backwards because an erase shifts the later entries, which would no longer line up with
  // their marks.
  for (int i = Latin_Size(list) - 1; i >= 0; --i)
    if (marks[static_cast<size_t>(i)] == 0) list.erase(list.begin() + i);
}

}  // namespace

LatinCell* Latin_BuildCutCell(LatinRunContext& run, ComponentSet* set, LatinWordCand* word, uint8_t* workImage) {
  const int w = set->width, h = set->height;
  std::vector<uint32_t> marks(set->components.size(), 0);
  std::vector<uint32_t> asideMarks(set->asides.size(), 0);
  CellPtr cell(LatinCell_New());
  cell->box = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};

  const int f = ReductionFactor(run, h);
  std::unique_ptr<uint8_t[]> reducedImage;
  if (f > 1) {
    reducedImage = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(w + 1) * static_cast<size_t>(h));
  }

  // Ends because a further round needs a character that was unmarked before, and the word has a
  // limited number of them.
  do {
    Latin_MarkComponentsToRecut(word, &set->components, &set->asides, marks.data(), asideMarks.data());
  } while (Latin_SpreadRecutToChars(word, &set->components, marks.data()) != 0);

  int left = w, right = -1;
  for (int i = 0; i < Latin_Size(set->components); ++i)
    if (marks[static_cast<size_t>(i)] != 0) {
      left = std::min<int>(left, At(set->components, i)->box.left);
      right = std::max<int>(right, At(set->components, i)->box.right);
    }
  if (right < 0) return nullptr;  // nothing to re-cut

  for (int i = 0; i < Latin_Size(set->components); ++i) {
    const uint32_t mark = marks[static_cast<size_t>(i)];
    if (mark == 0) continue;
    const LatinComponent* comp = At(set->components, i);
    LocalCell piece;
    piece.c.box = comp->box;
    if (LatinCell_ClearBitmap(&piece.c, workImage) == 0 || LatinCell_PaintFromPiece(run, &piece.c, comp) == 0)
      return nullptr;
    const int doubtful = (mark & kCharDoubtful) != 0 ? 1 : 0;
    // With f = 2, pieces up to 30 rows are still cut at full size; with f = 3, up to 45.
    if (f < 2 || Latin_ComponentHeight(comp) <= f * kReducedRows / 2) {
      if (Latin_FindPieceCuts(run, &piece.c, doubtful, 1) == 0) return nullptr;
    } else {
      LocalCell reduced;
      // A failure here ends the loop but not the build: this piece and the later ones add no
      // paths.
      if (LatinCell_Downscale(&piece.c, &reduced.c, f, reducedImage.get()) == 0 ||
          Latin_FindPieceCuts(run, &reduced.c, doubtful, f) == 0 ||
          LatinCell_ScaleUpCutPaths(&piece.c, &reduced.c, f) == 0)
        break;  // the cuts gathered so far stand
    }
    if (LatinCell_JoinCutPaths(run, cell.get(), &piece.c) == 0) return nullptr;
  }

  if (cell->cutPaths == nullptr) cell->cutPaths = std::make_unique<LatinCutPathList>();  // no piece was joined
  if (Latin_AddBoundaryCuts(cell.get(), left, right) == 0) return nullptr;
  Latin_ClassifyCuts(cell.get(), word);

  // Removal waits until here because marks are indexed by the original component positions. A null
  // return before this point leaves both lists of the set whole.
  RemoveUnmarked(set->components, marks);
  RemoveUnmarked(set->asides, asideMarks);
  if (LatinCell_ClearBitmap(cell.get(), workImage) == 0) return nullptr;
  for (const std::unique_ptr<LatinComponent>& c : set->components) LatinCell_CopyFromPiece(run, cell.get(), c.get());
  if (cell->bitmap == nullptr || cell->cutPaths == nullptr) return nullptr;
  return cell.release();
}
