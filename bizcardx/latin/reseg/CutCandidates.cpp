/*
 * Carries the doubt about characters over to components and cuts, so that a word can be cut again
 * where needed. Marked characters mark the components they overlap, and marked components in turn
 * mark further characters, so the component marks must be filled first. Straight cuts can be put
 * at both ends of the cell's cut list, and straight cuts are dropped or kept by whether the
 * characters at their sides are marked. Character boxes are made relative to the word's corner
 * before they are compared.
 */
#include "reseg/CutCandidates.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Components.h"
#include "CutPaths.h"
#include "post/WordFlags.h"

namespace {

constexpr uint32_t kMarks = kCharDoubtful | kCharRecut;

struct Span {
  int a, b;
};

// The character's box relative to the word.
LatinBox Relative(const LatinChar* c, const LatinWordCand* w) {
  return {static_cast<int16_t>(c->left - w->left), static_cast<int16_t>(c->top - w->top),
          static_cast<int16_t>(c->right - w->left), static_cast<int16_t>(c->bottom - w->top)};
}

// Overlap with a margin: the span covering both is shorter than the sum of
// their extents plus 2.
bool Overlap(Span p, Span q) {
  // Both ends are inclusive and a gap of one still counts: 0..4 and 6..9 give 10 < 11, while 0..4
  // and 7..10 give 11 < 11, no overlap.
  return std::max(p.b, q.b) - std::min(p.a, q.a) + 1 < (p.b - p.a + 1) + (q.b - q.a + 1) + 2;
}
bool StrictOverlap(Span p, Span q) { return std::max(p.a, q.a) <= std::min(p.b, q.b); }

// The component lies within the character's columns; a side joined to a
// neighbour (0x10 left, 0x20 right) does not bound it.
bool WithinColumns(const LatinBox& comp, const LatinBox& ch, uint32_t flags) {
  return (comp.left >= ch.left || (flags & kCharJoinedPrev) != 0) &&
         (comp.right <= ch.right || (flags & kCharJoinedNext) != 0);
}

LatinComponent* At(const LatinComponentList* a, int i) { return (*a)[static_cast<size_t>(i)].get(); }
LatinCutPath* CutAt(const LatinCutPathList* a, int i) { return (*a)[static_cast<size_t>(i)].get(); }
int Count(const LatinCutPathList* a) { return static_cast<int>(a->size()); }

// Makes the same split in every row: the left side ends at leftEnd, the right side starts one
// column on. Latin_ClassifyCuts knows these cuts by kCutSeam.
std::unique_ptr<LatinCutPath> StraightCut(int rows, int leftEnd) {
  auto cut = std::make_unique<LatinCutPath>();
  if (Latin_InitCutPath(cut.get(), rows) == 0) return nullptr;
  for (int r = 0; r < rows; ++r) {
    cut->leftEnd[r] = static_cast<int16_t>(leftEnd);
    cut->rightStart[r] = static_cast<int16_t>(leftEnd + 1);
  }
  cut->flags = kCutSeam;
  cut->upperRow = 0;
  cut->lowerRow = static_cast<int16_t>(rows - 1);
  Latin_CutPathExtremes(cut.get());
  return cut;
}

void DropRejected(LatinCutPathList* cuts) {
  std::erase_if(*cuts, [](const auto& c) { return (c->flags & kCutRejected) != 0; });
}

}  // namespace

// Marks are only added, never cleared, so the caller sets up both arrays beforehand, with an entry
// for each list element.
void Latin_MarkComponentsToRecut(LatinWordCand* word, const LatinComponentList* components,
                                 const LatinComponentList* asides,
                                 uint32_t* componentMarks, uint32_t* asideMarks) {
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    if ((c->flags & kMarks) == 0) continue;
    const LatinBox b = Relative(c, word);
    for (int i = 0; i < Latin_Size(*components); ++i) {
      const LatinBox& k = At(components, i)->box;
      // An exact match passes on the character's own marks; a component that is merely part of the
      // character, or close to it, gets both.
      if (k.left == b.left && k.top == b.top && k.right == b.right && k.bottom == b.bottom)
        componentMarks[i] |= c->flags & kMarks;
      else if (Overlap({k.left, k.right}, {b.left, b.right}) && Overlap({k.top, k.bottom}, {b.top, b.bottom}) &&
               WithinColumns(k, b, c->flags))
        componentMarks[i] |= kMarks;
    }
    for (int i = 0; asides != nullptr && i < Latin_Size(*asides); ++i) {
      const LatinBox& k = At(asides, i)->box;
      if (StrictOverlap({k.left, k.right}, {b.left, b.right})) asideMarks[i] |= kCharRecut;
    }
  }
}

// Makes a single pass: characters marked here do not mark further components. The result is 1 when
// at least one character was added.
int Latin_SpreadRecutToChars(LatinWordCand* word, const LatinComponentList* components,
                             const uint32_t* componentMarks) {
  int marked = 0;
  for (int i = 0; i < Latin_Size(*components); ++i) {
    if (componentMarks[i] == 0) continue;
    const LatinBox& k = At(components, i)->box;
    for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
      if ((c->flags & kMarks) != 0) continue;
      const LatinBox b = Relative(c, word);
      // Rows are not compared, so a marked component above or below the character but within its
      // columns is enough.
      if (Overlap({k.left, k.right}, {b.left, b.right}) && WithinColumns(k, b, c->flags)) {
        c->flags |= kCharRecut;
        marked = 1;
      }
    }
  }
  return marked;
}

int Latin_AddBoundaryCuts(LatinCell* cell, int leftColumn, int rightColumn) {
  if (cell->cutPaths == nullptr) return 0;
  const int rows = cell->box.bottom - cell->box.top + 1;
  // The argument is the last column left of the cut, hence leftColumn - 1: for columns 0 and 29
  // the two cuts fall at -1|0 and 29|30.
  std::unique_ptr<LatinCutPath> left = StraightCut(rows, leftColumn - 1);
  if (left == nullptr) return 0;
  cell->cutPaths->insert(cell->cutPaths->begin(), std::move(left));
  std::unique_ptr<LatinCutPath> right = StraightCut(rows, rightColumn);
  if (right == nullptr) return 0;
  cell->cutPaths->push_back(std::move(right));
  return 1;
}

// The first loop rejects cuts beside unmarked characters, the second takes some back for marked
// ones. The neighbour tests need the characters listed from left to right.
int Latin_ClassifyCuts(LatinCell* cell, LatinWordCand* word) {
  LatinCutPathList* cuts = cell->cutPaths.get();
  if (cuts == nullptr) return -1005;
  DropRejected(cuts);
  std::vector<const LatinChar*> chars;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) chars.push_back(c);
  const int n = static_cast<int>(chars.size());
  auto marked = [&](int k) { return (chars[static_cast<size_t>(k)]->flags & kMarks) != 0; };

  // A cut's left extreme is the first column right of it, its right extreme
  // the last column left of it.
  for (int i = 0; i < Count(cuts); ++i) {
    LatinCutPath* cut = CutAt(cuts, i);
    const bool straight = (cut->flags & kCutSeam) != 0;
    const bool atEnd = i == 0 || i == Count(cuts) - 1;
    for (int k = 0; k < n; ++k) {
      const LatinBox b = Relative(chars[static_cast<size_t>(k)], word);
      // The cut runs through this character, so later ones are not tested. For columns 10..20 a
      // cut 14|15 stops here, while 20|21 goes on to the edge tests.
      if (b.left < cut->minRightStart && cut->maxLeftEnd < b.right) break;
      if (!straight) continue;
      if (cut->maxLeftEnd == b.right) {
        const bool nextSame = i + 1 < Count(cuts) && (CutAt(cuts, i + 1)->flags & kCutSeam) != 0 &&
                              CutAt(cuts, i + 1)->maxLeftEnd == cut->maxLeftEnd;
        // Between two unmarked characters the cut is rejected; with a marked one on this side it
        // only gets the flag. Of successive straight cuts at the same column the last one is
        // judged.
        if (k + 1 < n && !nextSame && !marked(k + 1))
          cut->flags |= marked(k) ? kCutAfterKeptChar : kCutAfterKeptChar | kCutRejected;
      } else if (cut->minRightStart == b.left) {
        if (k > 0 && !marked(k - 1)) cut->flags |= marked(k) ? kCutBeforeKeptChar : kCutBeforeKeptChar | kCutRejected;
      } else {
        continue;
      }
      // For the first and last cut in the list, one unmarked character at its edge is enough to
      // reject it.
      if (!marked(k) && atEnd) cut->flags |= kCutRejected;
    }
  }

  for (int k = 0; k < n; ++k) {
    if (!marked(k) || Count(cuts) == 0) continue;
    const LatinBox b = Relative(chars[static_cast<size_t>(k)], word);
    // A marked character in columns 10..19 gives half = 5, so the nearest cut is taken back when
    // it is at most 4 columns off the edge.
    const int half = (b.right - b.left + 1) / 2;
    int nearLeft = 0, nearRight = 0;
    for (int i = 1; i < Count(cuts); ++i) {
      if (std::abs(CutAt(cuts, i)->minRightStart - b.left) < std::abs(CutAt(cuts, nearLeft)->minRightStart - b.left))
        nearLeft = i;
      if (std::abs(CutAt(cuts, i)->maxLeftEnd - b.right) < std::abs(CutAt(cuts, nearRight)->maxLeftEnd - b.right))
        nearRight = i;
    }
    if (std::abs(CutAt(cuts, nearLeft)->minRightStart - b.left) < half) CutAt(cuts, nearLeft)->flags &= ~kCutRejected;
    if (std::abs(CutAt(cuts, nearRight)->maxLeftEnd - b.right) < half) CutAt(cuts, nearRight)->flags &= ~kCutRejected;
  }
  // Rejected cuts may go only now, since the loop above searches them too.
  DropRejected(cuts);
  return 0;
}
