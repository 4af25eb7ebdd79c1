/*
 * Looks for a nearly straight edge line close to each side of a 1-bit edge map, wipes what lies
 * beyond it and narrows the card's box to it. For each side, FindBorder samples the edge depth at
 * every position, takes the longest smooth run and extends it to both ends of the side;
 * ClearOutside then erases the strip beyond that line. The sides are taken in the order top,
 * bottom, left, right on one shared map, so a later side sees what earlier ones have erased.
 */
#include <algorithm>
#include <cstdlib>

#include "CardRegion.h"
#include "bizcardx/Card50.h"

namespace {

enum Side { kTop, kBottom, kLeft, kRight };

struct Run {
  int start;
  int end;  // inclusive
  int mean;
};

// Depth of line i of a side: the coordinate of the first edge met from the
// image side within the outer fifth, or -1.
int Depth(const uint8_t* map, int stride, int sw, int sh, Side side, int i) {
  switch (side) {
    case kTop:
      for (int y = 0; y < sh / 5; ++y)
        if (BitAt(map, stride, i, y)) return y;
      break;
    case kBottom:
      for (int y = sh - 1; y > 4 * sh / 5; --y)
        if (BitAt(map, stride, i, y)) return y;
      break;
    case kLeft:
      for (int x = 0; x < sw / 5; ++x)
        if (BitAt(map, stride, x, i)) return x;
      break;
    case kRight:
      for (int x = sw - 1; x > 4 * sw / 5; --x)
        if (BitAt(map, stride, x, i)) return x;
      break;
  }
  return -1;
}

struct Border {
  bool found = false;
  bool straight = false;
  int d0 = 0;  // depth at position 0, moved inward
  int d1 = 0;  // depth at the last position, moved inward
};

Border FindBorder(const uint8_t* map, int stride, int sw, int sh, Side side) {
  const bool across = side == kTop || side == kBottom;
  const int n = across ? sw : sh;
  const int quarter = across ? sw / 4 : sh / 4;
  std::vector<int> depth(n);
  for (int i = 0; i < n; ++i) depth[i] = Depth(map, stride, sw, sh, side, i);
  std::vector<Run> runs;
  int start = depth[0] >= 0 ? 0 : -1;
  long sum = start == 0 ? depth[0] : 0;
  // Ends the open run at an inclusive position, and a run must exceed a quarter of the side to
  // count. The mean is rounded: 100 positions summing to 1250 give (50 + 1250) / 100 = 13.
  auto close = [&](int end) {
    if (start < 0) return;
    const int count = end - start + 1;
    if (count > quarter) {
      const Run run{start, end, static_cast<int>((count / 2 + sum) / count)};
      if (runs.size() < 6) runs.push_back(run);
    }
    start = -1;
    sum = 0;
  };
  for (int i = 1; i < n; ++i) {
    // A depth change of up to 2 between neighbours keeps a slanted line in one run; a bigger jump
    // or a gap closes it.
    if (depth[i] >= 0 && start >= 0 && std::abs(depth[i] - depth[i - 1]) <= 2) {
      sum += depth[i];
      continue;
    }
    close(i - 1);
    if (depth[i] >= 0) {
      start = i;
      sum = depth[i];
    }
  }
  close(n - 1);
  Border b;
  if (runs.empty()) return b;
  const Run* best = &runs[0];
  for (const Run& r : runs)
    if (r.end - r.start > best->end - best->start) best = &r;
  // With 19 positions the two samples below, 5 to 9 in from each end, share just the middle one,
  // and pB stays above pA.
  if (best->end - best->start + 1 < 19) return b;
  int dA = 0;
  int dB = 0;
  for (int k = 5; k <= 9; ++k) {
    dA += depth[best->start + k];
    dB += depth[best->end - k];
  }
  dA /= 5;
  dB /= 5;
  const int pA = best->start + 7;
  const int pB = best->end - 7;
  // A bowed run has ends that disagree with its mean, so it is refused.
  if (std::abs((dA + dB) / 2 - best->mean) > 2) return b;
  const int change = std::abs(dA - dB);
  // Positions per pixel of depth; a level line takes n, which avoids dividing by zero. Steps of 11
  // or less, steeper than about 5 degrees, are refused.
  const int step = change == 0 ? n : (pB - pA) / change;
  if (step <= 11) return b;
  b.found = true;
  b.straight = step > 225 || change == 0;
  // Extrapolate to both ends; the deeper end keeps growing away from the other.
  const int sign = dA > dB ? 1 : (dA < dB ? -1 : 0);
  // Each end is projected from the far sample. With n = 215, pA = 7, pB = 207, dA = 10 and dB =
  // 14, step is 50, so d0 = 14 - 4 = 10 and d1 = 10 + 4 = 14.
  b.d0 = dB + sign * ((pB + step / 2) / step);
  b.d1 = dA - sign * ((n - 1 - pA + step / 2) / step);
  // Four pixels inward put the border's own edge into the strip that gets erased.
  const int inward = (side == kTop || side == kLeft) ? 4 : -4;
  const int limit = across ? sh - 1 : sw - 1;
  b.d0 = std::clamp(b.d0 + inward, 0, limit);
  b.d1 = std::clamp(b.d1 + inward, 0, limit);
  return b;
}

// Position along the side where the line from (0, d0) to (n - 1, d1) has
// depth d.
int Crossing(const Border& b, int n, int d) {
  if (b.d1 == b.d0) return 0;
  return static_cast<int>(static_cast<long>(d - b.d0) * (n - 1) / (b.d1 - b.d0));
}

void ClearOutside(uint8_t* map, int stride, int sw, int sh, Side side, const Border& b) {
  if (side == kTop || side == kBottom) {
    const int lo = std::min(b.d0, b.d1);
    const int hi = std::max(b.d0, b.d1);
    const bool top = side == kTop;
    // Rows wholly outside the line.
    if (top) {
      for (int y = 0; y < lo; ++y) ClearRowSpan(map, stride, y, 0, sw - 1);
    } else {
      for (int y = hi + 1; y < sh; ++y) ClearRowSpan(map, stride, y, 0, sw - 1);
    }
    // Rows the line crosses: from the end where the line lies beyond the row
    // up to and including the byte holding the crossing.
    const bool rightOutside = top ? (b.d1 > b.d0) : (b.d1 < b.d0);
    for (int y = lo; y <= hi; ++y) {
      if (b.d0 == b.d1) break;
      const int x = std::clamp(Crossing(b, sw, y), 0, sw - 1);
      if (rightOutside) {
        // Erasing starts at a whole byte, so up to 7 pixels on the card's side of the line go too:
        // x = 45 clears from column 40.
        ClearRowSpan(map, stride, y, (x >> 3) * 8, sw - 1);
      } else {
        ClearRowSpan(map, stride, y, 0, std::min(sw - 1, (x >> 3) * 8 + 7));
      }
    }
    return;
  }
  for (int y = 0; y < sh; ++y) {
    const int column = b.d0 == b.d1 ? b.d0
                                    : b.d0 + static_cast<int>(static_cast<long>(b.d1 - b.d0) * y / (sh - 1));
    if (side == kLeft) {
      ClearRowSpan(map, stride, y, 0, std::min(column, sw) - 1);
    } else {
      ClearRowSpan(map, stride, y, std::max(column + 1, 0), sw - 1);
    }
  }
}

}  // namespace

int32_t Card_FindCardBorders(uint8_t* map, int sw, int sh, CardBox* box, int16_t* skewCheck) {
  if (box != nullptr) *box = {0, 0, static_cast<int16_t>(sw - 1), static_cast<int16_t>(sh - 1)};
  if (skewCheck != nullptr) *skewCheck = 1;
  if (map == nullptr || box == nullptr || skewCheck == nullptr || sw <= 50 || sh <= 50)
    return kCardBadArgument;
  const int stride = BilevelStride(sw);
  int found = 0;
  int straight = 0;
  for (Side side : {kTop, kBottom, kLeft, kRight}) {
    Border b;
    try {
      b = FindBorder(map, stride, sw, sh, side);
    } catch (const std::bad_alloc&) {
      return kCardNoMemory;
    }
    if (!b.found) continue;
    ++found;
    // More than 70 percent of the borders must be straight: both of two, all of three, or three of
    // four.
    straight += b.straight;
    ClearOutside(map, stride, sw, sh, side, b);
    switch (side) {
      case kTop:
        // The outer end of a slanted line is used, so the box keeps the whole line.
        box->top = static_cast<int16_t>(std::min(b.d0, b.d1));
        break;
      case kBottom:
        box->bottom = static_cast<int16_t>(std::max(b.d0, b.d1));
        break;
      case kLeft:
        box->left = static_cast<int16_t>(std::min(b.d0, b.d1));
        break;
      case kRight:
        box->right = static_cast<int16_t>(std::max(b.d0, b.d1));
        break;
    }
  }
  *skewCheck = (found >= 2 && 10 * straight > 7 * found) ? 0 : 1;
  return 0;
}
