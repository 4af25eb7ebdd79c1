// Text blocks of a card on the deskewed working-scale edge map: recursive
// cuts along blank rows and columns, tidied boxes, block directions, the
// re-split of an oversized block, speck removal and a final tightening.
#include <algorithm>
#include <new>
#include <vector>

#include "CardStages.h"
#include "Profiles.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

// What a cut decision needs besides the block itself. listCount is the list's size just before
// this block is cut, so it grows within a pass as earlier blocks are split.
struct CutContext {
  const BlockImage& img;
  int pass;
  int listCount;
};

// Gap threshold of a cut, or -1 for no cut.
int NoCutUnlessPassTwo(int pass, int G) { return (pass == 2 && G > 6) ? 7 : -1; }

// Chooses the smallest gap at which the block may be cut, or -1 to forbid a cut. The rules go from
// strict to lenient, and their order matters because the first that applies decides.
int Layout_CutAtGaps(const CutContext& c, const LayoutRegion* block, int axis,
                     const ProfileRun* runs, int n) {
  const int s = c.img.s;
  const int t40 = 40 / s;
  int G = 0;
  long lengths = 0;
  for (const ProfileRun* r = runs; r != nullptr; r = r->next) {
    lengths += r->end - r->start + 1;
    if (r->next != nullptr) G = std::max(G, r->next->start - r->end - 1);
  }
  const int M = static_cast<int>(lengths / std::max(n, 1));
  const int w = Width1(block->Box());
  const int h = Height1(block->Box());
  const int W = c.img.width;
  const int H = c.img.height;
  if (G >= std::min(M, t40 - 2)) return t40 - 2;
  // The first pass cuts only by the rule above; finer gaps wait until later passes.
  if (c.pass == 0) return -1;
  // A block spanning over four fifths of one side of the map and a third of the other is probably
  // several blocks, so smaller gaps count. At s = 2 a gap of 10 gives 20 > 19 and a threshold of
  // 10.
  if (G * s > 19 && ((5 * w > 4 * W && 3 * h > H) || (5 * h > 4 * H && 3 * w > W))) return 20 / s;
  const bool small = (3 * h < 2 * H || 2 * w < W) && (2 * h < H || 3 * w < 2 * W);
  // Split carefully once there are several blocks. Since level holds the pass that made a block,
  // pass <= level means it was created during the current pass, by the cut on the other axis.
  if (c.listCount > 1 && (small || (block->cutAxis != axis && c.pass <= block->level))) {
    if (c.pass <= block->level) return NoCutUnlessPassTwo(c.pass, G);
    const bool fits = 2 * h < H ? (h >= std::min(H / 3, 6 * t40) && 2 * w >= W)
                                : (w >= std::min(W / 3, 6 * t40));
    if (!fits) return NoCutUnlessPassTwo(c.pass, G);
    return G * s > 19 ? G : NoCutUnlessPassTwo(c.pass, G);
  }
  const int m = std::min(t40 / 2, 8);
  if (G >= m) return m;
  // Reached only for gaps below m. At s = 2, m is 8 and a gap of 6 passes as 12 > 11: with three
  // runs the threshold is 6, with six runs it is 5.
  if (G * s > 11) return n < 5 ? 12 / s : G - 1;
  return -1;
}

// Splits block at the gaps of at least minGap (axis 0 rows, 1 columns) into
// parts; narrows it to its runs' span when nothing qualifies.
int32_t Layout_SplitAtGaps(LayoutRegion* block, int axis, int pass, const ProfileRun* runs,
                           int minGap, RegionChain* parts) {
  // The run list must not be empty, as its first element is read without a check; CutBlock calls
  // this only with two or more runs.
  const ProfileRun* last = runs;
  while (last->next != nullptr) last = last->next;
  auto emit = [&](int from, int to) {
    LayoutRegion* part = parts->Add(SpanOnAxis(block->Box(), axis, from, to), 2);
    if (part == nullptr) return false;
    part->cutAxis = axis;
    part->level = static_cast<int16_t>(pass);
    return true;
  };
  // Runs separated by less than minGap stay in one part. With runs 0-9, 12-20 and 40-55 and minGap
  // 8, the parts are 0-20 and 40-55.
  int start = runs->start;
  for (const ProfileRun* r = runs; r->next != nullptr; r = r->next) {
    if (minGap < 0 || r->next->start - r->end - 1 < minGap) continue;
    if (!emit(start, r->end)) return kCardNoMemory;
    start = r->next->start;
  }
  // Without a cut the block remains in the list, keeping its cutAxis and level; only its box
  // shrinks to the inked span.
  if (parts->count == 0) {
    block->SetBox(SpanOnAxis(block->Box(), axis, runs->start, last->end));
    return 0;
  }
  return emit(start, last->end) ? 0 : kCardNoMemory;
}

// One cut of one block along rows (axis 0) or columns (axis 1).
int32_t CutBlock(const CutContext& c, LayoutRegion* block, int axis, bool* drop,
                 RegionChain* parts) {
  *drop = false;
  const BlockImage& img = c.img;
  const int s = img.s;
  const CardBox box = block->Box();
  const int w = Width1(box);
  const int h = Height1(box);
  const int length = axis == 0 ? h : w;
  std::vector<int16_t> profile;
  try {
    profile.resize(length);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  // A profile over much of the map can carry background noise in every line, which would hide the
  // gaps at the fixed threshold of 1. Such blocks get a threshold measured from the profile.
  bool noise = false;
  if (axis == 1) {
    Layout_ColumnProfile(img.bits, img.width, box, profile.data());
    noise = c.pass == 1 && c.listCount == 1 && 2 * w > img.width;
  } else {
    if (s * (w - 1) > 160) {
      Layout_RowProfileNoSpecks(img.bits, img.width, box, profile.data());
    } else {
      Layout_RowProfile(img.bits, img.width, box, profile.data());
    }
    noise = (c.pass == 0 && c.listCount == 1 && 2 * h > img.height) ||
            (c.pass > block->level && 3 * h > 2 * img.height && 3 * w > 2 * img.width);
  }
  int threshold = 1;
  if (noise) {
    // Measured on a copy, so that the profile keeps its order for the run search.
    std::vector<int16_t> copy(profile);
    threshold = Layout_NoiseLevel(copy.data(), length);
  }
  RunList runs;
  int32_t rc = Layout_FindRuns(profile.data(), length, threshold, 0, 4 / s,
                               c.pass == 0 ? 8 / s : 4 / s, &runs.head, &runs.count, nullptr);
  if (rc != 0) return rc;
  // A block without any run is blank, and the caller removes it.
  if (runs.count == 0) {
    *drop = true;
    return 0;
  }
  if (runs.count == 1) {
    block->SetBox(SpanOnAxis(box, axis, runs.head->start, runs.head->end));
    return 0;
  }
  const int minGap = Layout_CutAtGaps(c, block, axis, runs.head, runs.count);
  return Layout_SplitAtGaps(block, axis, c.pass, runs.head, minGap, parts);
}

// Visits each block once for one axis. A block whose cut gives no parts and no drop stays in
// place, perhaps with a narrower box.
int32_t CutAll(const BlockImage& img, int pass, int axis, LayoutRegion** list, int16_t* count) {
  for (LayoutRegion* b = *list; b != nullptr;) {
    const CutContext c{img, pass, *count};
    RegionChain parts;
    bool drop = false;
    const int32_t rc = CutBlock(c, b, axis, &drop, &parts);
    if (rc != 0) return rc;
    if (drop || parts.count > 0) {
      *count = static_cast<int16_t>(*count - 1 + parts.count);
      b = ReplaceRegion(list, b, &parts);
    } else {
      b = b->next;
    }
  }
  return 0;
}

}  // namespace

int32_t Layout_CutBlocks(const BlockImage& img, const CardBox& card, LayoutRegion** list,
                         int16_t* count) {
  LayoutRegion* first = Layout_NewRegion();
  if (first == nullptr) return kCardNoMemory;
  first->SetBox(card);
  *list = first;
  *count = 1;
  // Each pass cuts columns first and then rows. If the first pass leaves a single block, a fourth
  // pass is allowed. A blank card loses its only block in the first column cut, which ends the
  // loop with a count of 0.
  int limit = 3;
  for (int pass = 0; pass < limit && *list != nullptr; ++pass) {
    int32_t rc = CutAll(img, pass, 1, list, count);
    if (rc == 0) rc = CutAll(img, pass, 0, list, count);
    if (rc != 0) return rc;
    if (pass == 0 && *count == 1) limit = 4;
  }
  return 0;
}

void Layout_TrimBlockMargins(const BlockImage& img, LayoutRegion* list) {
  for (LayoutRegion* b = list; b != nullptr; b = b->next) {
    // Only blocks produced by a row cut in pass 2 are tightened here, since level and cutAxis
    // record a part's origin.
    if (b->cutAxis != 0 || b->level != 2) continue;
    int empty = 1;
    const CardBox t = Layout_TightenBox(img.bits, img.width, b->Box(), 2, &empty);
    if (!empty) b->SetBox(t);
  }
}

namespace {

// Moves each edge outward while the next pixel line holds ink, at most 5.
void GrowEdges(const uint8_t* bits, int width, int height, LayoutRegion* b) {
  // Edges grow in the order top, bottom, left, right, so the side probes already cover the rows
  // gained above and below.
  for (int edge = 0; edge < 4; ++edge)
    for (int step = 0; step < 5; ++step) {
      CardBox line = b->Box();
      switch (edge) {
        case 0:
          // Setting step to 5 marks the map border. The test after the switch reads it before
          // Layout_BoxInk, so a line outside the map is never probed.
          if (b->top == 0) step = 5;
          line.top = line.bottom = static_cast<int16_t>(b->top - 1);
          break;
        case 1:
          if (b->bottom >= height - 1) step = 5;
          line.top = line.bottom = static_cast<int16_t>(b->bottom + 1);
          break;
        case 2:
          if (b->left == 0) step = 5;
          line.left = line.right = static_cast<int16_t>(b->left - 1);
          break;
        default:
          if (b->right >= width - 1) step = 5;
          line.left = line.right = static_cast<int16_t>(b->right + 1);
          break;
      }
      if (step == 5 || Layout_BoxInk(bits, width, line) == 0) break;
      switch (edge) {
        case 0: --b->top; break;
        case 1: ++b->bottom; break;
        case 2: --b->left; break;
        default: ++b->right; break;
      }
    }
}

}  // namespace

void Layout_GrowBlockEdges(const BlockImage& img, LayoutRegion* list) {
  const int t40 = 40 / img.s;
  for (LayoutRegion* b = list; b != nullptr; b = b->next)
    if (b->bottom - b->top >= t40 || b->right - b->left >= t40)
      GrowEdges(img.bits, img.width, img.height, b);
}

void Layout_GrowRegionEdges(const uint8_t* bits, int width, int height, LayoutRegion* b) {
  GrowEdges(bits, width, height, b);
}

// A neighbour counts only if it shares part of the block's x or y range and lies nearer than
// distance in the other direction. A purely diagonal neighbour does not disturb isolation, however
// close it is.
int Layout_IsIsolated(const LayoutRegion* list, const LayoutRegion* block, int distance) {
  const CardBox a = block->Box();
  for (const LayoutRegion* o = list; o != nullptr; o = o->next) {
    if (o == block) continue;
    const CardBox b = o->Box();
    const bool acrossX = RangeOverlap(a.left, a.right, b.left, b.right) >= 0;
    const bool acrossY = RangeOverlap(a.top, a.bottom, b.top, b.bottom) >= 0;
    if (acrossX && RangeGap(a.top, a.bottom, b.top, b.bottom) < distance) return 0;
    if (acrossY && RangeGap(a.left, a.right, b.left, b.right) < distance) return 0;
  }
  return 1;
}

void Layout_DropSmallBlocks(int s, LayoutRegion** list, int16_t* count) {
  // The limit is 10 at s = 1 or 2 and 5 at s = 4. In the last case a 5 by 5 block always goes,
  // while a 5 by 8 block goes only if it has no neighbour within 20.
  const int t = std::min(20 / s, 10);
  for (LayoutRegion* b = *list; b != nullptr;) {
    // The successor is read before the block may be dropped, as the block cannot be used
    // afterwards.
    LayoutRegion* next = b->next;
    const int w = Width1(b->Box());
    const int h = Height1(b->Box());
    const bool tiny = w <= t && h <= t;
    const bool speck = (w <= t && h <= 10) || (h <= t && w <= 10);
    if (tiny || (speck && Layout_IsIsolated(*list, b, 80 / s))) {
      Layout_DropRegion(list, b);
      --*count;
    }
    b = next;
  }
}

// Runs the block stages in order. Directions and the re-split can replace blocks, so specks are
// dropped only after both, and the final tightening sees just the survivors. A box outside the map
// gives success with no blocks. On a later error, blocks may still hold a partial list that the
// caller has to release.
int32_t Layout_FindTextBlocks(const uint8_t* map, int width, int height, int scale, int hint,
                              CardBox box, LayoutRegion** blocks, int16_t* count) {
  *blocks = nullptr;
  *count = 0;
  if (map == nullptr || width < 1 || height < 1 || scale < 1) return kCardBadArgument;
  box = Clamped(box, width, height);
  if (box.right < box.left || box.bottom < box.top) return 0;
  const BlockImage img{map, width, height, scale};
  int32_t rc = Layout_CutBlocks(img, box, blocks, count);
  if (rc != 0) return rc;
  Layout_TrimBlockMargins(img, *blocks);
  Layout_GrowBlockEdges(img, *blocks);
  if ((rc = Layout_SetBlockDirections(img, hint, blocks, count)) != 0) return rc;
  if ((rc = Layout_ResplitLargestBlock(map, width, height, scale, blocks, count)) != 0) return rc;
  Layout_DropSmallBlocks(scale, blocks, count);
  Layout_TightenRegions(map, width, *blocks, 2);
  return 0;
}
