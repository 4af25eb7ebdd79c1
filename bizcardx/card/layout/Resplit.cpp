// Re-split of an oversized block: its pixels are copied out, components
// that cannot be text (rules, frames, bars, the largest shape) are erased,
// and the cleaned copy is cut again by projection.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Profiles.h"
#include "layout/Components.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

int CompW(const InkComponent* c) { return c->right - c->left + 1; }
int CompH(const InkComponent* c) { return c->bottom - c->top + 1; }

}  // namespace

// Erases components too thin, too big or too bar-like for text, then the largest of the rest if it
// is more than 31 pixels on both sides. The sizes scale with s, which must not be 0.
void Layout_EraseGraphics(uint8_t* crop, int stride, int cropW, int cropH, int s,
                          ComponentSet* set) {
  const int t40 = 40 / s;
  InkComponent* largest = nullptr;
  long largestArea = -1;
  for (InkComponent* c = set->head; c != nullptr; c = c->next) {
    const int w = CompW(c);
    const int h = CompH(c);
    const int m = c->widestSpan;
    // Long strokes whose widest row span is under 6 pixels count as rules or frames, and single
    // pixels as specks.
    const bool thin = (m < 6 && (w > 30 || h > 30)) || (w == 1 && h == 1);
    // With s = 1 and a crop 300 high, a component goes when it is at least 150 high and more than
    // 120 wide; the second half exchanges the roles.
    const bool big = (h >= std::min(cropH / 2, 5 * t40) && w > 3 * t40) ||
                     (w >= std::min(cropW / 2, 5 * t40) && h > 3 * t40);
    // A bar is wide and has a row filled over more than two thirds of its width: at w = 90 a span
    // of 61 is enough, since 183 > 180.
    const bool bar = w >= std::min(cropW / 2, 80) && 3 * m > 2 * w;
    if (thin || big || bar) {
      Layout_EraseComponent(crop, stride, c);
      continue;
    }
    // Just the components that passed the tests compete for largest, so one already erased cannot
    // hide the next.
    if (static_cast<long>(w) * h > largestArea) {
      largestArea = static_cast<long>(w) * h;
      largest = c;
    }
  }
  if (largest != nullptr && largest->bottom - largest->top > 30 && largest->right - largest->left > 30)
    Layout_EraseComponent(crop, stride, largest);
}

// A harsher round for a crop that stayed in one piece. It uses the same component set as
// Layout_EraseGraphics and skips those marked erased.
void Layout_EraseStrokeComponents(uint8_t* crop, int stride, int s, ComponentSet* set) {
  // The width limit is 120 for s = 1 and 60 for s = 2, and does not sink below 60.
  const int T = std::max(3 * (40 / s), 60);
  for (InkComponent* c = set->head; c != nullptr; c = c->next) {
    if (c->erased) continue;
    const int w = CompW(c);
    const int h = CompH(c);
    if (w >= T && 3 * c->widestSpan > 2 * w) {
      Layout_EraseComponent(crop, stride, c);
    } else if (w > 30 || h > 30) {
      int narrow = 0;
      for (int i = 0; i < c->spanRefs.count; ++i) {
        const auto* sp = static_cast<const ComponentRowSpan*>(c->spanRefs.items[i]);
        if (sp->x1 - sp->x0 < 6) ++narrow;
      }
      // The number of narrow row spans is held against the height: a component 40 high goes with
      // 27 of them (81 > 80) and stays with 26.
      if (3 * narrow > 2 * h) Layout_EraseComponent(crop, stride, c);
    }
  }
}

namespace {

// Cuts a block at its wide gaps into parts. The caller must pass at least two runs, as the first
// is read unchecked. If no cut is made, parts stays empty and the block itself is trimmed from
// first run to last.
int32_t RecutAtGaps(LayoutRegion* block, int axis, int pass, int single, int s,
                    const RunList& runs, RegionChain* parts) {
  const int t40 = 40 / s;
  const int G = Layout_LargestRunGap(runs.head);
  const int m = std::min(t40 / 2, 8);
  // The value -1 means no cut. At s = 1, m is 8, so a largest gap of 8 or more allows cuts at gaps
  // from 7. At s = 2 a sole block in the second pass with G = 6 also qualifies (6 * 2 > 11) and is
  // cut at gaps from 5.
  int minGap = -1;
  if (G >= m) {
    minGap = m - 1;
  } else if (pass == 1 && single && G * s > 11) {
    minGap = G - 1;
  }
  const ProfileRun* last = runs.head;
  while (last->next != nullptr) last = last->next;
  auto emit = [&](int a, int b) -> bool {
    LayoutRegion* r = parts->Add(SpanOnAxis(block->Box(), axis, a, b), block->direction);
    if (r != nullptr) r->cutAxis = axis;
    return r != nullptr;
  };
  int start = runs.head->start;
  if (minGap >= 0) {
    for (const ProfileRun* r = runs.head; r->next != nullptr; r = r->next) {
      if (r->next->start - r->end - 1 < minGap) continue;
      if (!emit(start, r->end)) return kCardNoMemory;
      start = r->next->start;
    }
  }
  if (parts->count == 0) {
    block->SetBox(SpanOnAxis(block->Box(), axis, runs.head->start, last->end));
    return 0;
  }
  return emit(start, last->end) ? 0 : kCardNoMemory;
}

// Two passes of cuts over the cleaned crop, each block cut along its own
// direction first.
int32_t RecutCrop(const uint8_t* crop, int cropW, int cropH, int s, int direction,
                  RegionChain* out) {
  const BlockImage img{crop, cropW, cropH, s};
  RegionChain list;
  if (list.Add(MakeBox(0, 0, cropW - 1, cropH - 1), direction) == nullptr) return kCardNoMemory;
  for (int pass = 0; pass < 2; ++pass)
    for (int order = 0; order < 2; ++order)
      for (LayoutRegion* b = list.head; b != nullptr;) {
        // Horizontal blocks are cut by rows first and by columns in the second order; other
        // directions, including 2, start with columns.
        const int axis = (b->direction == 0) == (order == 0) ? 0 : 1;
        RunList runs;
        const int32_t rc = axis == 0 ? Layout_RowRunsForDirection(img, b->Box(), 1, &runs.head,
                                                                  &runs.count, &runs.typical)
                                     : Layout_ColumnRunsForDirection(img, b->Box(), 1, &runs.head,
                                                                     &runs.count, &runs.typical);
        if (rc != 0) return rc;
        RegionChain parts;
        // No runs means no ink, and replacing by an empty chain drops the block.
        if (runs.count == 0) {
          b = ReplaceRegion(&list.head, b, &parts);
          continue;
        }
        if (runs.count == 1) {
          b->SetBox(Clamped(SpanOnAxis(b->Box(), axis, runs.head->start, runs.head->end), cropW, cropH));
          b = b->next;
          continue;
        }
        const int single = list.head != nullptr && list.head->next == nullptr;
        const int32_t rc2 = RecutAtGaps(b, axis, pass, single, s, runs, &parts);
        if (rc2 != 0) return rc2;
        // With no parts the block was trimmed in place and stays linked. New parts wait for the
        // next order or pass, since the walk goes on behind them.
        b = parts.count > 0 ? ReplaceRegion(&list.head, b, &parts) : b->next;
      }
  out->Adopt(list.Release());
  return 0;
}

// A clearly elongated block keeps the parent's direction p: for p = 0, 200 by 100 gives 0. So does
// a small, nearly square one, with sides up to 120 and at most 20 apart. The rest become 2,
// undecided.
int SubBlockDirection(int p, const CardBox& b) {
  const int w = Wd(b);
  const int h = Ht(b);
  if (p == 0 && w > h + 40) return 0;
  if (p == 1 && h > w + 40) return 1;
  if (2 * std::abs(w - h) <= 40 && w <= 120 && h <= 120) return p;
  return 2;
}

}  // namespace

int32_t Layout_ResplitLargestBlock(const uint8_t* img, int width, int height, int s,
                                   LayoutRegion** list, int16_t* count) {
  LayoutRegion* parent = nullptr;
  long best = -1;
  for (LayoutRegion* b = *list; b != nullptr; b = b->next) {
    const long area = static_cast<long>(Wd(b->Box())) * Ht(b->Box());
    if (area > best) {
      best = area;
      parent = b;
    }
  }
  if (parent == nullptr) return 0;
  const int w = Wd(parent->Box());
  const int h = Ht(parent->Box());
  // For an image 300 wide and 240 high the block must be over 80 high and over 150 wide, or over
  // 120 high and over 100 wide. Smaller ones are left as they are, which is no error.
  if (!((h > std::min(height / 3, 80) && 2 * w > width) || (2 * h > height && 3 * w > width)))
    return 0;
  const CardBox box = parent->Box();
  // The crop starts on a byte boundary. A box from 21 to 100 in a wide enough image takes bytes 2
  // to 12, so stride is 11 and cropW is 88, and crop column 0 is image column 16.
  const int stride = std::min((box.right + 8) / 8, BilevelStride(width)) - box.left / 8;
  const int cropW = 8 * stride;
  const int cropH = box.bottom - box.top + 1;
  std::vector<uint8_t> crop;
  try {
    crop.assign(static_cast<size_t>(stride) * cropH, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  Layout_CropBox(img, width, box, crop.data());
  std::vector<uint8_t> work(crop);
  ComponentSet set;
  int32_t rc = Layout_LabelComponents(work.data(), stride, cropW, cropH, &set);
  if (rc != 0) return rc;
  Layout_EraseGraphics(work.data(), stride, cropW, cropH, s, &set);
  RegionChain subs;
  if ((rc = RecutCrop(work.data(), cropW, cropH, s, parent->direction, &subs)) != 0) return rc;
  auto oversized = [&] {
    return (2 * width < 3 * cropW && height < 2 * cropH) ||
           (2 * height < 3 * cropH && width < 2 * cropW);
  };
  if (subs.count == 1 && oversized()) {
    Layout_FreeRegionList(&subs.head);
    // The regions are freed already; Release then resets tail and count, so that the second cut
    // adopts into an empty chain.
    subs.Release();
    Layout_EraseStrokeComponents(work.data(), stride, s, &set);
    if ((rc = RecutCrop(work.data(), cropW, cropH, s, parent->direction, &subs)) != 0) return rc;
  }
  if (subs.count <= 1) {
    // The block stays whole.
    if (subs.count == 1)
      parent->direction = SubBlockDirection(parent->direction, MakeBox(0, 0, cropW - 1, cropH - 1));
    return 0;
  }
  for (LayoutRegion* b = subs.head; b != nullptr; b = b->next) {
    // Growing reads the crop's pixels, so it must come before the box is moved to image
    // coordinates.
    Layout_GrowRegionEdges(work.data(), cropW, cropH, b);
    b->direction = SubBlockDirection(parent->direction, b->Box());
    const int shift = box.left - box.left % 8;
    b->top = static_cast<int16_t>(b->top + box.top);
    b->bottom = static_cast<int16_t>(b->bottom + box.top);
    // The crop may hold up to 7 columns left of the box and some to its right, because it is made
    // of whole bytes; the clamp keeps the result inside the parent.
    b->left = static_cast<int16_t>(std::clamp(b->left + shift, static_cast<int>(box.left), static_cast<int>(box.right)));
    b->right = static_cast<int16_t>(std::clamp(b->right + shift, static_cast<int>(box.left), static_cast<int>(box.right)));
    b->level = 0;
  }
  *count = static_cast<int16_t>(*count - 1 + subs.count);
  // This frees parent and empties subs, so the directions and the count had to be worked out
  // before it.
  ReplaceRegion(list, parent, &subs);
  return 0;
}
