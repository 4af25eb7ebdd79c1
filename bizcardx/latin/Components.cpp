/*
 * Sets up, empties and prunes a component set and measures distances and extreme points of its
 * components. A component holds raw pointers into the set's run table, so everything that reads
 * runs must happen before Latin_FreeComponents releases that table. Pruning erases list entries,
 * which destroys the components, while setting aside hands ownership to the second list.
 */
#include "Components.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <cstring>
#include <limits>

#include "BitRect.h"

void Latin_InitComponentSet(ComponentSet* set) {
  *set = ComponentSet{};
  set->extra[0] = set->extra[1] = -1;
}

LatinComponent* Latin_NewComponent() { return new LatinComponent{}; }

// The runs belong to the set's run table: only the list goes.
void Latin_FreeComponent(LatinComponent* component) { delete component; }

void Latin_FreeComponents(ComponentSet* set) {
  set->components.clear();
  set->asides.clear();
  set->bits = {};
  // From here on, run pointers kept from any component of this set dangle.
  set->runTable.reset();
  set->runCapacity = 0;
  set->runCount = 0;
}

void Latin_DropSmallComponents(LatinComponentList* list, int rowLimit, int sizeLimit) {
  // Walking from the end keeps the indexes still to visit valid after an erase.
  for (int i = Latin_Size(*list) - 1; i >= 0; --i) {
    const LatinComponent* c = (*list)[static_cast<size_t>(i)].get();
    const bool above = c->box.bottom < rowLimit;
    // With rowLimit 20, a component ending in row 15 goes if it touches row 0, and one ending in
    // row 9 goes in any case. The size tests drop what is larger than sizeLimit.
    if ((above && c->box.top == 0) || c->box.bottom < rowLimit / 2 || Latin_ComponentHeight(c) > sizeLimit ||
        Latin_ComponentWidth(c) > sizeLimit)
      list->erase(list->begin() + i);
  }
}

std::unique_ptr<LatinComponent> Latin_RemoveComponent(ComponentSet* set, int index) {
  if (index < 0 || index >= Latin_Size(set->components)) return nullptr;
  std::unique_ptr<LatinComponent> c = std::move(set->components[static_cast<size_t>(index)]);
  // After building the bits are gone: the component is only taken out.
  if (!set->bits.empty())
    for (const LatinRun* r : c->runs)
      Latin_ClearBitSpan(set->bits.data() + static_cast<size_t>(r->row) * set->bytesPerRow, r->firstColumn,
                         r->lastColumn);
  // The slot is null since the move, so it has to leave the list before anyone walks it.
  set->components.erase(set->components.begin() + index);
  return c;
}

void Latin_SortComponentsByLeft(ComponentSet* set) {
  LatinComponentList& items = set->components;
  // Swaps owning pointers, so component addresses stay valid; components with equal left columns
  // may change their order.
  for (size_t i = 0; i + 1 < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j)
      if (items[j]->box.left < items[i]->box.left) std::swap(items[i], items[j]);
}

// Needs two passes, since the rows can be gathered after the extreme columns are final. It
// overwrites the labelling status in refPoints[0].x, so labelling must be finished.
void Latin_ComponentExtremes(LatinComponent* c) {
  if (c->runs.empty()) return;
  int minCol = std::numeric_limits<int>::max(), maxCol = std::numeric_limits<int>::min();
  for (const LatinRun* r : c->runs) {
    minCol = std::min<int>(minCol, r->firstColumn);
    maxCol = std::max<int>(maxCol, r->lastColumn);
  }
  int leftTop = std::numeric_limits<int>::max(), leftBottom = -1;
  int rightTop = std::numeric_limits<int>::max(), rightBottom = -1;
  for (const LatinRun* r : c->runs) {
    if (r->firstColumn == minCol) leftTop = std::min<int>(leftTop, r->row), leftBottom = std::max<int>(leftBottom, r->row);
    if (r->lastColumn == maxCol)
      rightTop = std::min<int>(rightTop, r->row), rightBottom = std::max<int>(rightBottom, r->row);
  }
  auto pt = [](int x, int y) { return LatinPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}; };
  c->refPoints[0] = pt(minCol, leftTop);
  c->refPoints[1] = pt(maxCol, rightTop);
  c->refPoints[2] = pt(minCol, leftBottom);
  c->refPoints[3] = pt(maxCol, rightBottom);
}

// Compares run ends, not the pixels between them. On ties the first pair found stays, and out is
// left untouched when either component has no runs.
void Latin_ComponentClosestPoints(const LatinComponent* a, const LatinComponent* b, LatinPoint* out) {
  long long best = std::numeric_limits<long long>::max();
  for (const LatinRun* ra : a->runs) {
    for (const LatinRun* rb : b->runs) {
      const int16_t aEnds[2] = {ra->firstColumn, ra->lastColumn};
      const int16_t bEnds[2] = {rb->firstColumn, rb->lastColumn};
      for (int16_t xa : aEnds)
        for (int16_t xb : bEnds) {
          const long long dx = xa - xb, dy = ra->row - rb->row;
          const long long d = dx * dx + dy * dy;
          if (d < best) {
            best = d;
            out[0] = LatinPoint{xa, ra->row};
            out[1] = LatinPoint{xb, rb->row};
          }
        }
    }
  }
}

void Latin_SetAsideComponents(ComponentSet* set, int maxWidth, int maxHeight, int topLimit) {
  LatinComponentList* comps = &set->components;
  auto smallCompact = [&](const LatinComponent* c) {
    const int w = Latin_ComponentWidth(c), h = Latin_ComponentHeight(c);
    return w <= maxWidth && h <= maxHeight && w <= std::max(2 * h, 3) && h <= std::max(2 * w, 3);
  };
  auto isSpeck = [](int w, int h) { return (w <= 1 && h <= 3) || (h <= 1 && w <= 3); };
  // Goes backwards so that erasing entry i leaves the lower indexes valid.
  for (int i = Latin_Size(*comps) - 1; i >= 0; --i) {
    const LatinComponent* c = (*comps)[static_cast<size_t>(i)].get();
    const int w = Latin_ComponentWidth(c), h = Latin_ComponentHeight(c);
    const bool speck = isSpeck(w, h);
    // With smaller height limits specks stay and go through the tests below.
    if (speck && maxHeight >= 8) {
      comps->erase(comps->begin() + i);
      continue;
    }
    auto aside = [&] {
      // Inserting at the front during a backward walk keeps the original order. Index i then names
      // another component, so callers must continue at once.
      set->asides.insert(set->asides.begin(), std::move((*comps)[static_cast<size_t>(i)]));
      comps->erase(comps->begin() + i);
    };
    if (c->box.bottom < topLimit) {
      aside();
      continue;
    }
    if (h > maxHeight) continue;
    bool moved = false;
    for (int j = 0; j < Latin_Size(*comps) && !moved; ++j) {
      if (j == i) continue;
      const LatinComponent* o = (*comps)[static_cast<size_t>(j)].get();
      if (smallCompact(o)) continue;
      const int wj = Latin_ComponentWidth(o), hj = Latin_ComponentHeight(o);
      const int overlap = std::max(std::min(w, wj) / 2, 1);
      // The larger distance plus one is the joint width: columns 0..9 and 5..14 give 15, which
      // just passes 10 + 10 - 5.
      const bool columns =
          std::max(std::abs(o->box.left - c->box.right), std::abs(o->box.right - c->box.left)) + 1 <= w + wj - overlap;
      // True when the boxes share at most one row.
      const bool rowsApart =
          std::max(std::abs(o->box.bottom - c->box.top), std::abs(o->box.top - c->box.bottom)) + 1 > h + hj - 2;
      if (columns && (rowsApart || 3 * std::max(w, h) < hj)) moved = true;
    }
    if (moved) {
      aside();
      continue;
    }
    // A speck in the upper half stays if a small compact component shares up to two columns with
    // it; otherwise it is destroyed, not set aside.
    if (speck && 2 * c->box.top < set->height) {
      bool beside = false;
      for (int j = 0; j < Latin_Size(*comps) && !beside; ++j) {
        if (j == i) continue;
        const LatinComponent* o = (*comps)[static_cast<size_t>(j)].get();
        if (!smallCompact(o)) continue;
        const int wj = Latin_ComponentWidth(o);
        beside = std::max(std::abs(o->box.left - c->box.right), std::abs(o->box.right - c->box.left)) + 1 <=
                 w + wj - std::min(w, 2);
      }
      if (!beside) comps->erase(comps->begin() + i);
    }
  }
}
