/*
 * Splits a row profile into strong runs above a threshold and faint runs below it, then merges
 * both from top to bottom into one list of bands.
 */
#include "BandRecords.h"

#include <algorithm>
#include <vector>

void Latin_ThresholdBands(const int16_t* profile, int32_t n, const int16_t* sorted, LatinTextBands* out) {
  out->clear();
  int m = 0;
  if (n >= 3) {
    const int d = n / 3;
    long sum = 0;
    for (int i = d; i < 2 * d; ++i) sum += sorted[i];
    m = static_cast<int>(sum / d);
  }
  // A middle mean of 30 gives t = 6, and from 50 upwards t stays at 10. With fewer than three rows
  // t is 0, so there are no faint runs.
  const int t = std::min(m / 5, 10);
  struct Run {
    int start, end;
  };
  auto runs = [&](auto inRun) {
    std::vector<Run> found;
    for (int y = 0; y < n; ++y) {
      if (!inRun(profile[y])) continue;
      const int s = y;
      while (y + 1 < n && inRun(profile[y + 1])) ++y;
      found.push_back({s, y});
    }
    return found;
  };
  std::vector<Run> kept;
  const std::vector<Run> strong = runs([t](int v) { return v > t; });
  const std::vector<Run> faint = runs([t](int v) { return v > 1 && v <= t; });
  size_t i = 0;
  for (const Run& f : faint) {
    while (i < strong.size() && strong[i].start < f.start) kept.push_back(strong[i++]);
    // After a run ending at row 4 a faint run may start at 6 but not at 5.
    const bool clearAbove = kept.empty() || f.start - kept.back().end >= 2;
    const bool clearBelow = i == strong.size() || strong[i].start - f.end >= 2;
    if (clearAbove && clearBelow) kept.push_back(f);
  }
  kept.insert(kept.end(), strong.begin() + static_cast<long>(i), strong.end());
  out->reserve(kept.size());
  for (const Run& r : kept) out->push_back(LatinTextBand{r.start, r.end, -1, 0});
}
