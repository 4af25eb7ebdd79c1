// Character boxes of a Korean line from its ink. A Hangul syllable is about
// as wide as the line is high; its jamo may stand apart as separate column
// runs (가: ㄱ and ㅏ), so runs are joined while the joined box stays within a
// syllable's width. Small marks (full stops, commas, quotes) stay alone.
// Runs wider than a syllable (touching characters) are cut at the thinnest
// column near each syllable's width.
#include <algorithm>
#include <vector>

#include "RowSplitKSeg.h"

namespace rowsplitk_seg {
namespace {

// The page seen along and across a line: along is x for a horizontal line, y
// for a vertical one.
class LineView {
 public:
  LineView(const uint8_t* page, int width, bool vertical)
      : page_(page), rowBytes_((static_cast<size_t>(width) + 7) / 8), vertical_(vertical) {}
  bool Ink(int along, int across) const {
    const int x = vertical_ ? across : along, y = vertical_ ? along : across;
    return (page_[static_cast<size_t>(y) * rowBytes_ + (x >> 3)] >> (7 - (x & 7))) & 1;
  }

 private:
  const uint8_t* page_;
  size_t rowBytes_;
  bool vertical_;
};

struct Run {
  int from, to;  // along, inclusive
};

// The ink extent across the line within along from..to; false when none.
bool AcrossExtent(const LineView& v, int from, int to, int a0, int a1, int* lo, int* hi) {
  *lo = a1 + 1;
  *hi = a0 - 1;
  for (int p = from; p <= to; ++p)
    for (int q = a0; q <= a1; ++q)
      if (v.Ink(p, q)) {
        *lo = std::min(*lo, q);
        *hi = std::max(*hi, q);
      }
  return *lo <= *hi;
}

}  // namespace

std::vector<Box> CutCharBoxes(const uint8_t* page, int width, int height, const Box& line, bool vertical) {
  std::vector<Box> boxes;
  if (page == nullptr || width <= 0 || height <= 0) return boxes;
  const Box c{std::max(line.left, 0), std::max(line.top, 0), std::min(line.right, width - 1),
              std::min(line.bottom, height - 1)};
  if (c.left > c.right || c.top > c.bottom) return boxes;
  const LineView v(page, width, vertical);
  const int along0 = vertical ? c.top : c.left, along1 = vertical ? c.bottom : c.right;
  const int across0 = vertical ? c.left : c.top, across1 = vertical ? c.right : c.bottom;

  std::vector<int> profile(static_cast<size_t>(along1 - along0 + 1), 0);
  for (int p = along0; p <= along1; ++p)
    for (int q = across0; q <= across1; ++q) profile[p - along0] += v.Ink(p, q) ? 1 : 0;
  int inkLo, inkHi;
  if (!AcrossExtent(v, along0, along1, across0, across1, &inkLo, &inkHi)) return boxes;
  const int h = inkHi - inkLo + 1;

  std::vector<Run> runs;
  for (int p = along0; p <= along1; ++p) {
    if (profile[p - along0] == 0) continue;
    if (!runs.empty() && runs.back().to == p - 1)
      runs.back().to = p;
    else
      runs.push_back({p, p});
  }

  // Pitch: the median width of the runs that are whole syllables already.
  std::vector<int> wide;
  for (const Run& r : runs)
    if (r.to - r.from + 1 >= (3 * h) / 5 && r.to - r.from + 1 <= (3 * h) / 2) wide.push_back(r.to - r.from + 1);
  int pitch = h;
  if (wide.size() >= 3) {
    std::nth_element(wide.begin(), wide.begin() + wide.size() / 2, wide.end());
    pitch = std::max(wide[wide.size() / 2], (4 * h) / 5);
  }
  const int joinLimit = (pitch * 11) / 10 + 1;

  // Cut runs wider than a syllable at their thinnest column near the pitch.
  std::vector<Run> cut;
  for (Run r : runs) {
    while (r.to - r.from + 1 > (3 * pitch) / 2) {
      const int lo = r.from + (7 * pitch) / 10, hi = std::min(r.from + (13 * pitch) / 10, r.to - pitch / 3);
      int best = lo;
      for (int p = lo; p <= hi; ++p)
        if (profile[p - along0] < profile[best - along0]) best = p;
      cut.push_back({r.from, best - 1});
      r.from = best;
    }
    cut.push_back(r);
  }

  const auto isMark = [&](const Run& r) {
    int lo, hi;
    AcrossExtent(v, r.from, r.to, across0, across1, &lo, &hi);
    return r.to - r.from + 1 < h / 2 && hi - lo + 1 < h / 2;
  };
  std::vector<Run> joined;
  bool lastIsMark = false;
  for (const Run& r : cut) {
    const bool mark = isMark(r);
    if (!joined.empty() && !mark && !lastIsMark && r.to - joined.back().from + 1 <= joinLimit) {
      joined.back().to = r.to;
      continue;
    }
    joined.push_back(r);
    lastIsMark = mark;
  }

  for (const Run& r : joined) {
    int lo, hi;
    if (!AcrossExtent(v, r.from, r.to, across0, across1, &lo, &hi)) continue;
    boxes.push_back(vertical ? Box{lo, r.from, hi, r.to} : Box{r.from, lo, r.to, hi});
  }
  return boxes;
}

}  // namespace rowsplitk_seg
