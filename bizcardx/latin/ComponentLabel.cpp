// Run-based 8-connected labelling of a component set's bits.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BitRect.h"
#include "Components.h"
#include "PassState.h"

namespace {

// ScanRow refuses a row with this many runs, and the main loop wants this many free slots before
// it goes on to another row.
constexpr int kMaxRowRuns = 256;

// A component stops being live in two ways: a merge or truncation gives it status -1, or cut mode
// empties its run list. Both kinds stay in the set until the final sweep, so pointers to them
// remain valid meanwhile.
bool Live(LatinComponent* c) { return c != nullptr && Latin_ComponentStatus(c) != -1 && !c->runs.empty(); }

struct Span {
  int first, last;
};

// The runs of one row; false when it holds kMaxRowRuns or more.
bool ScanRow(const uint8_t* row, int width, std::vector<Span>& out) {
  out.clear();
  for (int x = 0; x < width;) {
    if ((x & 7) == 0 && row[x >> 3] == 0) {
      x += 8;
      continue;
    }
    if (!Latin_BitAt(row, x)) {
      ++x;
      continue;
    }
    int end = x;
    while (end + 1 < width && Latin_BitAt(row, end + 1)) ++end;
    out.push_back({x, end});
    if (static_cast<int>(out.size()) >= kMaxRowRuns) return false;
    x = end + 1;
  }
  return true;
}

// The slack of one column makes the labelling 8-connected: a run at 3..5 touches one at 6..8 below
// it, but not one at 7..8.
bool Touches(const LatinRun& prev, int first, int last) {
  return prev.firstColumn <= last + 1 && prev.lastColumn >= first - 1;
}

void Widen(LatinComponent* c, const LatinRun& r) {
  c->box.left = std::min(c->box.left, r.firstColumn);
  c->box.right = std::max(c->box.right, r.lastColumn);
  c->box.top = std::min(c->box.top, r.row);
  c->box.bottom = std::max(c->box.bottom, r.row);
}

struct Labeller {
  LatinRunContext& run;
  ComponentSet* set;
  // Index ranges into the run table: prevStart..prevEnd is the row above and curStart the first
  // run of the current row. The main loop must move them after each row, since Touching and Label
  // look no further back than prevStart.
  int prevStart = 0, prevEnd = 0, curStart = 0;

  LatinRun* Add(int first, int last, int y) {
    if (set->runCount >= set->runCapacity) return nullptr;
    LatinRun* r = &set->runTable[set->runCount++];
    *r = LatinRun{static_cast<int16_t>(first), static_cast<int16_t>(last), static_cast<int16_t>(y), nullptr};
    return r;
  }

  // The live owners of the previous row's runs touching first..last, in
  // column order, each once.
  void Touching(int first, int last, std::vector<LatinComponent*>& out) const {
    out.clear();
    for (int i = prevStart; i < prevEnd; ++i) {
      const LatinRun& p = set->runTable[i];
      if (Touches(p, first, last) && Live(p.owner) &&
          std::find(out.begin(), out.end(), p.owner) == out.end())
        out.push_back(p.owner);
    }
  }

  // Labels one run normally; false when memory or the table runs out.
  bool Label(int first, int last, int y) {
    std::vector<LatinComponent*> owners;
    Touching(first, last, owners);
    LatinRun* r = Add(first, last, y);
    if (r == nullptr) return false;
    if (owners.empty()) {
      std::unique_ptr<LatinComponent> made(Latin_NewComponent());
      made->box = LatinBox{r->firstColumn, r->row, r->lastColumn, r->row};
      made->runs.push_back(r);
      LatinComponent* c = made.get();
      set->components.push_back(std::move(made));
      c->pixels = last - first + 1;
      r->owner = c;
      // The sweep cannot remove the component just made, because its bottom is row y and only
      // pieces ending above y - 1 qualify.
      if (set->components.size() > 70) Latin_DropSpecks(run, set, y);
      return true;
    }
    // Owners come in column order, so the rightmost one survives. The others hand over box, pixels
    // and runs and get status -1, but keep their own run lists, which truncation can use to bring
    // them back.
    LatinComponent* target = owners.back();
    for (LatinComponent* o : owners) {
      if (o == target) continue;
      Latin_BoxUnion(&target->box, &o->box);
      target->pixels += o->pixels;
      target->runs.insert(target->runs.end(), o->runs.begin(), o->runs.end());
      Latin_ComponentStatus(o) = -1;
      // Renaming from prevStart on is enough for labelling, as the next lookups read only these
      // two rows. Older runs keep their former owner until a truncation sets owners anew.
      for (int i = prevStart; i < set->runCount; ++i)
        if (set->runTable[i].owner == o) set->runTable[i].owner = target;
    }
    target->runs.push_back(r);
    r->owner = target;
    target->pixels += last - first + 1;
    Widen(target, *r);
    return true;
  }
};

bool RowHasInk(const ComponentSet* set, int y, int first, int last) {
  if (y >= set->height) return false;
  const uint8_t* row = set->bits.data() + static_cast<size_t>(y) * set->bytesPerRow;
  for (int x = first; x <= last; ++x)
    if (Latin_BitAt(row, x)) return true;
  return false;
}

}  // namespace

// Removes finished pieces one pixel wide and under 5 high, or one pixel high and under 5 wide; a 2
// by 2 dot stays. A piece reaching row - 1 or lower may still grow and is left alone. Going
// backwards keeps the remaining indices valid.
void Latin_DropSpecks(LatinRunContext& run, ComponentSet* set, int row) {
  for (int i = Latin_Size(set->components) - 1; i >= 0; --i) {
    LatinComponent* c = set->components[static_cast<size_t>(i)].get();
    if (Latin_ComponentStatus(c) == -1) continue;
    const int w = Latin_ComponentWidth(c), h = Latin_ComponentHeight(c);
    if (c->box.bottom >= row - 1 || !((w < 2 && h < 5) || (h < 2 && w < 5))) continue;
    // Holding the removed component until the end of the iteration keeps c usable in the loop
    // below, which clears the owner pointers to it. That loop can stop at the piece's top row
    // because the table is filled in row order.
    const std::unique_ptr<LatinComponent> removed = Latin_RemoveComponent(set, i);
    for (int k = set->runCount - 1; k >= 0 && set->runTable[k].row >= c->box.top; --k)
      if (set->runTable[k].owner == c) set->runTable[k].owner = nullptr;
    ++run.pass.leftoverComponents;
  }
}

// Takes the set back to its state near the end of the given row so that labelling can resume below
// it. Components crossing the row are cut to their leading runs and have box and pixel count
// rebuilt; those starting below it get status -1.
void Latin_TruncateComponentsAtRow(ComponentSet* set, int row) {
  for (const std::unique_ptr<LatinComponent>& owned : set->components) {
    LatinComponent* c = owned.get();
    if (c->box.top <= row && row < c->box.bottom) {
      int keep = 0;
      while (keep < static_cast<int>(c->runs.size()) && c->runs[static_cast<size_t>(keep)]->row <= row) ++keep;
      c->runs.resize(static_cast<size_t>(keep));
      c->pixels = 0;
      if (keep > 0) {
        const LatinRun* r0 = c->runs[0];
        c->box = LatinBox{r0->firstColumn, r0->row, r0->lastColumn, r0->row};
        for (const LatinRun* r : c->runs) {
          Widen(c, *r);
          c->pixels += r->lastColumn - r->firstColumn + 1;
        }
      }
      c->box.bottom = static_cast<int16_t>(row);
      Latin_ComponentStatus(c) = 0;
    } else if (Latin_ComponentStatus(c) == -1 && c->box.bottom == row) {
      // An absorbed component still has its own runs, so resetting the status is enough to make it
      // live again.
      Latin_ComponentStatus(c) = 0;
    } else if (c->box.top > row) {
      Latin_ComponentStatus(c) = -1;
    }
  }
  // The table is in row order, so the rows to forget are all at its end. The next Add reuses these
  // slots, which is why the run lists were shortened first.
  while (set->runCount > 0 && set->runTable[set->runCount - 1].row > row) {
    set->runTable[set->runCount - 1].owner = nullptr;
    --set->runCount;
  }
  // The runs that stay belong to the components that hold them again.
  for (const std::unique_ptr<LatinComponent>& owned : set->components) {
    LatinComponent* c = owned.get();
    if (Latin_ComponentStatus(c) == -1) continue;
    for (LatinRun* r : c->runs) r->owner = c;
  }
}

// Labels row by row, and in the lower third of the ink watches for a long stroke under finished
// pieces or for many flat remnants. Either one makes it go back a few rows, once, and relabel from
// there in a mode that cuts long runs apart. It returns 0 when a row has too many runs, the table
// runs short or more than 500 components pile up; an image without ink gives 1 and no components.
int Latin_LabelComponents(LatinRunContext& run, ComponentSet* set) {
  const int width = set->width, height = set->height;
  set->runCapacity = std::min(height * 256, 80000);
  set->runCount = 0;
  // The slots start uninitialised, so nothing may read at or beyond runCount.
  set->runTable = std::make_unique_for_overwrite<LatinRun[]>(static_cast<size_t>(set->runCapacity));

  int firstInk = -1, lastInk = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = set->bits.data() + static_cast<size_t>(y) * set->bytesPerRow;
    for (int i = 0; i < set->bytesPerRow; ++i)
      if (row[i] != 0) {
        if (firstInk < 0) firstInk = y;
        lastInk = y;
        break;
      }
  }
  if (firstInk < 0) return 1;
  const int hi = lastInk - firstInk + 1;
  const int top = firstInk;
  int lastLabelled = top;
  // cutMode alone means the trigger was seen in this row, whose runs are still labelled normally.
  // Both flags together mean the rows are being relabelled with cutting. wentBack alone means
  // normal labelling to the end without further checks.
  bool cutMode = false, wentBack = false;
  int previousFlatCount = 0;
  const int flatLimit = std::min(hi / 10, 5);

  Labeller lab{run, set};
  std::vector<Span> spans, pieces;
  std::vector<LatinComponent*> owners;
  for (int y = 0; y < height; ++y) {
    lab.curStart = set->runCount;
    if (!ScanRow(set->bits.data() + static_cast<size_t>(y) * set->bytesPerRow, width, spans)) return 0;
    // With ink starting at row 10 and 60 rows high, this holds from row 51 on.
    const bool lower = y - top > (2 * hi) / 3;
    for (const Span& s : spans) {
      const int len = s.last - s.first + 1;
      if (lower && !wentBack && !cutMode) {
        Span extent = s;
        if (y < height - 1 && len > hi / 2) {
          // Pieces of the union of this row and the next two, joined over
          // small gaps, in the table's free room after the row's runs.
          const int room = set->runCapacity - set->runCount - static_cast<int>(spans.size());
          pieces.clear();
          bool fits = true;
          int inPiece = -1;
          // The distance is measured from last column to first column: with ink 40 rows high the
          // limit is 3, so a piece ending at column 10 joins one starting at 13 but not at 14.
          const int gapJoin = std::min(3, hi / 10);
          // The extra step at x == width counts as blank and closes a piece that reaches the right
          // edge.
          for (int x = 0; x <= width && fits; ++x) {
            bool ink = false;
            if (x < width)
              for (int k = 0; k < 3 && !ink; ++k)
                if (y + k < height && Latin_BitAt(set->bits.data() + static_cast<size_t>(y + k) * set->bytesPerRow, x))
                  ink = true;
            if (ink && inPiece < 0) inPiece = x;
            if (!ink && inPiece >= 0) {
              if (!pieces.empty() && inPiece - pieces.back().last <= gapJoin) {
                pieces.back().last = x - 1;
              } else if (static_cast<int>(pieces.size()) >= room) {
                fits = false;
              } else {
                pieces.push_back({inPiece, x - 1});
              }
              inPiece = -1;
            }
          }
          if (fits)
            for (const Span& p : pieces)
              if (p.first <= s.first && p.last >= s.last) extent = p;
        }
        // For ink 60 high from row 10 and row 54 labelled last, the stroke must be wider than 90.
        // It also needs a live component above it that is taller than a quarter of the ink,
        // overlaps it in columns, ended at least two rows up and lies closer than its own height.
        if (extent.last - extent.first + 1 > std::max(hi, 2 * (lastLabelled - top) + 2)) {
          for (size_t i = 0; i < set->components.size() && !cutMode; ++i) {
            LatinComponent* c = set->components[i].get();
            const int h = Latin_ComponentHeight(c);
            if (Live(c) && h > hi / 4 && c->box.bottom < y - 1 && y - c->box.bottom < h &&
                c->box.left < extent.last && c->box.right > extent.first)
              cutMode = true;
          }
        }
      }

      if (!(cutMode && wentBack)) {
        if (!lab.Label(s.first, s.last, y)) return 0;
        continue;
      }
      // Cut mode after going back.
      lab.Touching(s.first, s.last, owners);
      const bool inkBelow = y + 1 < height && RowHasInk(set, y + 1, s.first, s.last);
      if (owners.empty()) {
        // With nothing above it, a run is kept only if it is shorter than a quarter of the ink
        // height and has ink below; a long stroke is thus not started anew.
        if (!inkBelow || len >= hi / 4) continue;
        if (!lab.Label(s.first, s.last, y)) return 0;
        continue;
      }
      if (len < hi / 2) {
        // A short run without ink below is dropped when all its owners are low, under 4 rows for
        // ink 60 high. Emptying their run lists drops the owners as well.
        bool allLow = !inkBelow;
        for (LatinComponent* o : owners)
          if (Latin_ComponentHeight(o) >= std::min(hi / 10, 4)) allLow = false;
        if (allLow) {
          for (LatinComponent* o : owners) o->runs.clear();
          continue;
        }
        if (!lab.Label(s.first, s.last, y)) return 0;
        continue;
      }
      // A long run under several strokes: one piece per touching run above.
      std::vector<const LatinRun*> above;
      for (int i = lab.prevStart; i < lab.prevEnd; ++i)
        if (Touches(set->runTable[i], s.first, s.last) && Live(set->runTable[i].owner))
          above.push_back(&set->runTable[i]);
      std::vector<Span> cut;
      for (const LatinRun* a : above)
        cut.push_back({std::max<int>(s.first, a->firstColumn), std::min<int>(s.last, a->lastColumn)});
      for (size_t k = 0; k < above.size(); ++k) {
        LatinComponent* o = above[k]->owner;
        const int h = Latin_ComponentHeight(o), w = Latin_ComponentWidth(o);
        if (h <= std::min(2, hi / 15)) {
          // A span with first after last marks a piece as void, and the labelling loop below skips
          // it.
          cut[k].first = 1, cut[k].last = 0;
          o->runs.clear();
          continue;
        }
        // A small piece that overlaps or lies right of the left edge of the next taller one,
        // itself at least half the ink height, gets a span reaching across to it, so Label joins
        // the two. Only the first taller neighbour is considered.
        if (h <= hi / 4 && w <= hi / 4) {
          for (size_t j = k + 1; j < above.size(); ++j) {
            LatinComponent* t = above[j]->owner;
            if (Latin_ComponentHeight(t) <= h) continue;
            if (t->box.left <= o->box.right && Latin_ComponentHeight(t) >= hi / 2) {
              cut[k] = {std::max<int>(s.first, above[k]->firstColumn), std::min<int>(s.last, above[j]->lastColumn)};
              for (size_t m = k + 1; m < j; ++m) cut[m].first = 1, cut[m].last = 0;
            }
            break;
          }
        }
      }
      // Labelling waits until all spans are settled, since Label changes the boxes and owners that
      // the tests above read.
      for (const Span& p : cut)
        if (p.first <= p.last && !lab.Label(p.first, p.last, y)) return 0;
    }
    if (set->runCount > lab.curStart) lastLabelled = y;

    if (lower && !wentBack) {
      int flat = 0, r0 = y;
      const LatinComponent* lastCounted = nullptr;
      for (int i = lab.prevStart; i < lab.prevEnd; ++i) {
        const LatinRun& p = set->runTable[i];
        bool touched = false;
        for (int k = lab.curStart; k < set->runCount && !touched; ++k)
          touched = Touches(p, set->runTable[k].firstColumn, set->runTable[k].lastColumn);
        LatinComponent* c = p.owner;
        // Counts low, wide components whose run in the row above has no continuation here. One
        // with several neighbouring runs counts once.
        if (touched || !Live(c) || c == lastCounted) continue;
        if (Latin_ComponentHeight(c) <= flatLimit && Latin_ComponentWidth(c) > flatLimit) {
          ++flat;
          r0 = std::min<int>(r0, c->box.top);
          lastCounted = c;
        }
      }
      const int prevRuns = lab.prevEnd - lab.prevStart;
      // Remnants trigger the cut without a long stroke too: 4 now and 1 in the row before, against
      // 9 runs above, give 10 > 9.
      if (cutMode || (flat >= 4 && 2 * (flat + previousFlatCount) > prevRuns)) {
        const int back = r0 - 3;
        if (back >= 0) {
          wentBack = true;
          cutMode = true;
          Latin_TruncateComponentsAtRow(set, back);
          // The runs of row `back` become the row above for the resumed scan; without this the
          // indices would still describe rows that were just removed.
          int start = set->runCount;
          while (start > 0 && set->runTable[start - 1].row == back) --start;
          lab.prevStart = start;
          lab.prevEnd = set->runCount;
          y = back;  // resumes at back + 1 = r0 - 2
          continue;
        }
        wentBack = true;  // no room above to go back to
        cutMode = false;
      } else {
        previousFlatCount = flat;
      }
    }
    lab.prevStart = lab.curStart;
    lab.prevEnd = set->runCount;
    if (y < height - 1 && set->runCapacity - set->runCount < kMaxRowRuns) return 0;
    if (set->components.size() > 500) return 0;
  }

  // Absorbed, truncated and emptied components leave only here, so callers get components that are
  // live and have runs.
  for (int i = Latin_Size(set->components) - 1; i >= 0; --i) {
    LatinComponent* c = set->components[static_cast<size_t>(i)].get();
    if (Latin_ComponentStatus(c) == -1 || c->runs.empty()) set->components.erase(set->components.begin() + i);
  }
  return 1;
}
