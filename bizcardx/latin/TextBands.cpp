#include "TextBands.h"

#include <algorithm>
#include <memory>
#include <new>

#include "BandRepair.h"
#include "SelectKth.h"

int Latin_FindBandLines(const LatinBandWindow* window, LatinTextBand** out) {
  const LatinBox box{window->left, window->top, window->right, window->bottom};
  return Latin_FindTextBands(window, &box, out);
}

namespace {

int Gap(const LatinTextBand* x, const LatinTextBand* y) { return y->start - x->end; }
int Span(const LatinTextBand* b) { return b->end - b->start; }

// Grows every band at both ends over the faint rows next to it, no further
// than a quarter of its height and never into a neighbour. With takeBlank a
// blank row met by the walk is taken before it ends the walk.
void Grow(LatinTextBand* head, const int16_t* p, int n, bool takeBlank) {
  int previousEnd = 0;
  for (LatinTextBand* b = head; b != nullptr; b = b->next) {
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
    const int downTo = std::min(b->next != nullptr ? b->next->start : n - 1, b->end + (b->end - start) / 4);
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
void RemoveThinBands(LatinTextBand** head, int32_t* count, const int16_t* p, int h) {
  LatinTextBand* a = nullptr;
  LatinTextBand* b = *head;
  while (b != nullptr) {
    LatinTextBand* c = b->next;
    const int rows = Span(b) + 1;
    if (rows < 9) {
      const bool strong = std::any_of(p + b->start, p + b->end + 1, [](int16_t v) { return v > 20; });
      const bool cClose = c != nullptr && Gap(b, c) < std::max(2, (Span(c) + 3) / 4);
      // A strong band stays apart when C is not close; one of a single row
      // (a rule) always does.
      if (!(strong && (rows < 2 || !cClose))) FoldThin(a, b, c);
      Latin_RemoveTextBand(head, count, a, b);
      b = c;
      continue;
    }
    if (rows < h / 2 && c != nullptr && c->grown == 0 && rows < std::max(13, (Span(c) + 2) / 2) &&
        Gap(b, c) < std::max(3, (Span(c) + 3) / 4)) {
      TakeIntoStart(c, b);
      Latin_RemoveTextBand(head, count, a, b);
      b = c;
      continue;
    }
    a = b;
    b = c;
  }
}

// Joins a short band to a much taller one right next to it.
void JoinClosePairs(LatinTextBand** head, int32_t* count, int h) {
  LatinTextBand* b = *head;
  while (b != nullptr && b->next != nullptr) {
    LatinTextBand* c = b->next;
    const int big = std::max(Span(b), Span(c)), small = std::min(Span(b), Span(c));
    const int reach = c->end - b->start;
    if (Gap(b, c) <= big / 5 && small < std::min(2 * h / 3, big / 3) && reach <= 4 * big / 3 && reach < 250) {
      b->end = c->end;
      Latin_RemoveTextBand(head, count, b, c);
    } else {
      b = c;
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

int Latin_FindTextBands(const LatinBandWindow* window, const LatinBox* box, LatinTextBand** out) {
  *out = nullptr;
  const int n = box->bottom - box->top + 1;
  if (n < 1) return 1;
  std::unique_ptr<int16_t[]> p(new (std::nothrow) int16_t[n + 1]);
  std::unique_ptr<int16_t[]> q(new (std::nothrow) int16_t[n + 1]);
  if (!p || !q) return 0;
  Latin_ThickInkProfile(window, LatinPoint{box->left, box->top}, LatinPoint{box->right, box->bottom}, p.get());
  p[n] = 0;
  std::copy(p.get(), p.get() + n + 1, q.get());
  SelectKthShort(q.get(), n, n / 3, std::max(2 * (n / 3) - 1, n / 3));
  LatinTextBand* head = nullptr;
  int32_t count = 0;
  if (Latin_ThresholdBands(p.get(), n, q.get(), &head, &count) != 0) return 0;
  Grow(head, p.get(), n, false);
  int h = Latin_FindBandsInGaps(window, &head, &count, q.get(), box);
  Latin_MergeThinBands(window, &head, &count, std::min(h / 4, 8), box);
  Latin_MergeCloseBands(window, &head, &count, h, box);
  h = Latin_FindBandsInGaps(window, &head, &count, q.get(), box);
  RemoveThinBands(&head, &count, p.get(), h);
  JoinClosePairs(&head, &count, h);
  LatinTextBand* before = nullptr;
  for (LatinTextBand* b = head; b != nullptr;) {
    LatinTextBand* next = b->next;
    if (Span(b) < 5) {
      Latin_RemoveTextBand(&head, &count, before, b);
    } else {
      before = b;
    }
    b = next;
  }
  Grow(head, p.get(), n, true);
  for (LatinTextBand* b = head; b != nullptr; b = b->next) b->centre = CentreRow(b, p.get());
  *out = head;
  return 1;
}
