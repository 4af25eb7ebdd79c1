// The lines of a block from its projection runs across its direction, and
// the direction most regions of a list run in.
#include <algorithm>
#include <cstdlib>

#include "Profiles.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

// Regions of other directions add only to the total, so they can deny a majority, but an unopposed
// direction needs none: two of direction 0 among five win if none is of direction 1. A single
// region never overrides the hint, and an empty list returns it.
int Layout_MajorityDirection(const LayoutRegion* list, int hint) {
  int nh = 0;
  int nv = 0;
  const int count = CountRegions(list);
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    nh += r->direction == 0;
    nv += r->direction == 1;
  }
  const int half = count >> 1;
  if (nh > 1 && (nh > half || nv == 0)) return 0;
  if (nv > 1 && (nv > half || nh == 0)) return 1;
  return hint;
}

// Each run left after the joining step becomes one new line that keeps the box's full extent along
// the text; the caller owns the list. On failure *lines stays null and *count 0.
int32_t Layout_LinesByProjection(const LineCanvas& img, const LayoutRegion* region, int d,
                                 LayoutRegion** lines, int16_t* count, int16_t* typical) {
  *lines = nullptr;
  *count = 0;
  *typical = 0;
  const CardBox box = region->Box();
  RunList runs;
  int32_t rc = d == 1 ? Layout_ColumnRuns(img.bits, img.width, box, 0, &runs.head, &runs.count)
                      : Layout_RowRuns(img.bits, img.width, box, 0, &runs.head, &runs.count);
  if (rc != 0) return rc;
  const int across = Across(box, d);
  if (runs.count == 2 && Width1(box) < 120 && Height1(box) < 120) {
    const ProfileRun* a = runs.head;
    const ProfileRun* b = a->next;
    const int la = a->end - a->start;
    const int lb = b->end - b->start;
    // Two runs may really be one line when their lengths differ by over a third of the box, or
    // when less than 6 separates them: 30 and 12 in a box 50 across give 54 > 50. A similar
    // neighbour in the list must still confirm it.
    if (3 * std::abs(la - lb) > across || b->start - a->end < 6) {
      const CardBox me = d == 1 ? Exchanged(box) : box;
      for (const LayoutRegion* n : {region->prev, region->next}) {
        if (n == nullptr || n->direction != d || n->pieces != nullptr) continue;
        if (Width1(n->Box()) >= 120 || Height1(n->Box()) >= 120) continue;
        const CardBox nb = d == 1 ? Exchanged(n->Box()) : n->Box();
        if (!Layout_OverlapFourFifthsOfShorter(me, nb)) continue;
        if (5 * std::abs(Across(n->Box(), d) - across) > across) continue;
        // The second run is stretched back over the first and the gap, so the head can be dropped.
        // This must precede the typical length, which then sees one run.
        a->next->start = a->start;  // the two runs are one
        ProfileRun* gone = runs.head;
        runs.head = gone->next;
        delete gone;
        runs.count = 1;
        break;
      }
    }
  }
  if ((rc = Layout_TypicalRunLength(runs.head, runs.count, typical)) != 0) return rc;
  RegionChain out;
  const int origin = d == 1 ? box.left : box.top;
  for (const ProfileRun* r = runs.head; r != nullptr; r = r->next) {
    CardBox b = box;
    if (d == 1) {
      b.left = static_cast<int16_t>(origin + r->start);
      b.right = static_cast<int16_t>(std::min<int>(origin + r->end, box.right));
    } else {
      b.top = static_cast<int16_t>(origin + r->start);
      b.bottom = static_cast<int16_t>(std::min<int>(origin + r->end, box.bottom));
    }
    if (out.Add(b, d) == nullptr) return kCardNoMemory;
  }
  *count = static_cast<int16_t>(out.count);
  *lines = out.Release();
  return 0;
}
