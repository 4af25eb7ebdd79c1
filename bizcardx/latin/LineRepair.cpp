/*
 * Mends each region's chain of text lines in place, in two separate passes. One folds a low line
 * into the neighbour whose rows hold it; the other joins two single-strip lines that together are
 * about as high as the line before them. Both pass on only row bounds: the line taken in is then
 * unlinked and freed with its strips, so a pointer to it must not be used afterwards.
 */
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "TextLines.h"

namespace {

int Height(const LatinWordSlot* l) { return l->bottom - l->top; }
int Height(const LatinWordCand* s) { return s->bottom - s->top; }
int Centre(const LatinWordCand* s) { return static_cast<int32_t>(s->flags); }

// T holds L's rows (within 2 rows), and so does one of T's strips whose
// centre lies inside L or near the strip's middle.
bool Holds(const LatinWordSlot* t, const LatinWordSlot* l) {
  if (t->top - 2 > l->top || l->bottom > t->bottom + 2) return false;
  for (const LatinWordCand* s = t->words.get(); s != nullptr; s = s->next.get()) {
    if (s->top - 2 > l->top || l->bottom > s->bottom + 2) continue;
    const int c = Centre(s);
    // A strip of rows 100 to 140 has its middle at 120 and accepts centres from 110 to 130, even
    // outside l.
    if ((l->top < c && c < l->bottom) || std::abs(c - (s->top + s->bottom) / 2) <= Height(s) / 4) return true;
  }
  return false;
}

// Compares sizes before a fold: l must have one strip or at most a third of t's, and less than two
// thirds of t's height. With t 60 high, l may be 39 high at most, and q is 15.
bool Foldable(const LatinWordSlot* t, const LatinWordSlot* l) {
  if (!(l->wordCount == 1 || l->wordCount <= t->wordCount / 3) || 3 * Height(l) >= 2 * Height(t)) return false;
  const int q = std::max(Height(t) / 4, 10);
  int inner = 0;
  // Counts t's strips that miss its top or bottom by more than q; too many mean that t's height is
  // not that of its strips.
  for (const LatinWordCand* s = t->words.get(); s != nullptr; s = s->next.get())
    inner += s->top > t->top + q || s->bottom < t->bottom - q;
  return inner <= std::max(t->wordCount / 3, static_cast<int>(l->wordCount));
}

// Each strip of l widens the first strip of t that starts at or right of it
// (the last one when none does); t's rows follow.
void Fold(LatinWordSlot* t, const LatinWordSlot* l) {
  for (const LatinWordCand* a = l->words.get(); a != nullptr; a = a->next.get()) {
    LatinWordCand* b = t->words.get();
    while (b->left < a->left && b->next != nullptr) b = b->next.get();
    b->top = std::min(b->top, a->top);
    b->bottom = std::max(b->bottom, a->bottom);
    t->top = std::min(t->top, b->top);
    t->bottom = std::max(t->bottom, b->bottom);
  }
}

// The move empties line->next before the old owner lets go of line, so the rest of the chain
// survives.
void Unlink(LatinLineResult* r, LatinWordSlot* previous, LatinWordSlot* line) {
  (previous != nullptr ? previous->next : r->lines) = std::move(line->next);  // frees line
  --r->lineCount;
}

// The mean height of the line's strips taller than two thirds of it.
int TypicalHeight(const LatinWordSlot* l) {
  int sum = 0, n = 0;
  for (const LatinWordCand* s = l->words.get(); s != nullptr; s = s->next.get())
    if (3 * Height(s) > 2 * Height(l)) {
      sum += Height(s);
      ++n;
    }
  return n > 0 ? sum / n : Height(l);
}

}  // namespace

void Latin_MergeAccentLines(LatinLineResult* regions, int typical) {
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get()) {
    if (r->right - r->left + 1 <= 400 || r->lineCount <= 1) continue;
    LatinWordSlot* previous = nullptr;
    for (LatinWordSlot* l = r->lines.get(); l != nullptr;) {
      // Taken now because Unlink may free l.
      LatinWordSlot* next = l->next.get();
      if (Height(l) < 2 * typical / 3 && l->words != nullptr) {
        LatinWordSlot* t = previous != nullptr && previous->words != nullptr && Holds(previous, l) ? previous
                           : next != nullptr && next->words != nullptr && Holds(next, l)           ? next
                                                                                                   : nullptr;
        if (t != nullptr && Foldable(t, l)) {
          Fold(t, l);
          Unlink(r, previous, l);
          l = next;
          // previous stays as it is, since it is still the line before next.
          continue;
        }
      }
      previous = l;
      l = next;
    }
  }
}

void Latin_JoinBrokenLines(LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get()) {
    LatinWordSlot* l = r->lines.get();
    if (l == nullptr) continue;
    int strips = l->wordCount, typical = TypicalHeight(l);
    for (l = l->next.get(); l != nullptr; l = l->next.get()) {
      LatinWordSlot* n = l->next.get();
      // With a typical height of 36 the tolerance is 6, so the pair may span 30 to 42 rows. A
      // joined line counts as one strip, so it cannot start another join right below it.
      if (n != nullptr && strips > 1 && l->wordCount == 1 && n->wordCount == 1 && l->words != nullptr &&
          n->words != nullptr && std::abs(n->bottom - l->top - typical) <= std::max(typical / 6, 5)) {
        l->bottom = n->bottom;
        l->words->bottom = n->words->bottom;
        Unlink(r, l, n);
      }
      strips = l->wordCount;
      typical = TypicalHeight(l);
    }
  }
}
