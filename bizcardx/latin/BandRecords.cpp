#include "BandRecords.h"

#include <algorithm>
#include <new>
#include <vector>

LatinTextBand* Latin_NewTextBand(int32_t start, int32_t end) {
  return new (std::nothrow) LatinTextBand{start, end, -1, 0, nullptr};
}

void Latin_RemoveTextBand(LatinTextBand** head, int32_t* count, LatinTextBand* prev, LatinTextBand* band) {
  (prev != nullptr ? prev->next : *head) = band->next;
  delete band;
  --*count;
}

void Latin_FreeTextBands(LatinTextBand* list) {
  while (list != nullptr) {
    LatinTextBand* next = list->next;
    delete list;
    list = next;
  }
}

int32_t Latin_ThresholdBands(const int16_t* profile, int32_t n, const int16_t* sorted, LatinTextBand** out,
                             int32_t* count) {
  *out = nullptr;
  *count = 0;
  int m = 0;
  if (n >= 3) {
    const int d = n / 3;
    long sum = 0;
    for (int i = d; i < 2 * d; ++i) sum += sorted[i];
    m = static_cast<int>(sum / d);
  }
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
  try {
    const std::vector<Run> strong = runs([t](int v) { return v > t; });
    const std::vector<Run> faint = runs([t](int v) { return v > 1 && v <= t; });
    size_t i = 0;
    for (const Run& f : faint) {
      while (i < strong.size() && strong[i].start < f.start) kept.push_back(strong[i++]);
      const bool clearAbove = kept.empty() || f.start - kept.back().end >= 2;
      const bool clearBelow = i == strong.size() || strong[i].start - f.end >= 2;
      if (clearAbove && clearBelow) kept.push_back(f);
    }
    kept.insert(kept.end(), strong.begin() + static_cast<long>(i), strong.end());
  } catch (const std::bad_alloc&) {
    return kLatinBandNoMemory;
  }
  LatinTextBand** tail = out;
  for (const Run& r : kept) {
    LatinTextBand* b = Latin_NewTextBand(r.start, r.end);
    if (b == nullptr) {
      Latin_FreeTextBands(*out);
      *out = nullptr;
      *count = 0;
      return kLatinBandNoMemory;
    }
    *tail = b;
    tail = &b->next;
    ++*count;
  }
  return 0;
}
