// The splitter's closing passes over its output list: set-aside marks that no
// character took and that sit low or high between the new characters, runs
// of forced unreadable pieces read again as one cell, and the found marks
// inserted as characters.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CellBitmap.h"
#include "CellComponents.h"
#include "Components.h"
#include "Containers.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "ShapeTests.h"
#include "split/PieceTests.h"
#include "split/SplitterRules.h"

namespace {

constexpr uint16_t kApostrophe = 39;
constexpr int kForced = 100;

using CellPtr = LatinCellPtr;

// A result cell: a reading and its membership copy, no pixels.
struct ResultCell {
  LatinCell cell{};
  ResultCell() { LatinCell_Init(&cell); }
  ResultCell(const ResultCell&) = delete;
  ResultCell& operator=(const ResultCell&) = delete;
};

uint16_t First(const LatinCell* c) { return c->candidateCount > 0 ? c->codes[0] : 0; }
uint16_t Shape(LatinRunContext& run, uint16_t code) { return Latin_SplitShape(run, code); }
bool Punct(uint16_t code) { return Latin_ClassOf(Latin_Punctuation, code) != 0; }
bool In(uint16_t c, const char* set) { return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr; }
int MiddleRow(const LatinBox& b) { return (b.top + b.bottom) / 2; }
int InkHeight(const LatinCell* c) { return c->lastInkRow - c->firstInkRow + 1; }
int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }

// The characters of the output list with their bookkeeping entries, which
// run in emission order (the last character first).
struct Chars {
  LatinCellList* out;
  int* rights;
  int* lefts;
  int Count() const { return Latin_Size(*out); }
  LatinCell* At(int i) const { return (*out)[static_cast<size_t>(i)].get(); }
  int Entry(int i) const { return Count() - 1 - i; }
  int Right(int i) const { return rights[Entry(i)]; }
  int Left(int i) const { return lefts[Entry(i)]; }
  // The first character whose left (or right) column is not left of x;
  // Count() when none.
  int FirstFromLeft(int x) const {
    int k = 0;
    while (k < Count() && At(k)->box.left < x) ++k;
    return k;
  }
  int FirstFromRight(int x) const {
    int k = 0;
    while (k < Count() && At(k)->box.right < x) ++k;
    return k;
  }
};

const LatinComponentList* Asides(LatinRunContext& run) { return run.pass.asides; }
int AsideCount(LatinRunContext& run) { return Asides(run) != nullptr ? Latin_Size(*Asides(run)) : 0; }
LatinComponent* Aside(LatinRunContext& run, int j) { return (*Asides(run))[static_cast<size_t>(j)].get(); }
bool Free(const LatinComponent* c) { return c != nullptr && c->used == 0; }

// Ink (255) of the re-cut piece in the page rectangle rows top..bottom,
// columns left..right, the rectangle clipped to the piece.
bool InkIn(const LatinCell* piece, int top, int bottom, int left, int right) {
  top = std::max<int>(top, piece->box.top);
  bottom = std::min<int>(bottom, piece->box.bottom);
  left = std::max<int>(left, piece->box.left);
  right = std::min<int>({right, piece->box.right, piece->box.left + piece->rowWidth - 1});
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* row = piece->bitmap + static_cast<ptrdiff_t>(y - piece->box.top) * piece->rowWidth;
    for (int x = left; x <= right; ++x)
      if (row[x - piece->box.left] == 255) return true;
  }
  return false;
}

// The character's piece cut out of W again; null when it cannot be.
CellPtr Recut(LatinRunContext& run, LatinCell* W, uint8_t* buffer, const Chars& chars, int i) {
  CellPtr p(LatinCell_CutBetweenPaths(run, W, buffer, chars.Left(i), chars.Right(i)));
  if (p != nullptr && p->bitmap == nullptr) p.reset();
  return p;
}

bool SitsBeside(const LatinBox& mark, const LatinBox& c) { return mark.top < c.bottom && mark.bottom > MiddleRow(c); }

void Single(LatinCell* c, uint16_t code, int distance) {
  std::memset(c->codes, 0, sizeof c->codes);
  std::memset(c->distances, 0, sizeof c->distances);
  c->codes[0] = code;
  c->distances[0] = static_cast<uint16_t>(distance);
  c->candidateCount = 1;
  c->score = 1;
}

// A mark cell painted from the component; null when memory ran out.
CellPtr MarkCell(LatinRunContext& run, const LatinComponent* comp, bool apostrophe) {
  CellPtr cell(LatinCell_New());
  if (LatinCell_PaintComponent(run, cell.get(), comp, nullptr) == 0) return nullptr;
  cell->box = comp->box;
  cell->firstInkRow = 0;
  cell->lastInkRow = static_cast<int16_t>(comp->box.bottom - comp->box.top);
  const uint16_t code = apostrophe ? kApostrophe : LatinCell_LeansRight(cell.get()) != 0 ? ',' : '.';
  Single(cell.get(), code, 400);
  return cell;
}

bool InsertMark(LatinRunContext& run, LatinCellList* out, int k, LatinComponent* comp, bool apostrophe) {
  CellPtr cell = MarkCell(run, comp, apostrophe);
  if (cell == nullptr) return false;
  out->insert(out->begin() + k, std::move(cell));
  comp->used = 1;
  return true;
}

// Merges the components beside the cell and reads it again; false when none
// was merged.
bool AttachMarks(LatinRunContext& run, LatinCell* W, int left, int right, LatinCell* piece) {
  if (LatinCell_CollectComponents(run, piece, 1) <= 0) return false;
  piece->hasMarks = 1;
  Latin_SplitterRules().recognise(run, piece, 0, 1);
  LatinCell_SetCutFlags(left, W, right, piece);
  return true;
}

// Reads the span of a forced run as a small mark, a dash or a letter.
void ReadSpan(LatinRunContext& run, LatinCell* W, const Chars& chars, int left, int right, int after,
              LatinCell* piece) {
  const LatinPassState& st = run.pass;
  const int LH = st.blockImageBox.bottom - st.blockImageBox.top + 1;
  const int L = std::max(6, LH / 4);
  const int w = Width(piece), ih = InkHeight(piece);
  if (w <= L && ih + 2 <= L) {
    Single(piece, '.', 2);
    LatinCell_SetCutFlags(left, W, right, piece);
    if (piece->firstInkRow > (W->firstInkRow + W->lastInkRow) / 2) {
      if (AttachMarks(run, W, left, right, piece)) LatinCell_MarkComponentsUsed(run, piece);
      return;
    }
    if (LatinCell_IsInkCut(W, right) != 0 && after < chars.Count()) chars.At(after)->attributes[0] |= 0x300;
    if (piece->firstInkRow < W->firstInkRow + (W->lastInkRow - W->firstInkRow) / 2)
      piece->codes[0] = kApostrophe;
    else if (ih < w - 1)
      piece->codes[0] = '-';
    return;
  }
  if (ih <= L && 10 * w >= 18 * ih) {
    Single(piece, '-', 2);
    LatinCell_SetCutFlags(left, W, right, piece);
    return;
  }
  Latin_SplitterRules().recognise(run, piece, 0, 1);
  LatinCell_SetCutFlags(left, W, right, piece);
  ResultCell saved;
  LatinCell_CopyResult(run, piece, &saved.cell);
  const uint16_t c = First(piece), s = Shape(run, c);
  const bool wantsMarks =
      In(s, "vl!Jz][).") || In(c, "Lij") || (c == 'd' && piece->distances[0] > 40) || piece->score > 50;
  if (!wantsMarks || !AttachMarks(run, W, left, right, piece)) return;
  const uint16_t now = First(piece);
  bool keep = true;
  if (c == 'd') {
    keep = now == 'a';
  } else if (s == 'v') {
    keep = Shape(run, now) == 'y';
  } else if (c == 'L') {
    keep = Shape(run, now) == 'i';
  }
  if (keep && (c == 'd' || s == 'v' || c == 'L')) piece->score = static_cast<int16_t>(piece->score / 2);
  // Either restore puts the bare reading back, without the marks.
  if (!keep || (saved.cell.score < 200 && piece->score > 60 && piece->score > saved.cell.score + 35))
    LatinCell_MoveResult(piece, &saved.cell);
  if (piece->hasMarks != 0) LatinCell_MarkComponentsUsed(run, piece);
}

// Takes characters first..last out of the list and their bookkeeping
// entries, leaving one entry (for the cell now at first) spanning them.
void Collapse(Chars& chars, int first, int last, int left, int right) {
  const int count = chars.Count();  // with the new cell at first
  const int span = last - first + 1;
  chars.out->erase(chars.out->begin() + first + 1, chars.out->begin() + first + 1 + span);
  // Entries of the old list: first .. last held count - 2 - last .. count - 2 - first.
  const int lo = count - 2 - last, hi = count - 2 - first;
  chars.rights[lo] = right;
  chars.lefts[lo] = left;
  const int tail = (count - 1) - (hi + 1);
  std::memmove(chars.rights + lo + 1, chars.rights + hi + 1, sizeof(int) * static_cast<size_t>(std::max(0, tail)));
  std::memmove(chars.lefts + lo + 1, chars.lefts + hi + 1, sizeof(int) * static_cast<size_t>(std::max(0, tail)));
}

}  // namespace

void Latin_FindStrayMarks(LatinRunContext& run, int* mark, LatinCell* W, LatinCellList* out, int* rights, int* lefts,
                          uint8_t* buffer) {
  const int m = AsideCount(run);
  std::fill(mark, mark + m + 1, 0);
  const Chars chars{out, rights, lefts};
  const int n = chars.Count();
  if (n == 0) return;
  for (int j = 0; j < m; ++j) {
    const LatinComponent* comp = Aside(run, j);
    if (!Free(comp)) continue;
    const LatinBox& cb = comp->box;
    const int k = chars.FirstFromLeft(cb.left);
    if (k == 0) continue;
    const LatinBox& before = chars.At(k - 1)->box;
    if (cb.left > before.left && cb.left < before.right) {
      if (!SitsBeside(cb, before)) continue;
      mark[j] = 1;
      // The mark stands apart only when no ink of the character lies right
      // of it, from two rows above it down to its bottom.
      const CellPtr piece = Recut(run, W, buffer, chars, k - 1);
      if (piece != nullptr && InkIn(piece.get(), std::max<int>(before.top, cb.top - 2), cb.bottom, cb.right + 1,
                                    before.right - 1))
        mark[j] = 0;
    } else if (SitsBeside(cb, chars.At(std::min(k, n - 1))->box)) {
      mark[j] = 1;
    }
  }
  for (int j = 0; j < m; ++j) {
    const LatinComponent* comp = Aside(run, j);
    if (!Free(comp)) continue;
    const LatinBox& cb = comp->box;
    const int k = chars.FirstFromRight(cb.right);
    if (k == n) continue;
    const LatinCell* c = chars.At(k);
    const int width = cb.right - cb.left + 1;
    if (c->box.left < cb.left || c->box.left > cb.right || (c->attributes[0] & 1) == 0 || cb.bottom >= MiddleRow(c->box))
      continue;
    if (k > 0 && 2 * (c->box.left - chars.At(k - 1)->box.right) <= width) continue;
    mark[j] = 1;
    // Ink of the character between its left column and the mark's.
    const CellPtr piece = Recut(run, W, buffer, chars, k);
    if (piece != nullptr &&
        InkIn(piece.get(), std::max<int>(c->box.top, cb.top - 2), cb.bottom, c->box.left + 1, cb.left - 1))
      mark[j] = 0;
  }
}

void Latin_MergeForcedRuns(LatinRunContext& run, LatinCell* W, LatinCellList* out, int* rights, int* lefts,
                           uint8_t* buffer) {
  Chars chars{out, rights, lefts};
  const bool once = run.pass.splitterOnce != 0;
  auto ink = [&](int b) { return LatinCell_IsInkCut(W, b) != 0; };
  for (int i = 0; i < chars.Count(); ++i) {
    if (chars.At(i)->score != kForced) continue;
    int first = i, last = i;
    while (last + 1 < chars.Count() && chars.At(last + 1)->score == kForced && (once || ink(chars.Left(last + 1))))
      ++last;
    if (first > 0) {
      const LatinCell* nb = chars.At(first - 1);
      const uint16_t c = First(nb);
      const int b = chars.Left(first);
      const bool near = chars.At(first)->box.left - nb->box.right <= 3;
      if ((Punct(c) || Shape(run, c) == 'l') && (ink(b) || (once && near))) --first;
    }
    if (last + 1 < chars.Count()) {
      const LatinCell* nb = chars.At(last + 1);
      const uint16_t c = First(nb);
      const int b = chars.Right(last);
      const bool close = nb->box.left - chars.At(last)->box.right < 4;
      // A stroke cut off the run (the flag of a '1') reads with it.
      if ((Punct(c) && c != '/' && c != '-' && close && (ink(b) || once)) || (Shape(run, c) == 'l' && ink(b)))
        ++last;
    }
    const int left = chars.Left(first), right = chars.Right(last);
    CellPtr piece(LatinCell_CutBetweenPaths(run, W, buffer, left, right));
    if (piece == nullptr) {
      i = last;
      continue;
    }
    ReadSpan(run, W, chars, left, right, last + 1, piece.get());
    // The bitmap is the shared buffer's or, after a restored reading, no
    // longer matches the box: the new cell keeps none, as the others.
    piece->bitmap = nullptr;
    piece->ownedBitmap = {};
    LatinCell* cell = piece.get();
    const int boxHeight = cell->box.bottom - cell->box.top + 1;
    if ((cell->score > 200 && boxHeight - 1 < 4 * Width(cell)) || cell->candidateCount == 0) {
      std::memset(cell->codes, 0, sizeof cell->codes);
      cell->codes[0] = '~';
      cell->candidateCount = 1;
    }
    cell->attributes[0] |= 0x300;
    cell->distances[0] = 400;
    out->insert(out->begin() + first, std::move(piece));
    Collapse(chars, first, last, left, right);
    i = first;
  }
}

void Latin_InsertStrayMarks(LatinRunContext& run, int* mark, LatinCellList* out, uint8_t*) {
  const Chars chars{out, nullptr, nullptr};
  const int m = AsideCount(run);
  for (int j = 0; j < m; ++j) {
    LatinComponent* comp = Aside(run, j);
    if (mark[j] == 0 || !Free(comp) || chars.Count() == 0) continue;
    const int k = chars.FirstFromLeft(comp->box.left);
    // Past the last character the mark is measured against the last one.
    if (k > 0 && SitsBeside(comp->box, chars.At(std::min(k, chars.Count() - 1))->box))
      InsertMark(run, out, k, comp, false);
  }
  for (int j = 0; j < m; ++j) {
    LatinComponent* comp = Aside(run, j);
    if (mark[j] == 0 || !Free(comp)) continue;
    const int k = chars.FirstFromRight(comp->box.right);
    if (k < chars.Count()) InsertMark(run, out, k, comp, true);
  }
}
