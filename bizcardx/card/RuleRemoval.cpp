/*
 * Erases long straight rules from an edge bitmap in place. Each direction runs the same steps:
 * collect nearly solid segments line by line, merge those that lie close together, drop the short
 * ones and clear what remains. Horizontal rules go first, so the vertical pass searches a bitmap
 * already without them. Any error stops the work and is returned.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CardRegion.h"
#include "bizcardx/Card50.h"

RuleSegmentList::~RuleSegmentList() { std::free(items); }

// The old array is freed only after the copy, so a failure leaves the list usable. Capacity is
// stored in 16 bits: a list at 32760 cannot grow again.
int32_t Card_GrowRuleList(RuleSegmentList* list) {
  const int capacity = list->capacity + 40;
  if (capacity > 32767) return kCardNoMemory;
  auto* items = static_cast<RuleSegment*>(std::malloc(sizeof(RuleSegment) * capacity));
  if (items == nullptr) return kCardNoMemory;
  if (list->count > 0) std::memcpy(items, list->items, sizeof(RuleSegment) * list->count);
  std::free(list->items);
  list->items = items;
  list->capacity = static_cast<int16_t>(capacity);
  return 0;
}

namespace {

// s must not refer to an element of this list, because growing frees the old array.
int32_t Append(RuleSegmentList* list, const RuleSegment& s) {
  if (list->count >= list->capacity) {
    const int32_t rc = Card_GrowRuleList(list);
    if (rc != 0) return rc;
  }
  list->items[list->count++] = s;
  return 0;
}

// Walks pixels first..end-1 of one row or column; pixel(i) says whether i is
// an edge. Appends the runs that are rules through make(first, last).
template <typename Pixel, typename Make>
int32_t FindRuns(int first, int end, Pixel pixel, Make make, RuleSegmentList* list) {
  int i = first;
  while (i < end) {
    if (!pixel(i)) {
      ++i;
      continue;
    }
    const int start = i;
    int ink = 0;
    int last = i;
    int gap = 0;
    int j = i;
    for (; j < end; ++j) {
      if (pixel(j)) {
        ++ink;
        last = j;
        gap = 0;
      } else if (++gap > 4) {
        break;
      }
    }
    // Up to four blank pixels are tolerated within a run; the fifth ends it at its last ink pixel.
    // A run still open at the end of the range extends to end - 1, trailing blanks included.
    const int right = j >= end ? end - 1 : last;
    const int span = right - start + 1;
    // At least 26 ink pixels, and more than nine tenths of the span: a span of 30 needs 28.
    if (ink > 25 && ink > (9 * span) / 10) {
      const int32_t rc = Append(list, make(start, right));
      if (rc != 0) return rc;
    }
    // Continues after the whole run even when it was rejected, so its tail is not tried again as a
    // start.
    i = right + 1;
  }
  return 0;
}

// True when the boxes meet after one is widened by the tolerances, limits included: with xt 10,
// right 100 reaches left 110 but not 111.
bool Touches(const RuleSegment& a, const RuleSegment& b, int xt, int yt) {
  return b.left <= a.right + xt && b.right >= a.left - xt && b.top <= a.bottom + yt &&
         b.bottom >= a.top - yt;
}

int RowCount(const EdgeImageView& v, int y, int x0, int x1) {
  return RowInk(v.bits, v.stride, y, x0, x1);
}

int ColumnCount(const EdgeImageView& v, int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) n += BitAt(v.bits, v.stride, x, y);
  return n;
}

}  // namespace

int32_t Card_FindRowRules(RuleSegmentList* list, const EdgeImageView& view, int row) {
  return FindRuns(
      view.left, view.right, [&](int x) { return BitAt(view.bits, view.stride, x, row); },
      [&](int a, int b) {
        return RuleSegment{static_cast<int16_t>(a), static_cast<int16_t>(row),
                           static_cast<int16_t>(b), static_cast<int16_t>(row)};
      },
      list);
}

int32_t Card_FindColumnRules(RuleSegmentList* list, const EdgeImageView& view, int column) {
  return FindRuns(
      view.top, view.bottom, [&](int y) { return BitAt(view.bits, view.stride, column, y); },
      [&](int a, int b) {
        return RuleSegment{static_cast<int16_t>(column), static_cast<int16_t>(a),
                           static_cast<int16_t>(column), static_cast<int16_t>(b)};
      },
      list);
}

// Tolerances are in pixels. Each surviving segment grows to the bounding box of everything it
// absorbs.
void Card_MergeRules(RuleSegmentList* list, int xTolerance, int yTolerance) {
  const int n = list->count;
  std::vector<uint8_t> merged(n, 0);
  for (int i = 0; i < n - 1; ++i) {
    if (merged[i]) continue;
    bool again = true;
    // A grown box can reach segments that an earlier step of the scan passed over, so the scan
    // repeats until nothing is added. It starts from 0 because earlier survivors may come within
    // reach too.
    while (again) {
      again = false;
      for (int j = 0; j < n; ++j) {
        if (j == i || merged[j]) continue;
        RuleSegment& a = list->items[i];
        const RuleSegment& b = list->items[j];
        if (!Touches(a, b, xTolerance, yTolerance)) continue;
        a.left = std::min(a.left, b.left);
        a.top = std::min(a.top, b.top);
        a.right = std::max(a.right, b.right);
        a.bottom = std::max(a.bottom, b.bottom);
        merged[j] = 1;
        again = true;
      }
    }
  }
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (!merged[i]) list->items[k++] = list->items[i];
  list->count = static_cast<int16_t>(k);
}

// Compacts in place and keeps the order. Length is the difference of the end coordinates, so
// columns 0..99 measure 99 and fail a minimum of 100.
void Card_DropShortRules(RuleSegmentList* list, int minimum, char axis) {
  int k = 0;
  for (int i = 0; i < list->count; ++i) {
    const RuleSegment& s = list->items[i];
    const int length = axis == 'H' ? s.right - s.left : s.bottom - s.top;
    if (length >= minimum) list->items[k++] = s;
  }
  list->count = static_cast<int16_t>(k);
}

// The row on each side decides how far to clear. If more than a quarter of the length is inked
// there, clearing starts one row inside the rule; otherwise that row is cleared as well. For rows
// 50..52 and columns 0..200, q is 50: 60 pixels in row 49 and 10 in row 53 clear rows 51..53.
void Card_EraseHorizontalRules(const RuleSegmentList* list, const EdgeImageView& v) {
  for (int i = 0; i < list->count; ++i) {
    const RuleSegment& s = list->items[i];
    const int q = (s.right - s.left) / 4;
    const int above = std::max(v.top, s.top - 1);
    const int first = RowCount(v, above, s.left, s.right) > q ? std::min<int>(s.top + 1, v.bottom) : above;
    const int below = std::min(s.bottom + 1, v.bottom);
    const int last = RowCount(v, below, s.left, s.right) > q ? std::max<int>(s.bottom - 1, v.top) : below;
    for (int y = first; y <= last; ++y) ClearRowSpan(v.bits, v.stride, y, s.left, s.right);
  }
}

void Card_EraseVerticalRules(const RuleSegmentList* list, const EdgeImageView& v) {
  for (int i = 0; i < list->count; ++i) {
    const RuleSegment& s = list->items[i];
    const int q = (s.bottom - s.top) / 4;
    const int before = std::max(v.left, s.left - 1);
    const int first = ColumnCount(v, before, s.top, s.bottom) > q ? std::min<int>(s.left + 1, v.right) : before;
    const int after = std::min(s.right + 1, v.right);
    const int last = ColumnCount(v, after, s.top, s.bottom) > q ? std::max<int>(s.right - 1, v.left) : after;
    // With heavy ink on both sides of a thin rule the span can be inverted; nothing is cleared
    // then.
    if (last < first) continue;
    for (int y = s.top; y <= s.bottom; ++y) ClearRowSpan(v.bits, v.stride, y, first, last);
  }
}

// All rows are searched before anything is erased, so an error returned from here leaves the
// bitmap unchanged.
int32_t Card_RemoveHorizontalRules(const EdgeImageView& view) {
  RuleSegmentList list;
  int32_t rc = Card_GrowRuleList(&list);
  for (int y = view.top; rc == 0 && y <= view.bottom; ++y) rc = Card_FindRowRules(&list, view, y);
  if (rc != 0) return rc;
  // Gaps of up to 10 are allowed along the rule but only 2 across it. Merging precedes the length
  // test, since the pieces of a broken rule may each be too short. The minimum is a sixth of the
  // whole bitmap's width, not of the box's.
  Card_MergeRules(&list, 10, 2);
  Card_DropShortRules(&list, view.width / 6, 'H');
  Card_EraseHorizontalRules(&list, view);
  return 0;
}

int32_t Card_RemoveVerticalRules(const EdgeImageView& view) {
  RuleSegmentList list;
  int32_t rc = Card_GrowRuleList(&list);
  for (int x = view.left; rc == 0 && x <= view.right; ++x) rc = Card_FindColumnRules(&list, view, x);
  if (rc != 0) return rc;
  Card_MergeRules(&list, 2, 10);
  Card_DropShortRules(&list, view.height / 6, 'V');
  Card_EraseVerticalRules(&list, view);
  return 0;
}

int32_t Card_RemoveRules(uint8_t* map, int sw, int sh, const CardBox& box) {
  if (map == nullptr || sw < 1 || sh < 1) return kCardBadArgument;
  // The values follow the view's order of left, right, top, bottom, which differs from CardBox.
  // Clamping keeps later pixel access inside the bitmap.
  const EdgeImageView view{sw,
                           sh,
                           BilevelStride(sw),
                           std::clamp<int>(box.left, 0, sw - 1),
                           std::clamp<int>(box.right, 0, sw - 1),
                           std::clamp<int>(box.top, 0, sh - 1),
                           std::clamp<int>(box.bottom, 0, sh - 1),
                           map};
  const int32_t rc = Card_RemoveHorizontalRules(view);
  if (rc != 0) return rc;
  // If this pass fails, the horizontal rules have already been erased.
  return Card_RemoveVerticalRules(view);
}
