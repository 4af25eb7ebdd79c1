#include "TextBands.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "BandRepair.h"
#include "SelectKth.h"

int Latin_FindBandLines(const LatinBandWindow* window, LatinTextBands* out) {
  const LatinBox box{window->left, window->top, window->right, window->bottom};
  return Latin_FindTextBands(window, &box, out);
}

namespace {

int Gap(const LatinTextBand* x, const LatinTextBand* y) { return y->start - x->end; }
int Span(const LatinTextBand* b) { return b->end - b->start; }

// Grows every band at both ends over the faint rows next to it, no further
// than a quarter of its height and never into a neighbour. With takeBlank a
// blank row met by the walk is taken before it ends the walk.
void Grow(LatinTextBands& bands, const int16_t* p, int n, bool takeBlank) {
  int previousEnd = 0;
  for (size_t i = 0; i < bands.size(); ++i) {
    LatinTextBand* b = &bands[i];
    const LatinTextBand* next = i + 1 < bands.size() ? &bands[i + 1] : nullptr;
    int t = std::max(8, 2 * p[b->start]);
    const int upTo = std::max(previousEnd, b->start - Span(b) / 4);
    int start = b->start;
    for (int y = b->start - 1; y > upTo; --y) {
      if (p[y] == 0) {
        if (takeBlank) start = y;
        break;
      }
      if (p[y] < t) start = y;
    }
    t = std::max(8, 2 * p[b->end]);
    const int downTo = std::min(next != nullptr ? next->start : n - 1, b->end + (b->end - start) / 4);
    int end = b->end;
    for (int y = b->end + 1; y < downTo; ++y) {
      if (p[y] == 0) {
        if (takeBlank) end = y;
        break;
      }
      if (p[y] < t) end = y;
    }
    b->start = start;
    b->end = end;
    previousEnd = end;
  }
}

void TakeIntoStart(LatinTextBand* c, const LatinTextBand* b) {
  c->start = b->start;
  c->grown = 1;
}

// Folds a band of under 9 rows into the neighbour it belongs to, if any.
void FoldThin(LatinTextBand* a, LatinTextBand* b, LatinTextBand* c) {
  if (c == nullptr) {
    if (a != nullptr && b->start - a->start < Span(a) / 2) a->end = b->end;
    return;
  }
  if (a == nullptr) {
    if (c->grown == 0 && c->start - b->start < Span(c) / 2) TakeIntoStart(c, b);
    return;
  }
  if (c->grown == 0 && c->start - b->start <= Span(c) / 2 && Gap(b, c) < Gap(a, b))
    TakeIntoStart(c, b);
  else if ((Span(a) + 1) / 2 >= b->end - a->end && Gap(b, c) > Gap(a, b))
    a->end = b->end;
  else if (c->grown == 0 && Span(c) < 8 && Gap(b, c) < 4)
    TakeIntoStart(c, b);
}

// Removes the thin bands (accents, dots, rules), folding those that belong
// to a neighbour into it.
void RemoveThinBands(LatinTextBands& bands, const int16_t* p, int h) {
  for (size_t i = 0; i < bands.size();) {
    LatinTextBand* a = i > 0 ? &bands[i - 1] : nullptr;
    LatinTextBand* b = &bands[i];
    LatinTextBand* c = i + 1 < bands.size() ? &bands[i + 1] : nullptr;
    const int rows = Span(b) + 1;
    if (rows < 9) {
      const bool strong = std::any_of(p + b->start, p + b->end + 1, [](int16_t v) { return v > 20; });
      const bool cClose = c != nullptr && Gap(b, c) < std::max(2, (Span(c) + 3) / 4);
      // A strong band stays apart when C is not close; one of a single row
      // (a rule) always does.
      if (!(strong && (rows < 2 || !cClose))) FoldThin(a, b, c);
      bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (rows < h / 2 && c != nullptr && c->grown == 0 && rows < std::max(13, (Span(c) + 2) / 2) &&
        Gap(b, c) < std::max(3, (Span(c) + 3) / 4)) {
      TakeIntoStart(c, b);
      bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

// Joins a short band to a much taller one right next to it.
void JoinClosePairs(LatinTextBands& bands, int h) {
  for (size_t i = 0; i + 1 < bands.size();) {
    LatinTextBand* b = &bands[i];
    const LatinTextBand* c = &bands[i + 1];
    const int big = std::max(Span(b), Span(c)), small = std::min(Span(b), Span(c));
    const int reach = c->end - b->start;
    if (Gap(b, c) <= big / 5 && small < std::min(2 * h / 3, big / 3) && reach <= 4 * big / 3 && reach < 250) {
      b->end = c->end;
      bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
}

// The row that splits the band's ink in two halves.
int CentreRow(const LatinTextBand* b, const int16_t* p) {
  int upper = b->start, lower = b->end;
  long upperSum = 0, lowerSum = 0;
  while (upper <= lower) {
    if (upperSum < lowerSum) {
      upperSum += p[upper++];
    } else if (upperSum > lowerSum) {
      lowerSum += p[lower--];
    } else {
      upperSum += p[upper++];
      lowerSum += p[lower--];
    }
  }
  return upper;
}

}  // namespace

int Latin_FindTextBands(const LatinBandWindow* window, const LatinBox* box, LatinTextBands* out) {
  out->clear();
  const int n = box->bottom - box->top + 1;
  if (n < 1) return 1;
  const auto p = std::make_unique_for_overwrite<int16_t[]>(n + 1);
  const auto q = std::make_unique_for_overwrite<int16_t[]>(n + 1);
  Latin_ThickInkProfile(window, LatinPoint{box->left, box->top}, LatinPoint{box->right, box->bottom}, p.get());
  p[n] = 0;
  std::copy(p.get(), p.get() + n + 1, q.get());
  SelectKthShort(q.get(), n, n / 3, std::max(2 * (n / 3) - 1, n / 3));
  LatinTextBands bands;
  Latin_ThresholdBands(p.get(), n, q.get(), &bands);
  Grow(bands, p.get(), n, false);
  int h = Latin_FindBandsInGaps(window, &bands, q.get(), box);
  Latin_MergeThinBands(window, &bands, std::min(h / 4, 8), box);
  Latin_MergeCloseBands(window, &bands, h, box);
  h = Latin_FindBandsInGaps(window, &bands, q.get(), box);
  RemoveThinBands(bands, p.get(), h);
  JoinClosePairs(bands, h);
  std::erase_if(bands, [](const LatinTextBand& b) { return Span(&b) < 5; });
  Grow(bands, p.get(), n, true);
  for (LatinTextBand& b : bands) b.centre = CentreRow(&b, p.get());
  *out = std::move(bands);
  return 1;
}
