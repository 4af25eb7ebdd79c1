/*
 * Reads the packed image of one text block into characters. Latin_RecogniseBlock finds the inked
 * rows, builds the block's components and points the shared pass state at buffers owned by a
 * BlockRun. FirstPass goes through the components from left to right and turns good readings into
 * cells of the lattice, joining a small piece to the cell before it or cutting touching letters
 * apart. SecondPass then walks components and lattice in step, adding points, commas and
 * apostrophes and covering what was not read with '~' cells. The state and suspect vectors must
 * stay parallel to the component list throughout, and the lattice must outlive the final
 * conversion to characters.
 */
#include "BlockRecognition.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "AdaptivePrototypes.h"
#include "BitRect.h"
#include "CellBitmap.h"
#include "CellComponents.h"
#include "CellLists.h"
#include "CellRecognition.h"
#include "CellResults.h"
#include "Dictionaries.h"
#include "LetterClasses.h"
#include "LineClusters.h"
#include "PassStages.h"
#include "PassState.h"
#include "ShapeTests.h"
#include "WordImagePool.h"

namespace {

constexpr uint32_t kCellAccepted = 0x1;
// State of a component. kAccepted and kReadAgain components have a lattice place; kMerged has
// none, its pixels being part of the cell before it. SecondPass counts places by these rules, so a
// state set without the matching lattice change shifts all later places.
enum : uint8_t { kNotTaken = 0, kAccepted = 1, kReadAgain = 2, kMerged = 3 };

uint16_t First(const LatinCell* c) { return c->candidateCount > 0 ? c->codes[0] : 0; }
int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
int Height(const LatinCell* c) { return c->box.bottom - c->box.top + 1; }
LatinComponent* Comp(const LatinComponentList& list, int i) { return list[static_cast<size_t>(i)].get(); }
// The range test matters: strchr finds the terminator for code 0, and it narrows its argument to
// char, so code 0x161 would match 'a'.
bool In(uint16_t c, const char* set) { return c > 0 && c < 128 && std::strchr(set, c) != nullptr; }

LatinCell* NewCell() { return LatinCell_New(); }

using CellPtr = LatinCellPtr;

// A snapshot keeps its own membership copy so that restoring it moves that.
struct Snapshot {
  LatinRunContext& run;
  LatinCell cell{};
  bool taken = false;
  explicit Snapshot(LatinRunContext& r) : run(r) { LatinCell_Init(&cell); }
  ~Snapshot() { LatinCell_Release(&cell); }
  void Take(const LatinCell* from) {
    // Releasing and initialising first lets Take be called again on a snapshot that already holds
    // a result.
    LatinCell_Release(&cell);
    LatinCell_Init(&cell);
    LatinCell_CopyResult(run, from, &cell);
    taken = true;
  }
  void RestoreInto(LatinCell* to) {
    if (!taken) return;
    LatinCell_MoveResult(to, &cell);
  }
};

// Replaces the candidate list by one code; code 0 leaves the cell with no candidate.
void SetSingle(LatinCell* cell, uint16_t code, int distance, int score) {
  std::memset(cell->codes, 0, sizeof(cell->codes));
  std::memset(cell->distances, 0, sizeof(cell->distances));
  cell->codes[0] = code;
  cell->distances[0] = static_cast<uint16_t>(distance);
  // Keeps the 0x10 and 0x20 bits, which tell that a cut lies to the left or right of the cell, and
  // bit 0x4000; the others go, among them 0x40 and the 0x1 that the apostrophe test reads.
  cell->attributes[0] &= 0x4030;
  cell->candidateCount = code == 0 ? 0 : 1;
  cell->score = static_cast<int16_t>(score);
}

// The second candidate 0: the line pass drops such a character.
void MarkForRemoval(LatinCell* cell) {
  cell->codes[1] = 0;
  cell->distances[1] = 0;
  cell->candidateCount = 2;
}

bool AccentCollects(LatinRunContext& run, const LatinCell* cell) {
  struct Row {
    int language;
    const char* families;
  };
  // Language codes of the loaded packs: the families that collect a mark above.
  static constexpr Row kRows[] = {{102, "oA"},    {103, "oAeEu"}, {104, "Aou"},    {105, "NnAEeuo"},
                                  {106, "eiouAE"}, {107, "Aoe"},   {108, "Ao"},     {109, "AEeo"},
                                  {110, "AEeoiu"}, {111, "AEeoiu"}, {112, "aoeu"}};
  const uint16_t c = First(cell), s = Latin_FamilyOf(run, c);
  for (const Row& row : kRows) {
    // Several packs can be loaded at once; one of them listing the cell's family is enough.
    if (latinLangLoaded[row.language] == 0) continue;
    if (In(s, row.families)) return true;
    if (row.language == 112 && c == 30) return true;
  }
  return false;
}

// True for upright strokes and for poor readings: low scores are the good ones here, and 51 or
// more counts as bar-like whatever the letter. By shape, a cell 21 rows high and 10 columns wide
// qualifies, as 21 / 2 = 10.
bool BarLike(LatinRunContext& run, const LatinCell* cell) {
  const uint16_t c = First(cell), s = Latin_FamilyOf(run, c);
  return In(s, "l!Jz][") || c == 'i' || c == 'j' || s == 'p' || Height(cell) / 2 >= Width(cell) || cell->score >= 51;
}

// One cell per place; the lattice's places hold the cells in reading order.
void AppendPlace(LatinCellList* lattice, int at, LatinCellPtr cell) {
  // An index past the end appends. Later cells move up by one place, so a caller walking the
  // lattice must advance its own index.
  lattice->insert(lattice->begin() + std::min(at, Latin_Size(*lattice)), std::move(cell));
}

// Null outside the lattice, which the second pass relies on when its place runs past the end.
LatinCell* PlaceCell(const LatinCellList* lattice, int at) {
  return at < 0 || at >= Latin_Size(*lattice) ? nullptr : (*lattice)[static_cast<size_t>(at)].get();
}

// The component's runs clipped to columns left..right, kept in a vector.
struct ClippedComponent {
  LatinComponent component{};
  std::vector<LatinRun> runs;
  ClippedComponent(const LatinComponent* from, int left, int right, int top, int bottom) {
    for (const LatinRun* source : from->runs) {
      LatinRun r = *source;
      if (r.lastColumn < left || r.firstColumn > right) continue;
      r.firstColumn = static_cast<int16_t>(std::max<int>(r.firstColumn, left));
      r.lastColumn = static_cast<int16_t>(std::min<int>(r.lastColumn, right));
      runs.push_back(r);
    }
    // Pointers are taken after the vector is complete, since a push_back could move the runs. A
    // copy of this struct would still point into the original's runs, so it is used in place.
    for (LatinRun& r : runs) component.runs.push_back(&r);
    // The box spans the requested columns even where the ink stops short of them, so neighbouring
    // pieces meet without a gap.
    component.box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                     static_cast<int16_t>(bottom)};
    for (const LatinRun& r : runs) component.pixels += r.lastColumn - r.firstColumn + 1;
  }
};

}  // namespace

// Cuts the cell at its cut columns, reads every piece by itself and appends the convincing ones to
// piecesOut from left to right. Returns how many were added; columns of refused pieces are left
// for the caller to deal with.
int Latin_SplitWideCell(LatinRunContext& run, LatinCell* cell, ComponentSet* set, const LatinComponent* component,
                        LatinCellList* piecesOut) {
  (void)set;
  if (cell->bitmap == nullptr || component == nullptr) return 0;
  int16_t cuts[24];
  // At most 20 cuts are used, so there are at most 21 pieces. Cuts count from the cell's left
  // edge: a cell over columns 100 to 139 with cuts 12 and 25 gives 100 to 111, 112 to 124 and 125
  // to 139.
  const int n = std::min(20, Latin_FindCutColumns(cell->bitmap, cell->rowWidth, Height(cell), cuts));
  if (n <= 0) return 0;
  const int before = Latin_Size(*piecesOut);
  for (int p = 0; p <= n; ++p) {
    const int left = cell->box.left + (p == 0 ? 0 : cuts[p - 1]);
    const int right = p == n ? cell->box.right : cell->box.left + cuts[p] - 1;
    // A cut at column 0 or two equal cuts give an empty piece.
    if (right < left) continue;
    ClippedComponent piece(component, left, right, cell->box.top, cell->box.bottom);
    if (piece.runs.empty()) continue;
    CellPtr made(NewCell());
    LatinCell* pc = made.get();
    // On failure the pieces accepted so far are kept and still go through the clean-up.
    if (LatinCell_CopyComponentPixels(run, pc, &piece.component, nullptr) == 0) break;
    LatinCell_Recognise(run, pc, 1, 1);
    Snapshot snap(run);
    // The reading without marks is saved, so that a worse reading with marks can be undone below.
    snap.Take(pc);
    uint16_t c = First(pc), s = Latin_FamilyOf(run, c);
    const bool bar = In(s, "lJz][") || c == 'i' || c == 'j' || pc->score > 50;
    if (c == 'h') {
      // An 'h' that collects a mark is spoilt on purpose: 200 fails the score limits below.
      if (LatinCell_CollectComponents(run, pc, 1) > 0) pc->score = 200;
    } else if (bar || AccentCollects(run, pc)) {
      if (LatinCell_CollectComponents(run, pc, 1) > 0) {
        pc->hasMarks = 1;
        LatinCell_Recognise(run, pc, bar ? 1 : 0, 1);
        Latin_KeepBetterResult(pc, &snap.cell);
      }
    }
    c = First(pc);
    s = Latin_FamilyOf(run, c);
    const int d = pc->distances[0], score = pc->score;
    const bool last = p == n;
    // These codes do not pass on the general limits and need one of the tighter tests that follow.
    // A 'd', for example, needs a score under 20 where an unrestricted code passes with a score
    // under 60 and a distance under 100; an 'L' is taken only as the last piece.
    const bool restricted = Latin_ClassOf(Latin_Punctuation, c) != 0 || s == 'l' || (s == 'e' && c != 'e') ||
                            s == 'v' || (s == 'o' && c != 'a') || In(c, "L~unNJrt") || s == 'z' ||
                            In(c, "fFiD4") || (c >= 20 && c <= 25) || In(c, "mT7dbh?");
    bool accepted = score < 60 && d < 100 && !restricted;
    accepted = accepted || (s == 'e' && c != 'e' && d < 20) || (c == 'L' && d < 40 && last) ||
               (In(c, "dbhu") && score < 20) || (s == 'o' && score < 20 && Width(pc) + 2 < pc->lastInkRow - pc->firstInkRow + 1) ||
               (In(c, "fFiD47") && d < 40) || (In(c, "tmT") && d < 20);
    if (!accepted || pc->candidateCount == 0) continue;
    pc->distances[0] = 0;
    // Marks are claimed once the piece is accepted, so those of a refused piece stay open to other
    // cells.
    if (pc->hasMarks != 0) LatinCell_MarkComponentsUsed(run, pc);
    // The bits record a cut on the left (0x10) and on the right (0x20), whether or not the
    // neighbouring piece was accepted; a middle piece carries both.
    if (p > 0) pc->attributes[0] |= 0x10;
    if (!last) pc->attributes[0] |= 0x20;
    piecesOut->push_back(std::move(made));
  }
  // Clean-up of the accepted list.
  const LatinPassState& st = run.pass;
  // Starts at before, so pieces already in the list are left alone. After an erase the index
  // stays, and prev and next are then the surviving neighbours.
  for (int i = before; i < Latin_Size(*piecesOut);) {
    const LatinCell* pc = (*piecesOut)[static_cast<size_t>(i)].get();
    const uint16_t c = First(pc);
    const LatinCell* next = i + 1 < Latin_Size(*piecesOut) ? (*piecesOut)[static_cast<size_t>(i) + 1].get() : nullptr;
    const LatinCell* prev = i > before ? (*piecesOut)[static_cast<size_t>(i) - 1].get() : nullptr;
    bool drop = false;
    // An 'a' short of the cell's right edge must be followed directly by another piece: if it ends
    // at column 111, a next piece at 112 keeps it and one at 113 drops it, since the rest may
    // belong to its letter.
    if (c == 'a' && pc->box.right + 1 < cell->box.right) drop = next == nullptr || next->box.left > pc->box.right + 1;
    // A 'y' may stand one empty column away from the piece before it: after a piece ending at 111
    // it is kept at 113 and dropped at 114.
    if (c == 'y' && pc->box.left > cell->box.left) drop = prev == nullptr || pc->box.left > prev->box.right + 2;
    if ((c == 'e' || c == 'p') && pc->box.left > cell->box.left) {
      // The stage gets the box shifted by the block's position, with its rows narrowed to the
      // inked ones.
      const LatinBox inkBox{static_cast<int16_t>(pc->box.left + st.blockBox.left),
                            static_cast<int16_t>(pc->box.top + pc->firstInkRow + st.blockBox.top),
                            static_cast<int16_t>(pc->box.right + st.blockBox.left),
                            static_cast<int16_t>(pc->box.top + pc->lastInkRow + st.blockBox.top)};
      drop = Latin_PassStages().topJoinsLeft(run, &inkBox) != 0;
    }
    if (drop)
      piecesOut->erase(piecesOut->begin() + i);
    else
      ++i;
  }
  return Latin_Size(*piecesOut) - before;
}

// Replaces component index by one component for each span of the cell's columns and moves the
// pieces to the end of the lattice, which suits a caller reading from left to right. Returns the
// number of components now standing there. The caller has to resize its own parallel lists by that
// number; state is kept in step here.
int Latin_ReplaceComponentByPieces(LatinCellList* lattice, ComponentSet* set, std::vector<uint8_t>& state, int index,
                                   const LatinCell* cell, LatinCellList* pieces) {
  std::unique_ptr<LatinComponent> old = Latin_RemoveComponent(set, index);
  if (old == nullptr) return 0;
  state.erase(state.begin() + index);
  struct Span {
    int left, right;
    bool piece;
  };
  // The spans cover the whole cell: pieces over 100 to 111 and 125 to 139 of a cell 100 to 139
  // also give a span 112 to 124 that is no piece. Its ink stays in the set as a component not
  // taken, so the second pass still sees it.
  std::vector<Span> spans;
  int column = cell->box.left;
  for (const LatinCellPtr& pc : *pieces) {
    if (pc->box.left > column) spans.push_back({column, pc->box.left - 1, false});
    spans.push_back({pc->box.left, pc->box.right, true});
    column = pc->box.right + 1;
  }
  if (column <= cell->box.right) spans.push_back({column, cell->box.right, false});

  int inserted = 0;
  bool failed = false;
  for (const Span& span : spans) {
    std::unique_ptr<LatinComponent> nc(Latin_NewComponent());
    nc->box = {static_cast<int16_t>(span.left), cell->box.top, static_cast<int16_t>(span.right), cell->box.bottom};
    for (size_t r = 0; r < old->runs.size() && !failed; ++r) {
      const LatinRun* source = old->runs[r];
      if (source->lastColumn < span.left || source->firstColumn > span.right) continue;
      // The copies live in the set's own run table because components hold pointers to their runs;
      // a full table ends the replacement and everything is put back.
      if (set->runCount >= set->runCapacity) {
        failed = true;
        break;
      }
      LatinRun* copy = &set->runTable[set->runCount++];
      *copy = *source;
      copy->firstColumn = static_cast<int16_t>(std::max<int>(source->firstColumn, span.left));
      copy->lastColumn = static_cast<int16_t>(std::min<int>(source->lastColumn, span.right));
      nc->pixels += copy->lastColumn - copy->firstColumn + 1;
      nc->runs.push_back(copy);
    }
    if (failed) break;
    // A span without any ink is inserted too, so the count and the states follow the spans
    // exactly.
    set->components.insert(set->components.begin() + index + inserted, std::move(nc));
    state.insert(state.begin() + index + inserted, span.piece ? kAccepted : kNotTaken);
    ++inserted;
  }
  if (failed) {
    // Undone from the last to the first, so that the lower indexes stay valid. The old component
    // then returns as not taken and the result 1 says that one component stands here; the pieces
    // have not reached the lattice.
    for (int k = inserted - 1; k >= 0; --k) {
      Latin_RemoveComponent(set, index + k);
      state.erase(state.begin() + index + k);
    }
    set->components.insert(set->components.begin() + index, std::move(old));
    state.insert(state.begin() + index, kNotTaken);
    return 1;
  }
  old.reset();
  // Each piece a lattice place of its own.
  for (LatinCellPtr& piece : *pieces) lattice->push_back(std::move(piece));
  pieces->clear();
  return inserted;
}

namespace {

// Owns what one block needs: components, lattice, the unpacked image and the scratch buffer. Its
// lifetime bounds the time in which the pass state may point at them.
struct BlockRun {
  explicit BlockRun(LatinRunContext& r) : run(r) {}
  LatinRunContext& run;
  ComponentSet set{};
  LatinCellList lattice;
  std::vector<uint8_t> bytes, scratch;
  // One entry for each component in both vectors. suspect marks a likely fragment of a letter: it
  // bars the component from being split and is stored with the '~' image.
  std::vector<uint8_t> state, suspect;
  int inkTop = -1, inkBottom = -1, width = 0, height = 0;

  ~BlockRun() {
    lattice.clear();
    Latin_FreeComponents(&set);
    // The pass state outlives the block, so its pointers are cleared before the buffers are
    // destroyed with the members.
    LatinPassState& s = run.pass;
    s.asides = nullptr;
    s.wordComponents = nullptr;
    s.wordImage = nullptr;
    s.blockImage = nullptr;
    s.packedScratch = nullptr;
    s.packingBuffer = nullptr;
  }
  int BlockInkHeight() const { return inkBottom - inkTop + 1; }
  const LatinComponent* C(int i) const { return Comp(set.components, i); }
  int Count() const { return Latin_Size(set.components); }
};

// Attachment of a small piece to the character P before it.
bool BelongsTo(const LatinCell* p, const LatinCell* glyph) {
  const uint16_t pc = First(p);
  // A gap of 1 means adjoining columns, 0 or less that the boxes share columns.
  const int gap = glyph->box.left - p->box.right;
  const int ph = Height(p);
  // The end of an 'f' must lie in the top quarter: with top 10 and height 40 the piece has to end
  // above row 20.
  if (pc == 'f') return gap <= 1 && glyph->box.bottom < p->box.top + ph / 4;
  if (pc == 'a') return gap < ph / 6 && glyph->box.bottom < p->box.bottom;
  if (pc == 't') return gap <= 1 && glyph->box.bottom <= p->box.top;
  return false;
}

// Tighter limits for the codes that Plain holds back; the general limits have already been met.
// The first matching line decides, and a code without a line is refused.
bool AcceptedByTable(LatinRunContext& run, const BlockRun& b, int i, const LatinCell* cell, uint16_t doubtful) {
  const uint16_t c = First(cell), s = Latin_FamilyOf(run, c);
  const int d = cell->distances[0], score = cell->score;
  if (s == 'e' && c != 'e' && c != '(') return d < 20;
  if (c == 'L') return d < 40;
  if (In(c, "dbu")) return score < 20;
  if (c == 'h') return d < 20;
  if (c == 'J') {
    if (i == 0) return true;
    const LatinComponent* prev = b.C(i - 1);
    // After the first component a 'J' must start beneath an overhang of the one before it. With
    // the 'J' over columns 50 to 60 that neighbour must reach past 55, and with 20 inked rows and
    // the neighbour's top at 5 the 'J' must start below row 15.
    const int mid = (cell->box.left + cell->box.right) / 2;
    const int ink = cell->lastInkRow - cell->firstInkRow + 1;
    return doubtful != 'L' && score < 20 && prev->box.right > mid && cell->box.top > prev->box.top + ink / 2;
  }
  if (c == 'r' || c == 't') return score < 20;
  if (c == 'm') return d < 20;
  if (s == 'w' || In(c, "MNk")) return score < 40;
  // A 'T' with a larger distance still passes when its box is taller than half the block's ink: 21
  // rows against 40 give 42 > 40.
  if (c == 'T') return d < 20 || 2 * (cell->box.bottom - cell->box.top) + 2 > b.BlockInkHeight();
  if (c == '7') return d < 20;
  return false;
}

// True when the general score and distance limits are enough. A code excluded here needs a line in
// AcceptedByTable, or it is not accepted at all.
bool Plain(uint16_t c, uint16_t s) {
  return !(Latin_ClassOf(Latin_Punctuation, c) != 0 || s == 'l' || (s == 'e' && c != 'e') || In(c, "Lun") ||
           s == 'v' || In(c, "Jrt") || (c >= 20 && c <= 25) || c == 'm' || s == 'w' || In(c, "MNkT7dbh"));
}

// Completes the lattice. i walks the components while place follows the lattice index that belongs
// to component i; insertions have to move place along.
void SecondPass(LatinRunContext& run, BlockRun& b) {
  const LatinComponentList& asides = b.set.asides;
  int place = 0;
  for (int i = 0; i < b.Count();) {
    if (b.state[i] == kMerged) {
      ++i;
      continue;
    }
    if (b.state[i] == kAccepted) {
      LatinCell* x = PlaceCell(&b.lattice, place);
      if (x != nullptr)
        for (int a = 0; a < Latin_Size(asides); ++a) {
          LatinComponent* m = Comp(asides, a);
          if (m->used != 0) continue;
          const int xMid = (x->box.top + x->box.bottom) / 2;
          // A point or comma starts within the cell's columns and reaches below its middle row.
          bool dot = m->box.left >= x->box.left && m->box.left <= x->box.right && m->box.top < x->box.bottom &&
                     m->box.bottom > xMid;
          if (dot && x->bitmap != nullptr) {
            // It must also have nothing to its right: ink of the cell beyond the mark, from two
            // rows above the mark down to its last row, makes it part of the letter instead.
            const int y0 = std::max<int>(m->box.top - 2, x->box.top), y1 = std::min<int>(m->box.bottom, x->box.bottom);
            for (int y = y0; y <= y1 && dot; ++y)
              for (int col = m->box.right + 1; col <= x->box.right - 1 && dot; ++col)
                if (x->bitmap[static_cast<ptrdiff_t>(y - x->box.top) * x->rowWidth + (col - x->box.left)] != 0)
                  dot = false;
          }
          const int gap = i == 0 ? 1 << 20 : b.C(i)->box.left - b.C(i - 1)->box.right - 1;
          const int mw = Latin_ComponentWidth(m);
          // An apostrophe lies across the cell's left edge and ends above its middle. Away from
          // the first component it also needs room before the cell: a mark 6 columns wide needs a
          // gap of at least 4, as 2 * 4 > 6.
          const bool apostrophe = !dot && (x->attributes[0] & 1) != 0 && x->box.left >= m->box.left &&
                                  x->box.left <= m->box.right && m->box.right <= x->box.right && m->box.bottom < xMid &&
                                  (i == 0 || 2 * gap > mw);
          if (!dot && !apostrophe) continue;
          CellPtr made(NewCell());
          LatinCell* mc = made.get();
          if (LatinCell_CopyComponentPixels(run, mc, m, nullptr) == 0) return;
          uint16_t code = 39;
          if (dot) code = LatinCell_LeansRight(mc) != 0 ? ',' : '.';
          SetSingle(mc, code, 200, 1);
          mc->firstInkRow = 0;
          mc->lastInkRow = static_cast<int16_t>(Latin_ComponentHeight(m) - 1);
          // A point goes behind the cell and an apostrophe in front of it. The ++place below
          // therefore lands on the new point in one case and back on the cell in the other.
          AppendPlace(&b.lattice, dot ? place + 1 : place, std::move(made));
          m->used = 1;
          ++place;  // a dot: later marks are measured against it; an apostrophe: X moved on
          if (dot) x = mc;
        }
      ++place;
      ++i;
      continue;
    }
    // A run of components not taken or to be read again.
    int j = i, again = 0;
    LatinBox box = b.C(i)->box;
    while (j < b.Count() && (b.state[j] == kNotTaken || b.state[j] == kReadAgain)) {
      Latin_BoxUnion(&box, &b.C(j)->box);
      if (b.state[j] == kReadAgain) ++again;
      ++j;
    }
    CellPtr made(NewCell());
    LatinCell* u = made.get();
    u->box = box;
    if (LatinCell_ClearBitmap(u, nullptr) == 0) return;
    for (int k = i; k < j; ++k) LatinCell_AddComponentPixels(run, u, b.C(k), -1);
    // Marks gathered into the '~' cell count as used, so that they are not set again as points or
    // apostrophes further on.
    if (LatinCell_CollectComponents(run, u, 1) > 0) LatinCell_MarkComponentsUsed(run, u);
    SetSingle(u, 0, 200, 200);
    // The code is written after SetSingle has left candidateCount at 0, so First still returns 0
    // for this cell although codes[0] holds '~'.
    u->codes[0] = '~';
    LatinCell_FindInkRows(u);
    AppendPlace(&b.lattice, place, std::move(made));
    // The glyph's size and packed bits, the run's component count and a
    // flag byte a component (the count saturates at 255).
    const int w = Width(u), h = Height(u), bytes = (w + 7) / 8 * h;
    const int n = std::min(j - i, 255);
    std::vector<uint8_t> item = Latin_NewPoolItem(w, h, n);
    if (!item.empty() &&
        Latin_ConvertBitmapDepth(8, Latin_PoolItemBits(item.data()), h, u->bitmap, w, nullptr) != nullptr) {
      uint8_t* tail = Latin_PoolItemBits(item.data()) + bytes;
      tail[0] = static_cast<uint8_t>(n);
      for (int k = 0; k < n; ++k) tail[1 + k] = b.suspect[i + k];
      if (run.wordImagePool != nullptr) run.wordImagePool->push_back(std::move(item));
    }
    // Skips the new '~' cell and the cells that the run's read-again components already had. With
    // one such component and place 4, the '~' goes in at 4, the old cell moves to 5 and the next
    // component finds its own at 6.
    place += 1 + again;
    i = j;
  }
}

// The first reading of the block's components, left to right: each is read
// alone (with its marks), attached to the character before it, accepted as
// a lattice place, or split when it looks like touching letters.
class FirstPass {
 public:
  // The set must be built before this runs, because its height is taken once here.
  explicit FirstPass(BlockRun& b) : b_(b), setHeight_(b.set.box.bottom - b.set.box.top + 1) {}

  void Run() {
    // Count() is asked again on every round, since a split adds components while the loop runs.
    for (int i = 0; i < b_.Count(); ++i)
      if (!ReadComponent(i)) break;
  }

 private:
  // Reads component i (i moves on past the pieces of a split); false when
  // the pass stops for want of memory.
  bool ReadComponent(int& i);
  // The cell's own reading, and whether it may belong to the cell before
  // it; false when the cell is to be dropped as the end of an 'f' before it.
  bool ReadAlone(int i, LatinCell* cell, const LatinComponent* comp, bool* tryAttach);
  // Component i joined to the cell before it when they read that cell's
  // letter better; true when it was (the cell is then dropped).
  bool AttachToPrevious(int i, const LatinComponent* comp, const LatinCell* cell);
  // Marks component i as a likely piece of a letter.
  void MarkSuspect(int i, LatinCell* cell, int overlap);
  // The general limits come first, then either the extra test for '6' or the table for codes that
  // are not plain.
  bool Accepts(int i, const LatinCell* cell) const;
  // Makes the accepted cell a lattice place (the lattice takes it).
  bool Take(int i, CellPtr cell, int overlap);
  // A cell not accepted, dropped and split into pieces when it may be
  // touching letters; the place taken by the last piece, if any.
  LatinCell* SplitOrDrop(int& i, CellPtr cell, int overlap, const LatinComponent* comp, const LatinBox& compBox);
  // The end of an 'f' before a dropped cell is read again.
  void ReadPreviousFAgain() {
    // The 'f' keeps its lattice place but is marked to be dropped later, and its state makes the
    // second pass cover its pixels with a '~' cell. Needs p_ to be set, and pIndex_ is then valid.
    MarkForRemoval(p_);
    b_.state[pIndex_] = kReadAgain;
    doubtful_ = 0;
  }

  BlockRun& b_;
  const int setHeight_;
  LatinCell* p_ = nullptr;  // the cell component i - 1 left in the lattice
  int pIndex_ = -1;         // its component (the one it was merged into, for state 3)
  uint16_t doubtful_ = 0;
};

bool FirstPass::ReadComponent(int& i) {
  LatinRunContext& run = b_.run;
  const LatinComponent* comp = b_.C(i);
  const LatinBox compBox = comp->box;  // comp may be replaced by pieces below
  // Owned here until the lattice takes it, so that a throw on the way frees it.
  CellPtr owned(NewCell());
  LatinCell* const cell = owned.get();
  if (LatinCell_CopyComponentPixels(run, cell, comp, nullptr) == 0) return false;
  // The ink rows are needed by the height tests in Accepts, and a small cell is not recognised on
  // the way there.
  LatinCell_FindInkRows(cell);
  bool tryAttach = false;
  if (!ReadAlone(i, cell, comp, &tryAttach)) return true;
  if (tryAttach && BelongsTo(p_, cell) && i > 0 && AttachToPrevious(i, comp, cell)) return true;
  const int overlap = cell->hasMarks != 0 ? 0 : LatinCell_OverlapsComponent(run, cell);
  // Has to run before Accepts, because it can raise the score of a 'P', and before a split, which
  // looks at the suspect flag.
  MarkSuspect(i, cell, overlap);
  LatinCell* taken = nullptr;
  if (Accepts(i, cell)) {
    if (!Take(i, std::move(owned), overlap)) return false;
    // The pointer stays good after the move: the lattice now owns the same cell.
    taken = cell;
    pIndex_ = i;
  } else {
    taken = SplitOrDrop(i, std::move(owned), overlap, comp, compBox);
  }
  p_ = taken;
  // Without a taken cell the chain breaks, and the next component has nothing to attach to.
  if (taken == nullptr) pIndex_ = -1;
  return true;
}

bool FirstPass::ReadAlone(int i, LatinCell* cell, const LatinComponent* comp, bool* tryAttach) {
  LatinRunContext& run = b_.run;
  const bool small = Width(cell) < 6 && Height(cell) < 6;
  Snapshot snap(run);
  if (small) {
    // Distance 100 just fails the limit in Accepts, so a piece of at most 5 by 5 pixels gets no
    // place of its own. It is either attached to the cell before it or left to the second pass.
    SetSingle(cell, LatinCell_LeansRight(cell) != 0 ? ',' : '.', 100, 40);
    snap.Take(cell);
    *tryAttach = p_ != nullptr && pIndex_ >= 0 && b_.state[pIndex_] == kAccepted;
    return true;
  }
  LatinCell_Recognise(run, cell, 0, 1);
  snap.Take(cell);
  uint16_t c = First(cell), s = Latin_FamilyOf(run, c);
  if (!BarLike(run, cell)) {
    // A cell that is not bar-like looks for marks only where the code can take one above; bar-like
    // cells try in every case.
    if ((c == '-' || c == '_' || AccentCollects(run, cell)) && LatinCell_CollectComponents(run, cell, 1) > 0) {
      cell->hasMarks = 1;
      LatinCell_Recognise(run, cell, 0, 1);
    }
  } else if (LatinCell_CollectComponents(run, cell, 1) > 0) {
    cell->hasMarks = 1;
    LatinCell_Recognise(run, cell, 0, 1);
    // When both readings are of the 'p' family and the plain one scored 50 or less, the marks
    // bring nothing. They are given up here and stay free for other cells.
    if (Latin_FamilyOf(run, First(&snap.cell)) == 'p' && Latin_FamilyOf(run, First(cell)) == 'p' &&
        snap.cell.score <= 50) {
      snap.RestoreInto(cell);
      cell->hasMarks = 0;
    }
  } else if (p_ != nullptr && First(p_) == 'f' && (In(s, "l!Jz][") || cell->score >= 101) &&
             p_->box.right > comp->box.left && p_->hasMarks == 0) {
    // A stroke or poor reading without marks that begins left of the right edge of an 'f' is taken
    // as the end of that 'f'. The component stays not taken, so the second pass covers both with
    // '~' cells.
    ReadPreviousFAgain();
    p_ = nullptr;
    return false;
  }
  if (cell->hasMarks != 0) Latin_KeepBetterResult(cell, &snap.cell);
  c = First(cell);
  doubtful_ = cell->distances[0] >= 41 ? c : 0;
  *tryAttach = p_ != nullptr && (Width(cell) > 5 || Height(cell) > 5) &&
               (Latin_ClassOf(Latin_PunctPosition, c) != 0 || (b_.suspect[i] != 0 && 3 * Height(cell) < Height(p_)));
  return true;
}

// Needs i > 0 and a set p_. The two components are read as one picture, and the result counts only
// if it gives the same letter within the general limits; otherwise nothing changes and component i
// is judged alone.
bool FirstPass::AttachToPrevious(int i, const LatinComponent* comp, const LatinCell* cell) {
  LatinRunContext& run = b_.run;
  const uint16_t pc = First(p_);
  CellPtr made(NewCell());
  LatinCell* joined = made.get();
  joined->box = b_.C(i - 1)->box;
  Latin_BoxUnion(&joined->box, &comp->box);
  if (LatinCell_ClearBitmap(joined, nullptr) != 0) {
    LatinCell_AddComponentPixels(run, joined, b_.C(i - 1), -1);
    LatinCell_AddComponentPixels(run, joined, comp, -1);
    // The joined cell starts without marks, so they are collected again if the old cell had any.
    if (p_->hasMarks != 0 && LatinCell_CollectComponents(run, joined, 0) > 0) joined->hasMarks = 1;
    LatinCell_FindInkRows(joined);
    LatinCell_Recognise(run, joined, 0, 1);
    if (First(joined) == pc && joined->score < 60 && joined->distances[0] < 100) {
      // joined takes the place of p_, which goes.
      for (int k = Latin_Size(b_.lattice) - 1; k >= 0; --k)
        if (PlaceCell(&b_.lattice, k) == p_) {
          // This assignment destroys the old cell, so p_ must be redirected before anything reads
          // it again.
          b_.lattice[static_cast<size_t>(k)] = std::move(made);
          break;
        }
      joined->flags |= kCellAccepted;
      p_ = joined;
      b_.state[i] = kMerged;
      return true;
    }
  }
  return false;
}

void FirstPass::MarkSuspect(int i, LatinCell* cell, int overlap) {
  LatinRunContext& run = b_.run;
  const uint16_t c = First(cell), s = Latin_FamilyOf(run, c);
  const int score = cell->score, d = cell->distances[0];
  // Good readings of punctuation, 'e' forms and thin strokes can still be fragments. For codes of
  // the position class this holds only when the cell is lower than half the height of the
  // component set.
  if (score < 50 &&
      (Latin_ClassOf(Latin_Punctuation, c) != 0 || s == 'e' || (s == 'l' && c != 'L') || c == 'i') &&
      (Latin_ClassOf(Latin_PunctPosition, c) == 0 || 2 * Height(cell) < setHeight_))
    b_.suspect[i] = 1;
  if ((score < 50 && c == 'r' && overlap == 0) || (d < 20 && c == 'n' && overlap == 0) || Width(cell) < 7)
    b_.suspect[i] = 1;
  // With 'e' among its other candidates a 'P' is not believed: score 100 fails Accepts, and being
  // over 50 it allows a split unless the component is suspect.
  if (c == 'P')
    for (int k = 1; k < cell->candidateCount; ++k)
      if (cell->codes[k] == 'e') cell->score = 100;
}

bool FirstPass::Accepts(int i, const LatinCell* cell) const {
  LatinRunContext& run = b_.run;
  if (!(cell->candidateCount > 0 && cell->score < 60 && cell->distances[0] < 100)) return false;
  const uint16_t c = First(cell), s = Latin_FamilyOf(run, c);
  // A '6' must fill more than half the block's ink height: inked rows 0 to 9 count as 20, which
  // passes against 19 and fails against 20.
  if (Plain(c, s)) return c != '6' || 2 * (cell->lastInkRow - cell->firstInkRow) + 2 > b_.BlockInkHeight();
  return AcceptedByTable(run, b_, i, cell, doubtful_);
}

bool FirstPass::Take(int i, CellPtr cell, int overlap) {
  LatinRunContext& run = b_.run;
  cell->flags |= kCellAccepted;
  // An unmarked 'a' overlapped by another component gets its place but is marked for removal and
  // left to the second pass.
  if (First(cell.get()) == 'a' && cell->hasMarks == 0 && overlap == 1) {
    MarkForRemoval(cell.get());
    b_.state[i] = kReadAgain;
  } else {
    cell->distances[0] = 0;
  }
  if (cell->hasMarks != 0) {
    LatinCell_MarkComponentsUsed(run, cell.get());
    // The cell holds marks although its code is not one of the class with a mark; bit 0x40 records
    // this.
    if (Latin_ClassOf(Latin_HasMark, First(cell.get())) == 0) cell->attributes[0] |= 0x40;
  }
  AppendPlace(&b_.lattice, Latin_Size(b_.lattice), std::move(cell));
  // The test protects the kReadAgain set above from being overwritten.
  if (b_.state[i] == kNotTaken) b_.state[i] = kAccepted;
  return true;
}

LatinCell* FirstPass::SplitOrDrop(int& i, CellPtr cell, int overlap, const LatinComponent* comp,
                                  const LatinBox& compBox) {
  LatinRunContext& run = b_.run;
  LatinCell* taken = nullptr;
  // Decided before the reset, as it reads the cell. Suspect components are not cut any further.
  const bool split = b_.suspect[i] == 0 && (cell->score > 50 || (cell->hasMarks == 0 && overlap == 1));
  cell.reset();
  if (split) {
    const CellPtr made(NewCell());
    LatinCell* whole = made.get();
    LatinCellList pieces;
    // The cut starts from a new cell holding this component alone, without any marks the first
    // reading had collected.
    if (LatinCell_CopyComponentPixels(run, whole, comp, nullptr)) {
      const int n = Latin_SplitWideCell(run, whole, &b_.set, comp, &pieces);
      const int runs = static_cast<int>(comp->runs.size());
      // The split goes ahead only with ample room in the run table: 30 rows, 3 pieces and 80 runs
      // ask for more than 2 * (90 + 80) = 340 free runs. Otherwise the component stays whole and
      // not taken.
      if (n > 0 && b_.set.runCapacity - b_.set.runCount > 2 * (Height(whole) * n + runs)) {
        const int placesBefore = Latin_Size(b_.lattice);
        const int m = Latin_ReplaceComponentByPieces(&b_.lattice, &b_.set, b_.state, i, whole, &pieces);
        if (m == 0) {
          b_.suspect.erase(b_.suspect.begin() + i);
          --i;  // the next component now stands at i
        } else {
          // Keeps suspect parallel to the components: 3 new components at index 4 need 2 more
          // entries, and the one already there is 0 because suspect components are not split.
          b_.suspect.insert(b_.suspect.begin() + i, static_cast<size_t>(m - 1), 0);
        }
        if (m > 0) {
          const int lastNew = i + m - 1;
          // The last piece becomes the previous cell only if it reaches the component's right end.
          // When unread columns follow it, the next component must not attach to it.
          if (b_.state[lastNew] == kAccepted && Latin_Size(b_.lattice) > placesBefore) {
            taken = PlaceCell(&b_.lattice, Latin_Size(b_.lattice) - 1);
            pIndex_ = lastNew;
          }
          // Moves past the new components so that the pieces are not read a second time.
          i = lastNew;
        }
      }
    }
  }
  if (taken == nullptr && i >= 0 && b_.state[i] == kNotTaken && p_ != nullptr && First(p_) == 'f' &&
      p_->box.right > compBox.left && p_->hasMarks == 0)
    ReadPreviousFAgain();
  return taken;
}

// The first and last rows of the packed block holding ink; -1 and -1
// without ink.
std::pair<int, int> InkRows(const uint8_t* blockImage, int width, int height) {
  // Whole bytes are tested, so set padding bits beyond width in a row's last byte would count as
  // ink.
  const int bpr = (width + 7) / 8;
  auto rowHasInk = [&](int y) {
    const uint8_t* row = blockImage + static_cast<ptrdiff_t>(y) * bpr;
    return std::any_of(row, row + bpr, [](uint8_t v) { return v != 0; });
  };
  int first = 0, last = height - 1;
  while (first < height && !rowHasInk(first)) ++first;
  while (last >= first && !rowHasInk(last)) --last;
  if (first >= height) first = last = -1;
  return {first, last};
}

// The block's components, lattice and buffers; false when the block has
// too many components or none were built.
bool PrepareBlockRun(LatinRunContext& run, BlockRun& b, const uint8_t* blockImage, int width, int height,
                     size_t scratchBytes) {
  // Comes first because the block run frees the set even when building it fails.
  Latin_InitComponentSet(&b.set);
  if (Latin_BuildComponents(run, &b.set, blockImage, width, height, 2, 0) == 0 ||
      Latin_Size(b.set.components) > kLatinBlockMaxComponents)
    return false;
  b.bytes = Latin_BitsToBytes(blockImage, width, height);
  b.scratch.assign(scratchBytes, 0);
  // Sized after the build, when the number of components is known.
  b.state.assign(b.set.components.size(), kNotTaken);
  b.suspect.assign(b.state.size(), 0);
  return true;
}

// Points the pass state at the block: its components, images and buffers
// (the block run clears the pointers again).
void PointPassStateAt(LatinRunContext& run, BlockRun& b, size_t scratchBytes) {
  // Must follow PrepareBlockRun: the pointers into bytes and scratch hold only as long as those
  // vectors are not resized.
  LatinPassState& st = run.pass;
  st.componentBox[0] = b.set.box.top;
  st.componentBox[1] = b.set.box.bottom;
  st.componentBox[2] = b.set.extra[0];
  st.componentBox[3] = b.set.extra[1];
  st.asides = &b.set.asides;
  st.slant = 0;
  st.packedScratch = b.scratch.data();
  // At the cap the scratch buffer may be smaller than the packed block, so no packing buffer is
  // offered.
  st.packingBuffer = scratchBytes >= kLatinPackedScratchCap ? nullptr : b.scratch.data();
  st.blockImage = b.bytes.data();
  st.blockImageBox = {0, 0, static_cast<int16_t>(b.width - 1), static_cast<int16_t>(b.height - 1)};
  st.wordImage = b.bytes.data();
  st.wordImageWidth = b.width;
  st.wordComponents = &b.set.asides;
  st.wordTopRow = static_cast<int16_t>(b.inkTop);
  st.wordBottomRow = static_cast<int16_t>(b.inkBottom);
  st.cellRowOffset = st.cellColumnOffset = 0;
}

}  // namespace

int Latin_RecogniseBlock(LatinRunContext& run, LatinChar* charsOut, const uint8_t* blockImage, int width, int height,
                         LatinBox* inkBoxOut) {
  if (charsOut == nullptr || blockImage == nullptr || width < 1 || height < 1) return 0;
  LatinPassState& st = run.pass;
  const auto [first, last] = InkRows(blockImage, width, height);
  // Written before the ink test, so a block without ink reports rows -1 to -1 along with the
  // result 0.
  if (inkBoxOut != nullptr)
    *inkBoxOut = {0, static_cast<int16_t>(first), static_cast<int16_t>(width - 1), static_cast<int16_t>(last)};
  st.blockInkTop = static_cast<int16_t>(first);
  st.blockInkBottom = static_cast<int16_t>(last);
  if (first < 0 || last - first > kLatinBlockMaxInkRows) return 0;

  // From here on every return runs the destructor, which clears the pass state's pointers again.
  BlockRun b(run);
  b.inkTop = first;
  b.inkBottom = last;
  b.width = width;
  b.height = height;
  const int bpr = (width + 7) / 8;
  const size_t scratchBytes = std::min<size_t>(static_cast<size_t>(bpr) * height, kLatinPackedScratchCap);
  if (!PrepareBlockRun(run, b, blockImage, width, height, scratchBytes)) return 0;
  PointPassStateAt(run, b, scratchBytes);
  // The order matters: the second pass depends on the states and lattice places that the first one
  // leaves behind.
  FirstPass(b).Run();
  SecondPass(run, b);
  // Each place a word of its own.
  LatinWords words;
  words.reserve(b.lattice.size());
  // The words hold plain pointers to cells the lattice owns; b is destroyed after the conversion
  // below has finished with them.
  for (const LatinCellPtr& cell : b.lattice) words.push_back({cell.get()});
  return Latin_CellsToChars(run, words, charsOut);
}
