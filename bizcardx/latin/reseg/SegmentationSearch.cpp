/*
 * Chooses how a word cell is divided into characters at its cut paths. Candidates for the spans
 * between cuts fill a lattice, an interval search finds the division with the lowest average
 * score, and the lattice is rebuilt with a higher limit while no path exists or the path's worst
 * score exceeds the limit. Marks claimed by two characters are settled between path searches by
 * swapping candidates with their variants below the diagonal. Leftover low marks become periods or
 * commas, and the result is written out as characters, or refused with 0 if a mark is still
 * unaccounted for.
 */
#include "reseg/SegmentationSearch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "AdaptivePrototypes.h"
#include "CellBitmap.h"
#include "CellComponents.h"
#include "Components.h"
#include "CutPaths.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "ShapeTests.h"
#include "reseg/LatticeCandidates.h"
#include "reseg/LatticeContext.h"
#include "split/PieceTests.h"

namespace {

using CellPtr = LatinCellPtr;

constexpr int kMaxChars = kLatinBlockChars;

int CutCount(const LatinCell* W) { return Latin_CutCount(W); }
// Indices outside the cut list count as ends too, so the tests built on this never look up a
// missing path.
bool IsEnd(const LatinCell* W, int b) { return b <= 0 || b >= CutCount(W) - 1; }
bool Straight(const LatinCell* W, int b) {
  const LatinCutPath* p = Latin_CutAt(W, b);
  return p != nullptr && (p->flags & kCutSeam) != 0;
}
// An inner cut that is not straight.
bool InnerBent(const LatinCell* W, int b) { return !IsEnd(W, b) && !Straight(W, b); }
bool InkCut(const LatinCell* W, int b) { return !IsEnd(W, b) && LatinCell_IsInkCut(W, b) != 0; }
int Width(const LatinBox& b) { return b.right - b.left + 1; }
bool Dash(uint16_t c) { return c == '-' || c == '_'; }

// Without a component list the count is 0, so no loop over components runs and Component() is not
// reached with a null list.
int ComponentCount(LatinRunContext& run) {
  const LatinComponentList* list = run.pass.wordComponents;
  return list != nullptr ? Latin_Size(*list) : 0;
}
const LatinComponent* Component(LatinRunContext& run, int k) {
  return (*run.pass.wordComponents)[static_cast<size_t>(k)].get();
}

// Calls f(k) for the cell's membership entries up to the first negative one
// or one not below the component count.
template <class F>
void ForMembers(LatinRunContext& run, const LatinCell* c, F f) {
  const int count = ComponentCount(run);
  for (int e = 0; e < static_cast<int>(c->membership.size()); ++e) {
    const int k = c->membership[e];
    if (k < 0 || k >= count) break;
    f(k);
  }
}

// Walks the marked path from cut 0: from a marked cut i the first marked
// j > i with a candidate P[i][j]; with the variant rule P[j][i] stands in
// when i is marked 2, P[i][j] has no marks and the variant has.
template <class F>
void WalkPath(const LatinLattice* work, const uint8_t* marks, int last, bool variantRule, F f) {
  int i = 0;
  while (i < last) {
    int j = i + 1;
    while (j <= last && (marks[j] == 0 || work->P[i][j] == nullptr)) ++j;
    // No marked cut with a candidate follows, so the walk stops here and the rest of the span is
    // not visited.
    if (j > last) return;
    LatinCell* c = work->P[i][j].get();
    LatinCell* v = work->P[j][i].get();
    bool variant = false;
    if (variantRule && marks[i] == 2 && c->hasMarks == 0 && v != nullptr && v->hasMarks != 0) {
      c = v;
      variant = true;
    }
    f(i, j, c, variant);
    i = j;
  }
}

// The whole records of a candidate and its variant change places.
void Exchange(LatinLattice* work, int i, int j) {
  std::swap(work->P[i][j], work->P[j][i]);
  // The path search reads costs from C and not from the cells, so C has to follow the swap. Both
  // cells must exist; the caller tests the variant for null first.
  work->C[i][j] = work->P[i][j]->score;
  work->C[j][i] = work->P[j][i]->score;
}

// A punctuation reading that may stand only inside a larger span.
bool StandAloneRefused(const LatinCell* W, int i, int j, const LatinCell* c) {
  const uint16_t code = c->codes[0];
  if (code == '"' || Latin_ClassOf(Latin_PunctPosition, code) == 0) return false;
  // A word end is always an acceptable edge, an inner cut only when it is a seam. A score of -1
  // refuses the reading whatever its edges.
  return c->score == -1 || (i != 0 && !Straight(W, i)) || (j != CutCount(W) - 1 && !Straight(W, j));
}

// A letter beside a dash that the direct reading already covers as one.
bool DashSplitRefused(const LatinLattice* work, const LatinCell* W, int i, int m, int j) {
  const LatinCell* d = work->P[i][j].get();
  const LatinCell* a = work->P[i][m].get();
  const LatinCell* b = work->P[m][j].get();
  // Only halves that are at most one character each are compared with the direct reading, and only
  // across an inner cut that is not straight.
  if (d == nullptr || a == nullptr || b == nullptr || work->N[i][m] > 1 || work->N[m][j] > 1 || !InnerBent(W, m))
    return false;
  const LatinCell* x = nullptr;
  const LatinCell* y = nullptr;
  if (a->codes[0] == d->codes[0] && Dash(b->codes[0])) {
    x = a;
    y = b;
  } else if (b->codes[0] == d->codes[0] && Dash(a->codes[0])) {
    x = b;
    y = a;
  } else {
    return false;
  }
  const int gap = std::max(std::abs(x->box.right - y->box.left), std::abs(x->box.left - y->box.right)) + 1;
  // Works out to the width of letter and dash together minus the width of the direct box, so the
  // split is refused when the direct box already covers more than half of the dash. Letter in
  // columns 0-19, dash in 20-29: gap is 30; a direct box 0-27 leaves 2, less than 5, refused; a
  // direct box 0-19 leaves 10, allowed.
  return (d->box.left - d->box.right) + gap - 1 < Width(y->box) / 2;
}


// Keeps the owners beside the raw pointers in chosen: work and added must live until the cells
// have been turned into characters.
struct Search {
  std::unique_ptr<LatinLattice> work;
  LatinMList mList;
  LatinWordCells chosen;  // cells of the lattice and of added
  LatinCellList added;
};

int Run(LatinRunContext& run, LatinChar* out, LatinCell* W) {
  const int n = CutCount(W);
  // Unsigned, as "n - 2 > 97": fewer than 2 cuts wrap to a large value.
  if (static_cast<unsigned>(n - 2) > 97u) return 0;
  const int last = n - 1;
  Search s;
  s.work = std::make_unique_for_overwrite<LatinLattice>();
  LatinLattice* work = s.work.get();
  // The allocation above does not zero plain members, so this has to come before the lattice is
  // read.
  Latin_ClearLattice(work);
  const int height = W->box.bottom - W->box.top + 1;
  const size_t imageSize = static_cast<size_t>(std::max(1, Width(W->box))) * static_cast<size_t>(std::max(1, height));
  const auto image = std::make_unique_for_overwrite<uint8_t[]>(imageSize);
  const int comps = ComponentCount(run);
  std::vector<LatinBox> strips(static_cast<size_t>(n));
  std::vector<uint32_t> used(static_cast<size_t>(comps));

  const LatinZoneGuess& g = run.lineMetrics;
  const bool base = g.baseLine != -2;
  const int H1 = base && g.upperLine != -2 ? g.baseLine - g.upperLine + 1 : -2;
  const int H2 = base && g.meanLine != -2 ? g.baseLine - g.meanLine + 1 : -2;
  // A sixth of the word height, lowered to a third of either line height that is known (-2 is
  // unknown). Height 60, H1 36 and H2 24 give 10, then 10, then 8.
  int w0 = height / 6;
  if (H1 != -2) w0 = std::min(w0, H1 / 3);
  if (H2 != -2) w0 = std::min(w0, H2 / 3);
  Latin_StripInkBoxes(strips.data(), W);

  uint8_t scratch[kLatticeCuts];
  // T is the score limit handed to the lattice builder, L the level wanted next. The first pass
  // runs at min(73, 50) = 50. If no pass finds a path, the limits go 75, 112, 168, 252, and then
  // the test for more than 200 ends the loop. A path whose worst score is 60 at limit 50 makes the
  // next limit 60.
  int T = 49;
  int L = 50;
  do {
    if (T > 200) break;
    T = std::min(static_cast<int>(T * 1.5), L);
    for (auto& row : work->N) std::fill_n(row, kLatticeCuts, int16_t{0});
    Latin_BuildLattice(run, work, &s.mList, T, H1, H2, w0, image.get(), W, strips.data());
    Latin_PruneLatticeByContext(run, work, last, W, image.get(), &s.mList);
    // Exchanges with variants may swing back and forth: at most one round
    // per set-aside mark and one more.
    bool noPath = false;
    for (int round = 0; round <= comps; ++round) {
      std::fill_n(work->pathMarks, kLatticeCuts, uint8_t{0});
      for (int i = 0; i < kLatticeCuts; ++i) {
        // An exchange of variants changes the costs, so sums, counts and splits from the previous
        // round are void and the whole table is computed again. Only P and C carry over.
        std::fill_n(work->S[i], kLatticeCuts, int32_t{-2});
        std::fill_n(work->N[i], kLatticeCuts, int16_t{-2});
        std::fill_n(work->B[i], kLatticeCuts, int16_t{-2});
      }
      const int average = Latin_BestLatticePath(work, last, W, scratch);
      if (average == -2) {
        noPath = true;
        break;
      }
      work->bestAverage = static_cast<int16_t>(average);
      std::fill_n(work->pathMarks, kLatticeCuts, uint8_t{0});
      Latin_MarkLatticePath(work, work->pathMarks, 0, last);
      // Nonzero means no mark was claimed twice, so nothing was exchanged and the path stands.
      if (Latin_ResolveSharedComponents(run, work, work->pathMarks, last) != 0) break;
    }
    if (noPath) {
      // In a do-while, continue goes to the condition; raising L above T here is what makes
      // another pass happen.
      L = static_cast<int>(T * 1.5);
      continue;
    }
    L = 0;
    WalkPath(work, work->pathMarks, last, true, [&](int, int, LatinCell* c, bool) { L = std::max<int>(L, c->score); });
  } while (L > T);

  if (work->bestAverage == -2) return 0;
  std::vector<uint8_t> startCuts, endCuts;
  WalkPath(work, work->pathMarks, last, true, [&](int i, int j, LatinCell* c, bool) {
    ForMembers(run, c, [&](int k) { used[static_cast<size_t>(k)] = 1; });
    s.chosen.push_back(c);
    // Cut indices fit a byte because the check on entry lets at most 99 cuts through.
    startCuts.push_back(static_cast<uint8_t>(i));
    endCuts.push_back(static_cast<uint8_t>(j));
  });
  Latin_AddStrayDots(run, &s.chosen, &s.added, used.data(), W, startCuts.data(), endCuts.data(), image.get());
  // A mark that no chosen character claimed and that became no period (a
  // dot or an accent above the letters) would be lost with this reading.
  const int unclaimed = static_cast<int>(std::count(used.begin(), used.end(), 0u));
  if (unclaimed > Latin_Size(s.added)) return 0;

  const LatinWords words{std::move(s.chosen)};
  const int count = std::min(Latin_CellsToChars(run, words, out), kMaxChars);
  const int dr = run.pass.cellRowOffset, dc = run.pass.cellColumnOffset;
  for (int k = 0; k < count; ++k) {
    out[k].top = static_cast<int16_t>(out[k].top + dr);
    out[k].bottom = static_cast<int16_t>(out[k].bottom + dr);
    out[k].left = static_cast<int16_t>(out[k].left + dc);
    out[k].right = static_cast<int16_t>(out[k].right + dc);
  }
  return count;
}

}  // namespace

int Latin_SearchSegmentation(LatinRunContext& run, LatinChar* charBuffer, LatinCell* wordCell) {
  if (charBuffer == nullptr || wordCell == nullptr) return 0;
  // Running out of memory in a container ends as "no characters"; the lattice and the added cells
  // are freed as the stack unwinds.
  try {
    return Run(run, charBuffer, wordCell);
  } catch (...) {
    return 0;
  }
}

// Fills one box for each pair of neighbouring cuts, n - 1 in all, in rows and columns of the word
// bitmap. The ink counted in a row lies from the end of the left cut to the start of the right
// one, so slanted or bent strips are measured along their own edges.
void Latin_StripInkBoxes(LatinBox* boxes, const LatinCell* W) {
  const int n = CutCount(W);
  const int rows = W->box.bottom - W->box.top + 1;
  const int width = W->box.right - W->box.left + 1;
  for (int g = 0; g + 1 < n; ++g) {
    const LatinCutPath* a = Latin_CutAt(W, g);
    const LatinCutPath* b = Latin_CutAt(W, g + 1);
    // An empty strip keeps top and bottom at -1; its left value of 100000 is stored as -31072 and
    // must not be used as a column.
    int left = 100000, top = -1, right = -1, bottom = -1;
    for (int r = 0; r < rows && r < a->rowCount && r < b->rowCount && W->bitmap != nullptr; ++r) {
      const int from = std::max<int>(a->rightStart[r], 0);
      const int to = std::min<int>({b->leftEnd[r], width - 1, W->rowWidth - 1});
      const uint8_t* row = W->bitmap + static_cast<ptrdiff_t>(r) * W->rowWidth;
      bool ink = false;
      for (int c = from; c <= to; ++c) {
        if (row[c] == 0) continue;
        left = std::min(left, c);
        right = std::max(right, c);
        ink = true;
      }
      if (!ink) continue;
      if (top < 0) top = r;
      bottom = r;
    }
    // The left column is a 16-bit field: an empty strip's 100000 keeps its
    // remainder there, and such a strip is known by its rows.
    boxes[g] = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
  }
}

// Shorter spans are settled before longer ones, so both halves of a split are final when they are
// joined. N is -2 for no reading, 0 for a reading that may only be part of a larger span, else the
// number of characters; S is their summed cost and B the split cut, or -2 for a direct reading.
// Returns the whole word's average, rounded down, or -2.
int Latin_BestLatticePath(LatinLattice* work, int last, const LatinCell* W, uint8_t* marks) {
  for (int d = 1; d <= last; ++d) {
    for (int i = 0; i + d <= last; ++i) {
      const int j = i + d;
      work->S[i][j] = work->C[i][j];
      work->N[i][j] = work->C[i][j] != -2 ? 1 : -2;
      const LatinCell* direct = work->P[i][j].get();
      if (work->N[i][j] == 1 && direct != nullptr && StandAloneRefused(W, i, j, direct)) {
        work->N[i][j] = 0;
        work->S[i][j] = -2;
      }
      for (int m = i + 1; m < j; ++m) {
        if (work->N[i][m] == -2 || work->N[m][j] == -2) continue;
        // Neither N can be negative here, so a sum of 0 means both halves are refused on their
        // own. Beside an ink cut and split at a bent cut, both are withdrawn for good, in the
        // cells' scores as well.
        if (work->N[i][m] + work->N[m][j] == 0 && InnerBent(W, m) && (InkCut(W, i) || InkCut(W, j))) {
          for (auto [a, b] : {std::pair{i, m}, std::pair{m, j}}) {
            work->N[a][b] = -2;
            work->C[a][b] = -2;
            if (work->P[a][b] != nullptr) work->P[a][b]->score = -2;
          }
          continue;
        }
        const int16_t before = work->B[i][j];
        // Set before scoring because the score walks the path through B; with the old value the
        // span would be scored as it stood and not as split at m. It is put back when the split is
        // not taken.
        work->B[i][j] = static_cast<int16_t>(m);
        int32_t sum = 0, count = 0;
        Latin_DecompositionScore(work, i, j, &sum, &count, marks);
        const int32_t N = work->N[i][j];
        // Compares averages without dividing, and a tie goes to the split. A direct reading of 60
        // against two parts summing to 100: 1 * 100 <= 60 * 2, so the split wins with an average
        // of 50.
        const bool taken = N == -2 || (N > 0 && count > 0 && N * sum <= work->S[i][j] * count) ||
                           (N == 0 && count > 0);
        if (!taken || DashSplitRefused(work, W, i, m, j)) {
          work->B[i][j] = before;
          continue;
        }
        work->S[i][j] = sum;
        work->N[i][j] = static_cast<int16_t>(count);
      }
    }
  }
  // A word made up only of refused pieces has a count of 0 and is no path; the test also keeps the
  // division below from a zero divisor.
  if (last < 1 || work->N[0][last] < 1) return -2;
  return work->S[0][last] / work->N[0][last];
}

void Latin_MarkLatticePath(const LatinLattice* work, uint8_t* marks, int start, int end) {
  while (work->B[start][end] != -2) {
    const int m = work->B[start][end];
    // A split strictly inside the span makes each further span shorter, which is what ends the
    // recursion.
    if (m <= start || m >= end) break;
    Latin_MarkLatticePath(work, marks, start, m);
    start = m;
  }
  if (marks[start] != 2) marks[start] = 1;
  // Spans are marked from left to right, so a 2 for a character starting at this cut is set
  // afterwards and is not lost.
  marks[end] = 1;
  const LatinCell* c = work->P[start][end].get();
  if (c != nullptr && c->hasMarks != 0) marks[start] = 2;
}

void Latin_DecompositionScore(const LatinLattice* work, int start, int end, int32_t* sum, int32_t* count,
                              uint8_t* marks) {
  std::fill_n(marks, kLatticeCuts, uint8_t{0});
  Latin_MarkLatticePath(work, marks, start, end);
  *sum = 0;
  *count = 0;
  int i = start;
  while (i < end) {
    if (marks[i] == 0) {
      ++i;
      continue;
    }
    int k = 0;
    int32_t ks = 0;
    int next = -1;
    for (int c = i + 1; c <= end; ++c) {
      if (marks[c] == 0 || work->N[i][c] <= 0) continue;
      ++k;
      ks += work->C[i][c];
      // A longer direct reading from the same cut passes over marked cuts between. It counts as
      // one character at the average cost of the readings met so far, rounded up: 40 and 51 give
      // (91 - 1 + 2) / 2 = 46.
      if (work->B[i][c] == -2 && k > 1) {
        *count += 1;
        *sum += (ks - 1 + k) / k;
        next = c;
        break;
      }
    }
    if (next >= 0) {
      i = next;
      continue;
    }
    int c = i + 1;
    while (c <= end && marks[c] == 0) ++c;
    if (c > end) {
      ++i;
      continue;
    }
    // A refused piece has N 0 and adds neither cost nor count, so a character of 40 beside one
    // still averages 40.
    if (work->N[i][c] > 0) {
      *count += 1;
      *sum += work->C[i][c];
    }
    i = c;
  }
}

// Lets one character on the path keep a mark that several claim. Later claimants are swapped for
// their variants during the walk, then the first one is, and the last is swapped back, so with
// three claimants the third keeps the mark. Returns 0 after any swap, since the costs have changed
// and the path must be searched again.
int Latin_ResolveSharedComponents(LatinRunContext& run, LatinLattice* work, const uint8_t* marks, int last) {
  int result = 1;
  const int comps = ComponentCount(run);
  for (int k = 0; k < comps; ++k) {
    int claims = 0;
    std::pair<int, int> F{-1, -1}, E{-1, -1};
    WalkPath(work, marks, last, false, [&](int i, int j, LatinCell* c, bool) {
      if (c->hasMarks == 0 || work->P[j][i] == nullptr) return;
      bool claims_k = false;
      ForMembers(run, c, [&](int e) { claims_k = claims_k || e == k; });
      if (!claims_k) return;
      if (++claims == 1) {
        F = {i, j};
        return;
      }
      Exchange(work, i, j);
      E = {i, j};
    });
    if (claims <= 1) continue;
    Exchange(work, F.first, F.second);
    if (E.first != F.first && E.second != F.second) Exchange(work, E.first, E.second);
    result = 0;
  }
  return result;
}

void Latin_AddStrayDots(LatinRunContext& run, LatinWordCells* chosen, LatinCellList* added, const uint32_t* used,
                        LatinCell* W, const uint8_t* startCuts, const uint8_t* endCuts, uint8_t* image) {
  const int k0 = Latin_Size(*chosen);
  // x and the cut arrays refer to the list as it was on entry, while chosen grows with each dot,
  // so neighbours are looked up in this copy.
  const LatinWordCells before = *chosen;
  const int comps = ComponentCount(run);
  for (int a = 0; a < comps; ++a) {
    if (used[a] != 0) continue;
    const LatinComponent* mark = Component(run, a);
    const LatinBox& mb = mark->box;
    int x = 0;
    while (x < k0 && before[static_cast<size_t>(x)]->box.left < mb.left) ++x;
    // A mark with no character starting to its left is not made a dot and stays unclaimed.
    if (x == 0) continue;
    const LatinBox& q = before[static_cast<size_t>(x - 1)]->box;
    // The mark must start above the character's bottom and reach below its middle. For rows 10-30,
    // a mark in rows 26-30 passes, while one in rows 2-5, such as the dot of an i, does not.
    const auto lowEnough = [&](const LatinBox& r) { return mb.top < r.bottom && mb.bottom > (r.top + r.bottom) / 2; };
    bool dot = false;
    if (mb.left > q.left && mb.left < q.right) {
      if (lowEnough(q)) {
        const CellPtr piece(LatinCell_CutBetweenPaths(run, W, image, startCuts[x - 1], endCuts[x - 1]));
        // Giving up leaves this mark without a dot, so the caller finds more unclaimed marks than
        // added cells and refuses the reading.
        if (piece == nullptr) return;
        // Right of the mark inside Q, clipped to the piece.
        const LatinBox& p = piece->box;
        const int r0 = std::max<int>(mb.top, p.top), r1 = std::min<int>(mb.bottom, p.bottom);
        const int c0 = std::max<int>(mb.right + 1, p.left);
        const int c1 = std::min({q.right - 1, static_cast<int>(p.right), p.left + piece->rowWidth - 1});
        bool ink = false;
        for (int r = r0; r <= r1 && !ink; ++r)
          for (int c = c0; c <= c1 && !ink; ++c)
            ink = piece->bitmap[static_cast<ptrdiff_t>(r - p.top) * piece->rowWidth + (c - p.left)] == 255;
        // Ink of the same character to the right, in the mark's rows, means the mark is enclosed
        // by it and is no period after it.
        dot = !ink;
      }
    } else {
      // Between characters the mark is measured against the next one, or against the previous one
      // at the end of the word.
      dot = lowEnough(x < k0 ? before[static_cast<size_t>(x)]->box : q);
    }
    if (!dot) continue;
    CellPtr made(LatinCell_New());
    if (LatinCell_PaintComponent(run, made.get(), mark, nullptr) == 0) return;
    LatinCell* cell = made.get();
    cell->box = mb;
    cell->codes[0] = '.';
    cell->score = 1;
    cell->candidateCount = 1;
    cell->distances[0] = 400;
    cell->firstInkRow = 0;
    cell->lastInkRow = static_cast<int16_t>(mb.bottom - mb.top);
    if (LatinCell_LeansRight(cell) == 1) cell->codes[0] = ',';
    // added takes ownership, and the raw pointer put into chosen below stays valid because the
    // cell itself does not move.
    added->push_back(std::move(made));
    // Before the candidate that was at x when the call began.
    int at = Latin_Size(*chosen);
    if (x < k0)
      for (at = 0; at < Latin_Size(*chosen) && (*chosen)[static_cast<size_t>(at)] != before[static_cast<size_t>(x)];
           ++at) {
      }
    // Dots that fall before the same character keep the order of their components, as each goes
    // directly in front of it.
    chosen->insert(chosen->begin() + at, cell);
  }
}
