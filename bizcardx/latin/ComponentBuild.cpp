// Building a component set: the full build with setting aside and merging,
// the fast build that finds the tallest piece, and the neighbour merge.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BitRect.h"
#include "Components.h"
#include "PassState.h"

namespace {

// Both callers check that the sides are positive and at most 32767 before this, which the
// narrowing to int16_t relies on. The image must hold height rows of Latin_BytesPerRow(width)
// bytes.
bool CopyBits(ComponentSet* set, const uint8_t* image, int width, int height) {
  const size_t bytes = static_cast<size_t>(Latin_BytesPerRow(width)) * height;
  set->bits.assign(image, image + bytes);  // a set reused after a build that kept its bits
  set->width = static_cast<int16_t>(width);
  set->height = static_cast<int16_t>(height);
  set->bytesPerRow = static_cast<int16_t>(Latin_BytesPerRow(width));
  set->extra[0] = set->extra[1] = -1;
  return true;
}

// The first component's box seeds the union, so a box from an earlier build has no influence. An
// empty set would leave the old box standing, which is why the full build tests for emptiness
// before each call.
void OverallBox(ComponentSet* set) {
  for (size_t i = 0; i < set->components.size(); ++i) {
    const LatinComponent* c = set->components[i].get();
    if (i == 0)
      set->box = c->box;
    else
      Latin_BoxUnion(&set->box, &c->box);
  }
}

void FreeBits(ComponentSet* set) { set->bits = {}; }

}  // namespace

// Labels the runs, sets small pieces aside, then joins neighbours until a pass changes nothing. It
// returns 0 for bad sizes, failed labelling or no components left, and 1 otherwise. The run table
// outlives the bits, because the components' run lists point into it.
int Latin_BuildComponents(LatinRunContext& run, ComponentSet* set, const uint8_t* image, int width, int height,
                          int minimumSize, int topLimit) {
  if (image == nullptr || width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  if (!CopyBits(set, image, width, height)) return 0;
  if (!Latin_LabelComponents(run, set)) {
    FreeBits(set);
    return 0;
  }
  if (set->components.empty()) return 0;
  OverallBox(set);
  Latin_SortComponentsByLeft(set);
  // The size limit follows the ink height but not below minimumSize: a box 40 rows high with a
  // minimum of 5 gives 11.
  const int m = std::max((set->box.bottom - set->box.top + 1) / 4 + 1, minimumSize);
  Latin_SetAsideComponents(set, m, m, topLimit);
  if (set->components.empty()) return 0;
  // The pieces set aside no longer count, so the box is taken again from what remains before its
  // height is tested.
  OverallBox(set);
  if (set->box.bottom - set->box.top + 1 <= 5) return 1;
  for (const std::unique_ptr<LatinComponent>& c : set->components) Latin_ComponentExtremes(c.get());
  // A merged component is wider and may now overlap a neighbour it missed before, hence the
  // repeated passes; 12 is the upper bound.
  for (int pass = 0; pass < 12 && Latin_MergeNeighbourComponents(run, set); ++pass) {
  }
  FreeBits(set);
  return 1;
}

// Tracks boxes only: each row's runs are linked to the row above through two buffers that swap
// roles by the parity of y. The outputs are written only when 1 is returned. When a row has too
// many runs its remainder is ignored, and with more than 1000 live components the scan ends and
// the tallest so far is taken.
int Latin_LabelComponentsFast(ComponentSet* set, uint32_t* outRows, uint32_t* outColumns) {
  // Two alternating row buffers of 256 runs in a table of 768.
  constexpr int kRowRoom = 256, kStopAfter = 248;
  std::vector<LatinRun> table(768);
  LatinRun* rows[2] = {table.data(), table.data() + kRowRoom};
  int counts[2] = {0, 0};
  const int width = set->width;
  for (int y = 0; y < set->height; ++y) {
    LatinRun* cur = rows[y & 1];
    const LatinRun* prev = rows[(y + 1) & 1];
    const int prevCount = y > 0 ? counts[(y + 1) & 1] : 0;
    int n = 0;
    const uint8_t* row = set->bits.data() + static_cast<size_t>(y) * set->bytesPerRow;
    for (int x = 0; x < width;) {
      if ((x & 7) == 0 && n > kStopAfter) break;
      if (!Latin_BitAt(row, x)) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 < width && Latin_BitAt(row, end + 1)) ++end;
      // The softer limit above is tested only when x lands on a byte boundary. Runs that straddle
      // boundaries can step past that test, so this one protects the row buffer.
      if (n >= kRowRoom) break;
      LatinRun& r = cur[n++];
      r = LatinRun{static_cast<int16_t>(x), static_cast<int16_t>(end), static_cast<int16_t>(y), nullptr};
      LatinComponent* target = nullptr;
      // Searching from the right makes the rightmost touching owner the survivor. The one-column
      // slack on both sides lets diagonal neighbours connect.
      for (int i = prevCount - 1; i >= 0 && target == nullptr; --i)
        if (prev[i].firstColumn <= end + 1 && prev[i].lastColumn >= x - 1 && prev[i].owner &&
            Latin_ComponentStatus(prev[i].owner) != -1)
          target = prev[i].owner;
      for (int i = 0; i < prevCount && target != nullptr; ++i) {
        LatinComponent* o = prev[i].owner;
        if (o == nullptr || o == target || Latin_ComponentStatus(o) == -1 || !(prev[i].firstColumn <= end + 1 && prev[i].lastColumn >= x - 1))
          continue;
        Latin_BoxUnion(&target->box, &o->box);
        Latin_ComponentStatus(o) = -1;
        // Runs of the absorbed component in both buffers must point to the survivor, or later runs
        // in this row or the next would find a dead owner and start a new component.
        for (int k = 0; k < prevCount; ++k)
          if (prev[k].owner == o) const_cast<LatinRun&>(prev[k]).owner = target;
        for (int k = 0; k < n; ++k)
          if (cur[k].owner == o) cur[k].owner = target;
      }
      if (target == nullptr) {
        set->components.emplace_back(Latin_NewComponent());
        target = set->components.back().get();
        target->box = LatinBox{r.firstColumn, r.row, r.lastColumn, r.row};
      }
      if (target != nullptr) {
        LatinBox b{r.firstColumn, r.row, r.lastColumn, r.row};
        Latin_BoxUnion(&target->box, &b);
        r.owner = target;
      }
      x = end + 1;
    }
    counts[y & 1] = n;
    int live = 0;
    for (const std::unique_ptr<LatinComponent>& c : set->components)
      if (Latin_ComponentStatus(c.get()) != -1) ++live;
    if (live > 1000) break;
  }

  const LatinComponent* tallest = nullptr;
  for (const std::unique_ptr<LatinComponent>& owned : set->components) {
    LatinComponent* c = owned.get();
    if (Latin_ComponentStatus(c) == -1) continue;
    // The strict comparison keeps the component created first when heights are equal.
    if (tallest == nullptr || c->box.bottom - c->box.top > tallest->box.bottom - tallest->box.top) tallest = c;
  }
  int result = 0;
  if (tallest != nullptr) {
    *outRows = Latin_PackPair(tallest->box.top, tallest->box.bottom);
    *outColumns = Latin_PackPair(tallest->box.left, tallest->box.right);
    result = 1;
  }
  // These records carry no run lists.
  set->components.clear();
  return result;
}

int Latin_BuildComponentsFast(ComponentSet* set, const uint8_t* image, int width, int height, uint32_t* outRows,
                              uint32_t* outColumns) {
  if (image == nullptr || width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  if (!CopyBits(set, image, width, height)) return 0;
  const int result = Latin_LabelComponentsFast(set, outRows, outColumns);
  FreeBits(set);
  return result;
}

namespace {

// The runs of a one-pixel digital line from a to b (Bresenham), one run per
// row.
std::vector<LatinRun> LineRuns(LatinPoint a, LatinPoint b) {
  std::vector<LatinRun> runs;
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    // Steps along one row widen the same run; min and max are needed because x may move left. From
    // (0,0) to (3,1) this gives columns 0..1 in row 0 and 2..3 in row 1.
    if (!runs.empty() && runs.back().row == y) {
      runs.back().firstColumn = static_cast<int16_t>(std::min<int>(runs.back().firstColumn, x));
      runs.back().lastColumn = static_cast<int16_t>(std::max<int>(runs.back().lastColumn, x));
    } else {
      runs.push_back(LatinRun{static_cast<int16_t>(x), static_cast<int16_t>(x), static_cast<int16_t>(y), nullptr});
    }
    if (x == b.x && y == b.y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  return runs;
}

// For z 50 this means at most 10 high and at least 50 wide. When z is 0 the height limit is 0 too,
// so a component with a height of 1 or more does not pass.
bool IsFlatStroke(const LatinComponent* c, int z) {
  return Latin_ComponentHeight(c) <= z / 5 && Latin_ComponentWidth(c) >= z;
}

}  // namespace

// Walks adjacent pairs from right to left, so erasing an entry does not disturb the pairs still to
// come, and relies on the list being sorted by left edge. The result is 1 only if a pair was
// joined; dropping a flat stroke alone does not ask for another pass.
int Latin_MergeNeighbourComponents(LatinRunContext& run, ComponentSet* set) {
  const LatinZoneGuess& g = run.lineMetrics;
  const int z = g.upperLine != -2 && g.descLine != -2 ? g.descLine - g.upperLine : 0;
  int merged = 0;
  LatinComponentList* comps = &set->components;
  for (int i = Latin_Size(*comps) - 1; i >= 1; --i) {
    if (i >= Latin_Size(*comps)) continue;
    LatinComponent* p = (*comps)[static_cast<size_t>(i) - 1].get();
    LatinComponent* c = (*comps)[static_cast<size_t>(i)].get();
    const int pw = Latin_ComponentWidth(p), cw = Latin_ComponentWidth(c), ch = Latin_ComponentHeight(c);
    // The first test wants an overlap above four fifths of the narrower width: p at 10..30 and c
    // at 15..25 overlap by 16 against a limit of 8. The second accepts even a tall c when p
    // reaches far beyond it: p at 0..100 and c at 10..29 leave 71 against a limit of 30.
    const bool candidate =
        (p->box.right - c->box.left + 1 > (4 * std::min(pw, cw)) / 5 && ch <= 3 * (c->box.right - c->box.left) + 3) ||
        (p->box.right - c->box.right > (3 * std::max(c->box.left - p->box.left, cw)) / 2);
    if (candidate) {
      // A long flat stroke beside a taller piece is removed rather than joined, as joining would
      // stretch the taller piece's box to the stroke's width.
      if (IsFlatStroke(c, z) && Latin_ComponentHeight(p) > z / 5) {
        comps->erase(comps->begin() + i);
        continue;
      }
      if (IsFlatStroke(p, z) && ch > z / 5) {
        comps->erase(comps->begin() + (i - 1));
        continue;
      }
      LatinPoint ends[2];
      Latin_ComponentClosestPoints(p, c, ends);
      const std::vector<LatinRun> line = LineRuns(ends[0], ends[1]);
      if (static_cast<int>(line.size()) <= set->runCapacity - set->runCount) {
        for (const LatinRun& r : line) {
          // The joining line needs slots in the table because run lists hold pointers, and the
          // local vector is gone after this step. The runs are appended, so p's list is no longer
          // in row order.
          LatinRun* slot = &set->runTable[set->runCount++];
          *slot = r;
          p->runs.push_back(slot);
          p->pixels += r.lastColumn - r.firstColumn + 1;
        }
        p->runs.insert(p->runs.end(), c->runs.begin(), c->runs.end());
        p->pixels += c->pixels;
        Latin_BoxUnion(&p->box, &c->box);
        Latin_ComponentExtremes(p);
        comps->erase(comps->begin() + i);
        merged = 1;
      }
      // Without room for the joining line the pair stays apart.
    }
    // The pass ends early once fewer than 255 slots are free; joins already made stay and are
    // still reported.
    if (set->runCapacity - set->runCount < 255) break;
  }
  return merged;
}
