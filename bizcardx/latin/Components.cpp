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
  Latin_PtrArrayInit(&set->components);
  Latin_PtrArrayInit(&set->asides);
  Latin_PtrArrayInit(&set->kept);
  set->extra[0] = set->extra[1] = -1;
}

LatinComponent* Latin_NewComponent() { return new LatinComponent{}; }

// The runs belong to the set's run table: only the list goes.
void Latin_FreeComponent(LatinComponent* component) { delete component; }

void Latin_FreeComponentList(PtrArray* list) {
  if (list == nullptr || list->items == nullptr) return;
  for (int32_t i = 0; i < list->count; ++i) Latin_FreeComponent(static_cast<LatinComponent*>(list->items[i]));
  list->count = 0;
}

void Latin_FreeComponents(ComponentSet* set) {
  for (PtrArray* a : {&set->components, &set->asides, &set->kept}) {
    Latin_FreeComponentList(a);
    Latin_PtrArrayRelease(a);
  }
  set->bits = {};
  set->runTable.reset();
  set->runCapacity = 0;
  set->runCount = 0;
}

void Latin_TakeOutAt(PtrArray* a, int index) {
  std::memmove(a->items + index, a->items + index + 1, static_cast<size_t>(a->count - index - 1) * sizeof(void*));
  --a->count;
}

void Latin_DropSmallComponents(PtrArray* list, int rowLimit, int sizeLimit) {
  for (int i = list->count - 1; i >= 0; --i) {
    auto* c = static_cast<LatinComponent*>(list->items[i]);
    const bool above = c->box.bottom < rowLimit;
    if ((above && c->box.top == 0) || c->box.bottom < rowLimit / 2 || Latin_ComponentHeight(c) > sizeLimit ||
        Latin_ComponentWidth(c) > sizeLimit) {
      Latin_TakeOutAt(list, i);
      Latin_FreeComponent(c);
    }
  }
}

LatinComponent* Latin_RemoveComponent(ComponentSet* set, int index) {
  if (index < 0 || index >= set->components.count) return nullptr;
  auto* c = static_cast<LatinComponent*>(set->components.items[index]);
  // After building the bits are gone: the component is only taken out.
  if (!set->bits.empty())
    for (const LatinRun* r : c->runs)
      Latin_ClearBitSpan(set->bits.data() + static_cast<size_t>(r->row) * set->bytesPerRow, r->firstColumn,
                         r->lastColumn);
  Latin_TakeOutAt(&set->components, index);
  return c;
}

void Latin_SortComponentsByLeft(ComponentSet* set) {
  void** items = set->components.items;
  const int n = set->components.count;
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (static_cast<LatinComponent*>(items[j])->box.left < static_cast<LatinComponent*>(items[i])->box.left)
        std::swap(items[i], items[j]);
}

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
  PtrArray* comps = &set->components;
  auto smallCompact = [&](const LatinComponent* c) {
    const int w = Latin_ComponentWidth(c), h = Latin_ComponentHeight(c);
    return w <= maxWidth && h <= maxHeight && w <= std::max(2 * h, 3) && h <= std::max(2 * w, 3);
  };
  auto isSpeck = [](int w, int h) { return (w <= 1 && h <= 3) || (h <= 1 && w <= 3); };
  for (int i = comps->count - 1; i >= 0; --i) {
    auto* c = static_cast<LatinComponent*>(comps->items[i]);
    const int w = Latin_ComponentWidth(c), h = Latin_ComponentHeight(c);
    const bool speck = isSpeck(w, h);
    if (speck && maxHeight >= 8) {
      Latin_TakeOutAt(comps, i);
      Latin_FreeComponent(c);
      continue;
    }
    auto aside = [&] {
      Latin_TakeOutAt(comps, i);
      if (!Latin_PtrArrayInsertAt(&set->asides, 0, c)) Latin_FreeComponent(c);
    };
    if (c->box.bottom < topLimit) {
      aside();
      continue;
    }
    if (h > maxHeight) continue;
    bool moved = false;
    for (int j = 0; j < comps->count && !moved; ++j) {
      if (j == i) continue;
      const auto* o = static_cast<const LatinComponent*>(comps->items[j]);
      if (smallCompact(o)) continue;
      const int wj = Latin_ComponentWidth(o), hj = Latin_ComponentHeight(o);
      const int overlap = std::max(std::min(w, wj) / 2, 1);
      const bool columns =
          std::max(std::abs(o->box.left - c->box.right), std::abs(o->box.right - c->box.left)) + 1 <= w + wj - overlap;
      const bool rowsApart =
          std::max(std::abs(o->box.bottom - c->box.top), std::abs(o->box.top - c->box.bottom)) + 1 > h + hj - 2;
      if (columns && (rowsApart || 3 * std::max(w, h) < hj)) moved = true;
    }
    if (moved) {
      aside();
      continue;
    }
    if (speck && 2 * c->box.top < set->height) {
      bool beside = false;
      for (int j = 0; j < comps->count && !beside; ++j) {
        if (j == i) continue;
        const auto* o = static_cast<const LatinComponent*>(comps->items[j]);
        if (!smallCompact(o)) continue;
        const int wj = Latin_ComponentWidth(o);
        beside = std::max(std::abs(o->box.left - c->box.right), std::abs(o->box.right - c->box.left)) + 1 <=
                 w + wj - std::min(w, 2);
      }
      if (!beside) {
        Latin_TakeOutAt(comps, i);
        Latin_FreeComponent(c);
      }
    }
  }
}
