// Last steps of line building: long lines split at one dominant gap,
// non-text regions filtered, boxes widened where strokes were clipped, and
// a default piece for every line without pieces.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Profiles.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

// These passes work in place on one linked list of lines, adjusting *count with each removal or
// insertion. Splitting and filtering read Box() in the horizontal frame, go through ImageBox() to
// reach pixels, and hand on a nonzero status from the run builders. Edge refinement instead probes
// Box() directly against the image, so vertical lines must be back in image coordinates before it.
// Default pieces copy the box as it stands, so they belong after the step that moves edges.
int32_t Layout_SplitLongLines(const LineCanvas& img, LayoutRegion** list, int16_t* count) {
  for (LayoutRegion* r = *list; r != nullptr; r = r->next) {
    const CardBox b = r->Box();  // horizontal frame
    const int E = r->direction == 0 ? img.width : img.height;
    const int length = Wd(b) + 1;
    const int thick = Ht(b) + 1;
    // For E = 640 the bound is min(220, 200) = 200, for E = 500 it is 150. Lines no longer than
    // that, thick ones and lines that already have pieces stay whole.
    if (r->pieces != nullptr || length <= std::min(E / 2 - 100, 200) || thick >= 60) continue;
    RunList runs;
    const int32_t rc = r->direction == 0
                           ? Layout_ColumnRuns(img.bits, img.width, ImageBox(r), 1, &runs.head, &runs.count)
                           : Layout_RowRuns(img.bits, img.width, ImageBox(r), 1, &runs.head, &runs.count);
    if (rc != 0) return rc;
    int G = 0, G2 = 0, small = 0;
    const ProfileRun* before = nullptr;
    for (const ProfileRun* x = runs.head; x != nullptr && x->next != nullptr; x = x->next) {
      const int g = x->next->start - x->end;
      if (g < 42) ++small;
      // On a tie the first gap stays in G and G2 rises to the same value, which then fails the G >
      // 2 * G2 test below.
      if (g > G) {
        G2 = G;
        G = g;
        before = x;
      } else if (g > G2) {
        G2 = g;
      }
    }
    if (before == nullptr) continue;
    // Runs less small gaps gives the number of groups set apart by gaps of 42 or more: 9 runs with
    // 7 small gaps leave p = 2, so one wide gap.
    const int p = runs.count - small;
    const int t1 = thick - 1;
    // With t1 = 30 a single wide gap must exceed min(90, 120) = 90; among several, the widest must
    // be more than twice the next.
    const bool wide = (p == 2 && G > std::min(3 * t1, 120)) || (p >= 3 && G > 2 * G2);
    const int firstLen = before->end;
    const int secondLen = length - before->next->start;
    // Run positions count from the box's left end, so they serve as part lengths. With t1 = 30
    // both parts must pass 60 and at least one of them 150.
    if (!wide || firstLen <= 2 * t1 || secondLen <= 2 * t1 ||
        (firstLen <= 5 * t1 && secondLen <= 5 * t1))
      continue;
    LayoutRegion* tail = Layout_NewRegion();
    if (tail == nullptr) return kCardNoMemory;
    tail->SetBox(MakeBox(b.left + before->next->start, b.top, b.right, b.bottom));
    tail->direction = r->direction;
    r->right = static_cast<int16_t>(b.left + before->end);
    InsertAfter(list, r, tail);
    ++*count;
    // Going on from the tail leaves both halves unexamined, so one call splits a line at most
    // once.
    r = tail;
  }
  return 0;
}

// Works in the frame of line: a region level with it or stacked with it, and nearer than reach, is
// company enough to return 0. Height 15 gives a reach of 30; the cap of 80 applies from height 40
// on.
int Layout_IsLoneMark(const LayoutRegion* list, const LayoutRegion* line) {
  const CardBox b = line->Box();
  const int reach = std::min(2 * Ht(b), 80);
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    if (r == line) continue;
    const CardBox o = FrameBox(r, line->direction);
    if (RangeOverlap(b.top, b.bottom, o.top, o.bottom) >= 0 && RangeGap(b.left, b.right, o.left, o.right) < reach)
      return 0;
    if (RangeOverlap(b.left, b.right, o.left, o.right) >= 0 && RangeGap(b.top, b.bottom, o.top, o.bottom) < reach)
      return 0;
  }
  return 1;
}

// Looks for signs of text and calls the region a picture when it finds none. The answer goes to
// *picture, which stays 0 on failure; the return value is the status.
int32_t Layout_IsPicture(const LineCanvas& img, LayoutRegion* line, int* picture) {
  *picture = 0;
  LayoutRegion* row[256];
  const int n = Layout_CollectRowNeighbours(line, 2, row, 256);
  const CardBox b = line->Box();
  if (n >= 2) {
    bool any = false;
    CardBox u{};
    bool close = false;
    for (int i = 0; i < n; ++i) {
      if (row[i] == line || row[i]->direction != line->direction) continue;
      const CardBox o = row[i]->Box();
      u = any ? Union(u, o) : o;
      any = true;
      if (RangeGap(b.left, b.right, o.left, o.right) < Ht(b)) close = true;
    }
    // Taken together, the other row members must match the line's top and bottom, with the two
    // differences adding up to 10 at most, and one of them must stand closer than the line's
    // height.
    if (any && std::abs(u.top - b.top) + std::abs(u.bottom - b.bottom) < 11 && close) return 0;
  }
  RunList runs;
  const int32_t rc = line->direction == 0
                         ? Layout_ColumnRuns(img.bits, img.width, ImageBox(line), 1, &runs.head, &runs.count)
                         : Layout_RowRuns(img.bits, img.width, ImageBox(line), 1, &runs.head, &runs.count);
  if (rc != 0) return rc;
  if (runs.count == 2 || runs.count == 3) return 0;
  if (runs.count >= 4) {
    bool even = true;
    // Four or more runs pass as text when neighbouring lengths differ by at most a quarter of the
    // height: with Ht(b) = 59 a difference of 15 is accepted, 16 is not.
    for (const ProfileRun* x = runs.head; x->next != nullptr; x = x->next)
      if (4 * std::abs((x->end - x->start) - (x->next->end - x->next->start)) > Ht(b) + 1) even = false;
    if (even) return 0;
  }
  *picture = 1;
  return 0;
}

int32_t Layout_FilterLines(const LineCanvas& img, LayoutRegion** list, int16_t* count) {
  long sum = 0;
  int n = 0;
  for (const LayoutRegion* r = *list; r != nullptr; r = r->next) {
    const int t = Ht(r->Box()) + 1;
    if (t >= 10 && t <= 119) {
      sum += t;
      ++n;
    }
  }
  const int m = n > 0 ? static_cast<int>(sum / n) : 0;
  const int W = img.width;
  const int H = img.height;
  for (LayoutRegion* r = *list; r != nullptr;) {
    LayoutRegion* next = r->next;
    // Level 1 is the state the row merges give a united line; such lines are kept untested.
    if (r->level == 1) {
      r = next;
      continue;
    }
    // Oversized tests in image terms.
    const CardBox ib = ImageBox(r);
    const int w = Wd(ib);
    const int h = Ht(ib);
    bool drop = false;
    if (w <= 11 || h <= 11) {
      drop = true;
    } else if (w < 50 && h < 50) {
      drop = Layout_IsLoneMark(*list, r);
    } else if ((2 * h > H && w >= 201) || (2 * w > W && h >= 201)) {
      drop = true;
    } else {
      // With m = 30 a region must pass 90 both ways, with sides within a ratio of 4, before the
      // picture test is run. When no line is 10 to 119 thick, m and t are 0.
      const int t = std::min(3 * m, 120);
      if (w > t && h > t && w < 4 * h && h < 4 * w) {
        int picture = 0;
        const int32_t rc = Layout_IsPicture(img, r, &picture);
        if (rc != 0) return rc;
        drop = picture != 0;
      }
    }
    if (drop) {
      Layout_DropRegion(list, r);
      --*count;
    }
    r = next;
  }
  return 0;
}

namespace {

struct Limits {
  int top, bottom, left, right;
};

Limits LineEdgeLimits(const LineCanvas& img, const LayoutRegion* line) {
  // The first coordinate each edge may not reach.
  Limits lim{-1, img.height, -1, img.width};
  const CardBox b = line->Box();
  bool topSet = false, leftSet = false;
  // The first match in list order sets each limit, so the list must be in reading order for that
  // match to be the near neighbour. Earlier lines bound top and left, later ones bottom and right.
  for (const LayoutRegion* p = line->prev; p != nullptr; p = p->prev) {
    const CardBox o = p->Box();
    if (!topSet && RangeOverlap(b.left, b.right, o.left, o.right) >= 0 && o.bottom < b.top) {
      lim.top = o.bottom;
      topSet = true;
    }
    if (!leftSet && RangeOverlap(b.top, b.bottom, o.top, o.bottom) >= 0 && o.right < b.left) {
      lim.left = o.right;
      leftSet = true;
    }
  }
  bool bottomSet = false, rightSet = false;
  for (const LayoutRegion* n = line->next; n != nullptr; n = n->next) {
    const CardBox o = n->Box();
    if (!bottomSet && RangeOverlap(b.left, b.right, o.left, o.right) >= 0 && o.top > b.bottom) {
      lim.bottom = o.top;
      bottomSet = true;
    }
    if (!rightSet && RangeOverlap(b.top, b.bottom, o.top, o.bottom) >= 0 && o.left > b.right) {
      lim.right = o.left;
      rightSet = true;
    }
  }
  return lim;
}

}  // namespace

void Layout_RefineLineEdges(const LineCanvas& img, LayoutRegion* list) {
  for (LayoutRegion* r = list; r != nullptr; r = r->next) {
    if (r->right - r->left <= 25 && r->bottom - r->top <= 25) continue;
    const Limits lim = LineEdgeLimits(img, r);
    for (int edge = 0; edge < 4; ++edge)
      for (int step = 0; step < 5; ++step) {
        // The box is read afresh at each step, so left and right are probed over the height that
        // the top and bottom edges have already gained.
        CardBox line = r->Box();
        int16_t* e = nullptr;
        int to = 0;
        switch (edge) {
          case 0:
            e = &r->top;
            to = r->top - 1;
            line.top = line.bottom = static_cast<int16_t>(to);
            if (to <= lim.top) step = 5;
            break;
          case 1:
            e = &r->bottom;
            to = r->bottom + 1;
            line.top = line.bottom = static_cast<int16_t>(to);
            if (to >= lim.bottom) step = 5;
            break;
          case 2:
            e = &r->left;
            to = r->left - 1;
            line.left = line.right = static_cast<int16_t>(to);
            if (to <= lim.left) step = 5;
            break;
          default:
            e = &r->right;
            to = r->right + 1;
            line.left = line.right = static_cast<int16_t>(to);
            if (to >= lim.right) step = 5;
            break;
        }
        // The limit is tested before the ink: it keeps the probe from reading row -1 or row
        // img.height, and from entering a neighbour.
        if (step == 5 || Layout_BoxInk(img.bits, img.width, line) == 0) break;
        *e = static_cast<int16_t>(to);
      }
  }
}

int32_t Layout_AddDefaultPieces(LayoutRegion* list) {
  for (LayoutRegion* r = list; r != nullptr; r = r->next) {
    if (r->pieces != nullptr) continue;
    RegionPiece* p = Layout_NewPiece(r->Box());
    // On failure the lines already served keep their pieces, and the rest have none.
    if (p == nullptr) return kCardNoMemory;
    Layout_AppendPiece(r, p);
  }
  return 0;
}
