// Text direction of each block and the analysis of big blocks, which may
// replace a block by one block per line (row or column run).
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Profiles.h"
#include "SelectKth.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

// Projects the box onto one axis and returns the inked runs found there. Run positions count from
// the box's own top or left edge, so callers must add that edge to get map coordinates. An empty
// box gives success with a count of 0.
int32_t RunsForDirection(const BlockImage& img, const CardBox& box, int mode, bool rows,
                         ProfileRun** runs, int16_t* count, int16_t* typical) {
  *count = 0;
  *typical = 0;
  const int length = rows ? Height1(box) : Width1(box);
  if (length < 1) return 0;
  std::vector<int16_t> profile;
  try {
    profile.resize(length);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  if (!rows) {
    Layout_ColumnProfile(img.bits, img.width, box, profile.data());
  } else if (mode == 1) {
    Layout_RowProfileNoSpecks(img.bits, img.width, box, profile.data());
  } else {
    Layout_RowProfile(img.bits, img.width, box, profile.data());
  }
  int threshold = 0;
  // Long profiles in mode 1 get a threshold from the mean of their middle third, which very full
  // and very blank lines hardly affect. With 90 lines, ranks 30 to 60 are averaged; a mean of 20
  // gives 20 / 6 = 3. The result is held between 1 and 5.
  if (mode == 1 && length > 40) {
    std::vector<int16_t> sorted(profile);
    const int n = length;
    SelectKthShort(sorted.data(), n, n / 3, 2 * n / 3);
    long sum = 0;
    for (int i = n / 3; i <= 2 * n / 3; ++i) sum += sorted[i];
    threshold = static_cast<int>(sum / (2 * n / 3 - n / 3 + 1)) / 6;
    if (threshold == 0) threshold = 1;
    if (threshold >= 6) threshold = 5;
  }
  const int bridge = rows ? (2 * (box.right - box.left) < img.width ? 1 : 0) : 1;
  int32_t rc = Layout_FindRuns(profile.data(), length, threshold, 0, bridge, 8 / img.s, runs, count,
                               nullptr);
  if (rc != 0) return rc;
  // A single column run leaves typical at 0, which does no harm in JudgeRuns because it uses that
  // value only for two or more runs.
  if ((rows && *count >= 1) || (!rows && *count >= 2))
    rc = Layout_TypicalRunLength(*runs, *count, typical);
  return rc;
}

// Judges whether the runs look like text lines along axis a (0 rows, 1 columns), returning a
// direction or 2 for undecided. Runs must come from the profile of the same axis. A single run in
// a very long box can yield the other axis: one column run in a 300 by 50 box returns 0, since 300
// > 5 * 50.
int JudgeRuns(const BlockImage& img, const CardBox& box, int a, int g, const RunList& runs) {
  const int s = img.s;
  const int t40 = 40 / s;
  const int w = Width1(box);
  const int h = Height1(box);
  const int along = a == 0 ? w : h;
  const int across = a == 0 ? h : w;
  // A single run may be thicker when the axis agrees with the guess g: at s = 1 the limit is 82
  // instead of 62.
  const int lim = a == g ? 2 * t40 + 2 : (3 * t40) / 2 + 2;
  const int n = runs.count;
  const int T = runs.typical;
  if (n == 2 && a == g && runs.head->next->start - runs.head->end > 4 && along > across + 10 &&
      across < 5 * t40)
    return a;
  // Lines of one text block have similar thickness. With T = 24 a run may differ by min(8, 10) = 8
  // before it counts as odd. One odd run is tolerated only among five or more runs in a clearly
  // elongated box.
  if (n >= 2 && T * s < 120) {
    int odd = 0;
    for (const ProfileRun* r = runs.head; r != nullptr; r = r->next)
      if (std::abs((r->end - r->start) - T) > std::min(T / 3, 10)) ++odd;
    if (odd == 0) return a;
    if (odd == 1) return (n >= 5 && along > across + 40) ? a : 2;
    return 2;
  }
  if (n >= 2) return 2;
  if (n == 1) {
    if (w > 5 * h) return 0;
    if (h > 5 * w) return 1;
    if (across <= lim && along > across + t40) return a;
  }
  return 2;
}

// Whether runs (of the tested axis' profile) show lines along that axis.
int CompareRunGaps(const BlockImage& img, const CardBox& box, const RunList& runs, int tested,
                   int earlier, int otherCount) {
  const int t40 = 40 / img.s;
  int similar = 0;
  int gaps = 0;
  int G = 0;
  for (const ProfileRun* r = runs.head; r != nullptr && r->next != nullptr; r = r->next) {
    const int l1 = r->end - r->start;
    const int l2 = r->next->end - r->next->start;
    if (std::abs(l1 - l2) < std::min(std::min(l1, l2) / 2, t40)) ++similar;
    // Run ends are inclusive, so this difference is one more than the number of blank lines; gap >
    // 3 therefore means at least three blank lines.
    const int gap = r->next->start - r->end;
    if (gap > 3) {
      ++gaps;
      G = std::max(G, gap);
    }
  }
  const int n = runs.count;
  // Three signs are counted: neighbouring runs of similar length, enough real gaps, and one gap
  // above 7. Four runs of equal length 20 separated by gaps of 8 give similar = 3 and gaps = 3, so
  // all three signs hold.
  const int signs = (2 * similar >= n || similar > 2) + (2 * gaps >= n || gaps > 2) + (G > 7);
  const int along = tested == 0 ? Width1(box) : Height1(box);
  const int across = tested == 0 ? Height1(box) : Width1(box);
  // Two signs are still not enough alone: the box must also be longer along the tested axis, or
  // the other axis must have fewer runs.
  if (signs >= 2 && (along > across + t40 || otherCount < n)) return tested;
  if (Width1(box) > 79 || Height1(box) > 79) return earlier;
  if (n >= 2 && G > 4) return tested;
  return earlier;
}

// Exchanging the axes of both boxes for guess 1 lets one overlap test serve both directions. Guess
// 2 is tested like guess 0.
bool HasAlignedNeighbour(const LayoutRegion* list, const LayoutRegion* block, int guess) {
  const CardBox a = guess == 1 ? Exchanged(block->Box()) : block->Box();
  for (const LayoutRegion* o = list; o != nullptr; o = o->next) {
    if (o == block) continue;
    const CardBox b = guess == 1 ? Exchanged(o->Box()) : o->Box();
    if (Layout_OverlapFourFifthsOfShorter(a, b)) return true;
  }
  return false;
}

// Splits a line block at its largest gap along the lines when it is wide.
int32_t SplitAtLargestGap(const BlockImage& img, LayoutRegion* b, int d, RegionChain* out) {
  const int t40 = 40 / img.s;
  const int length = d == 0 ? Width1(b->Box()) : Height1(b->Box());
  RunList runs;
  // The profile is taken across the lines' direction: a row line is examined by its columns, so
  // the gaps found are those between words or fields.
  int32_t rc = d == 0 ? RunsForDirection(img, b->Box(), 0, false, &runs.head, &runs.count,
                                         &runs.typical)
                      : RunsForDirection(img, b->Box(), 0, true, &runs.head, &runs.count,
                                         &runs.typical);
  if (rc != 0) return rc;
  int G = 0;
  const ProfileRun* before = nullptr;
  int small = 0;
  int gaps = 0;
  for (const ProfileRun* r = runs.head; r != nullptr && r->next != nullptr; r = r->next) {
    const int gap = r->next->start - r->end - 1;
    ++gaps;
    if (gap < 6) ++small;
    if (gap > G) {
      G = gap;
      before = r;
    }
  }
  // With fewer than two runs, or no blank line between them, out stays empty and the caller keeps
  // the line whole.
  if (before == nullptr) return 0;
  // The gap must be large for the line's length or stand out from the others. At s = 1 a line of
  // length 150 splits at a gap above 50, one of 300 at a gap above 60. A gap of 80 also suffices
  // if it is the only one or all others are below 6.
  const bool split = G > std::min(length / 3, 90) || (length > 4 * t40 && G > 60) ||
                     (runs.count == 2 && G >= 2 * t40) ||
                     (G >= 2 * t40 && small == gaps - 1);
  if (!split) return 0;
  CardBox first = b->Box();
  CardBox second = b->Box();
  // Run offsets become map coordinates here, and the blank gap goes to neither half. With left =
  // 100, a run ending at 40 and the next starting at 130, the halves end at 140 and start at 230.
  if (d == 0) {
    first.right = static_cast<int16_t>(b->left + before->end);
    second.left = static_cast<int16_t>(b->left + before->next->start);
  } else {
    first.bottom = static_cast<int16_t>(b->top + before->end);
    second.top = static_cast<int16_t>(b->top + before->next->start);
  }
  for (const CardBox& part : {first, second}) {
    LayoutRegion* r = out->Add(part, d);
    if (r == nullptr) return kCardNoMemory;
    r->cutAxis = b->cutAxis;
  }
  return 0;
}

// One block per run (direction d), each tightened, wide ones split once.
int32_t RegionsFromRuns(const BlockImage& img, const LayoutRegion* block, int d,
                        const RunList& runs, RegionChain* out) {
  for (const ProfileRun* r = runs.head; r != nullptr; r = r->next) {
    CardBox b = Clamped(SpanOnAxis(block->Box(), d == 0 ? 0 : 1, r->start, r->end), img.width, img.height);
    int empty = 1;
    const CardBox t = Layout_TightenBox(img.bits, img.width, b, 2, &empty);
    // A box reported as empty keeps its untightened extent, so each run still yields a region.
    if (!empty) b = t;
    RegionChain one;
    LayoutRegion* line = one.Add(b, d);
    if (line == nullptr) return kCardNoMemory;
    line->cutAxis = d;
    const int length = d == 0 ? Width1(b) : Height1(b);
    const int extent = d == 0 ? img.width : img.height;
    RegionChain halves;
    // Only lines longer than a third of the map are examined for a split, and the halves are not
    // split again.
    if (3 * length > extent) {
      const int32_t rc = SplitAtLargestGap(img, line, d, &halves);
      if (rc != 0) return rc;
    }
    // Exactly one of the two chains is handed over, so a line appears in out either whole or as
    // its two halves.
    out->TakeAll(halves.count > 0 ? &halves : &one);
  }
  return 0;
}

// Cuts a big undecided block along the axis with the larger gap.
int32_t ChooseCutAxis(const BlockImage& img, const LayoutRegion* block, RegionChain* out) {
  RunList rows;
  RunList cols;
  int32_t rc = RunsForDirection(img, block->Box(), 0, true, &rows.head, &rows.count, &rows.typical);
  if (rc == 0)
    rc = RunsForDirection(img, block->Box(), 0, false, &cols.head, &cols.count, &cols.typical);
  if (rc != 0) return rc;
  const int gr = Layout_LargestRunGap(rows.head);
  const int gc = Layout_LargestRunGap(cols.head);
  // Equal gaps favour a cut into rows.
  const int axis = gr >= gc ? 0 : 1;
  const int G = std::max(gr, gc);
  // The gap must reach a fifth of 40 / s: 8 at s = 1, 4 at s = 2. Below that the block stays
  // whole, with out empty.
  if (G == 0 || 5 * G < 40 / img.s) return 0;
  RunList& runs = axis == 0 ? rows : cols;
  // The merge limit lies just under the largest gap, so that small gaps inside the parts do not
  // cut them further.
  Layout_MergeCloseRuns(runs.head, G - 1, &runs.count);
  if (runs.count < 2) return 0;
  for (const ProfileRun* r = runs.head; r != nullptr; r = r->next) {
    LayoutRegion* x = out->Add(Clamped(SpanOnAxis(block->Box(), axis, r->start, r->end), img.width, img.height), 2);
    if (x == nullptr) return kCardNoMemory;
    x->cutAxis = axis;
  }
  return 0;
}

// Marks a block whose direction stays undecided; SplitBigBlock turns it into direction 2 and may
// still cut the block.
enum : int { kFallback = -1 };

// Direction of a big block from its runs (0, 1 or the fallback).
int32_t DecideBig(const BlockImage& img, const LayoutRegion* list, const LayoutRegion* block,
                  int g, RunList* rows, RunList* cols, int* result) {
  const int t40 = 40 / img.s;
  const CardBox box = block->Box();
  const int w = Width1(box);
  const int h = Height1(box);
  // Evidence against the guess: a decision that differs from g is doubted when another block lines
  // up with this one in the guessed direction.
  auto aligned = [&](int decided) {
    return decided != g && HasAlignedNeighbour(list, block, g);
  };
  int32_t rc = 0;
  // The guessed axis is examined first, and the other axis is profiled only if that gives no
  // answer. Hint 2 shares the path of hint 1, starting with columns.
  if (g == 0) {
    if ((rc = RunsForDirection(img, box, 0, true, &rows->head, &rows->count, &rows->typical)) != 0)
      return rc;
    const int nR = rows->count;
    if (h > 2 * t40 && w > 6 * h) return *result = 0, 0;
    if (JudgeRuns(img, box, 0, g, *rows) == 0) return *result = 0, 0;
    if ((rc = RunsForDirection(img, box, 0, false, &cols->head, &cols->count, &cols->typical)) != 0)
      return rc;
    const int nC = cols->count;
    int r = JudgeRuns(img, box, 1, g, *cols);
    // Columns looking like lines is not final when there are several row runs; their gaps may
    // bring the decision back to 0.
    if (r == 1 && nR >= 2) r = CompareRunGaps(img, box, *rows, 0, 1, nC);
    if (r == 0) return *result = 0, 0;
    // Overturning a guess of 0 needs more than the runs: a box more than twice as wide as high, or
    // one with an aligned neighbour, ends undecided instead of as columns.
    if (r == 1) {
      *result = ((w > 2 * h && w > 40) || aligned(1)) ? kFallback : 1;
      return 0;
    }
    const bool large = !(std::min(w, h) < 81 || h <= w + 40);
    if ((3 * w > 2 * img.width && w > 3 * h) || (w > h && nC < 5 * nR && !large)) {
      *result = 0;
    } else {
      *result = kFallback;
    }
    return 0;
  }
  if ((rc = RunsForDirection(img, box, 0, false, &cols->head, &cols->count, &cols->typical)) != 0)
    return rc;
  const int nC = cols->count;
  // A very tall block skips the judgement and takes g itself. For g = 1 that settles it as
  // columns; for g = 2 the value 2 sends it on to the row test.
  int r = (w > 2 * t40 && h > 6 * w) ? g : JudgeRuns(img, box, 1, g, *cols);
  if (r == 1) {
    *result = (g != 1 && aligned(1)) ? kFallback : 1;
    return 0;
  }
  if ((rc = RunsForDirection(img, box, 0, true, &rows->head, &rows->count, &rows->typical)) != 0)
    return rc;
  const int nR = rows->count;
  r = JudgeRuns(img, box, 0, g, *rows);
  if (r == 0 && nC >= 2) r = CompareRunGaps(img, box, *cols, 1, 0, nR);
  if (r == 1) {
    *result = (g != 1 && aligned(1)) ? kFallback : 1;
    return 0;
  }
  // Rows against a guess of 1 or 2 are accepted only for a block that is not tall, or is under 41
  // high, and has no neighbour aligned in the guessed direction.
  if (r == 0) {
    *result = ((h <= 2 * w || h < 41) && !aligned(0)) ? 0 : kFallback;
    return 0;
  }
  const bool large = !(std::min(w, h) < 81 || w <= h + 40);
  if ((3 * h > 2 * img.height && h > 3 * w) || (h > w && nR < 5 * nC && !large)) {
    *result = g == 1 ? 1 : kFallback;
  } else {
    *result = kFallback;
  }
  return 0;
}

// Sets the block's direction and, where lines or cuts are found, fills out with the blocks that
// are to replace it. An empty out means the block itself stays in the list, which is why its
// direction is set in every successful case.
int32_t SplitBigBlock(const BlockImage& img, LayoutRegion* list, LayoutRegion* block, int g,
                      RegionChain* out) {
  RunList rows;
  RunList cols;
  int result = kFallback;
  int32_t rc = DecideBig(img, list, block, g, &rows, &cols, &result);
  if (rc != 0) return rc;
  if (result == 0 || result == 1) {
    RunList& runs = result == 0 ? rows : cols;
    if (runs.head == nullptr) {
      // The list on that axis was not needed for the decision.
      rc = RunsForDirection(img, block->Box(), 0, result == 0, &runs.head, &runs.count,
                            &runs.typical);
      if (rc != 0) return rc;
    }
    block->direction = result;
    if (runs.count == 0) return 0;
    return RegionsFromRuns(img, block, result, runs, out);
  }
  block->direction = 2;
  const int w = Width1(block->Box());
  const int h = Height1(block->Box());
  // An undecided block is cut only if it dominates the map. On a 300 by 180 map, that means wider
  // than 200 and higher than 90, or wider than 150 and higher than 120.
  if ((3 * w > 2 * img.width && 2 * h > img.height) || (2 * w > img.width && 3 * h > 2 * img.height))
    return ChooseCutAxis(img, block, out);
  return 0;
}

}  // namespace

int32_t Layout_RowRunsForDirection(const BlockImage& img, const CardBox& box, int mode,
                                   ProfileRun** runs, int16_t* count, int16_t* typical) {
  return RunsForDirection(img, box, mode, true, runs, count, typical);
}

int32_t Layout_ColumnRunsForDirection(const BlockImage& img, const CardBox& box, int mode,
                                      ProfileRun** runs, int16_t* count, int16_t* typical) {
  return RunsForDirection(img, box, mode, false, runs, count, typical);
}

// Blocks large on both sides go through run analysis and may be replaced; the others get a
// direction from shape, isolation and hint alone. On an error the list may already hold some
// replaced blocks.
int32_t Layout_SetBlockDirections(const BlockImage& img, int hint, LayoutRegion** list,
                                  int16_t* count) {
  const int s = img.s;
  const int t40 = 40 / s;
  // The size from which a block is analysed: 102 at s = 1, 52 at s = 2.
  const int c = 200 / (2 * s) + 2;
  for (LayoutRegion* b = *list; b != nullptr;) {
    const int w = Width1(b->Box());
    const int h = Height1(b->Box());
    if (w >= c && h >= c) {
      int g = hint;
      // An extreme shape outweighs the caller's hint, and any hint other than 0 or 1 becomes 2,
      // undecided.
      if (w > t40 && h > 10 * w) {
        g = 1;
      } else if (h > t40 && w > 10 * h) {
        g = 0;
      }
      if (g != 0 && g != 1) g = 2;
      RegionChain parts;
      const int32_t rc = SplitBigBlock(img, *list, b, g, &parts);
      if (rc != 0) return rc;
      // One block leaves and its parts enter: with 5 blocks in the list, a split into 3 gives 7.
      if (parts.count > 0) {
        *count = static_cast<int16_t>(*count - 1 + parts.count);
        b = ReplaceRegion(list, b, &parts);
      } else {
        b = b->next;
      }
      continue;
    }
    // A clearly elongated block with no near neighbour follows its own shape, whatever the hint
    // says.
    if (w > 3 * h && h > 40 && w > 120 && Layout_IsIsolated(*list, b, 80 / s)) {
      b->direction = 0;
    } else if (h > 3 * w && w > 40 && h > 120 && Layout_IsIsolated(*list, b, 80 / s)) {
      b->direction = 1;
    } else if (hint == 1) {
      // A hint of 1 gives way to undecided when the block is wider than high and not too thin. At
      // s = 1 a 60 by 30 block gets 2, while a 60 by 18 block keeps 1.
      b->direction = (w > h && 2 * h > t40) ? 2 : 1;
    } else if (hint == 0) {
      b->direction = (h > w && 2 * w > s) ? 2 : 0;
    } else {
      b->direction = 2;
    }
    b = b->next;
  }
  return 0;
}
