/*
 * Finds the 8-connected shapes of a bilevel crop in one pass over its rows. A run touching the row
 * above extends that run's component, one touching several components merges them, and one
 * touching none starts a new component at the head of the set's list. Spans live in the set's pool
 * and components only point to them, so a component must not outlive its set. Finished
 * character-sized components are dropped along the way, and a component that stays can be erased
 * from the bitmap run by run.
 */
#include "layout/Components.h"

#include <algorithm>
#include <new>

#include "bizcardx/Card50.h"

SpanPool::~SpanPool() {
  for (int i = 0; i < blocks_.count; ++i) delete static_cast<Block*>(blocks_.items[i]);
  Layout_PtrArrayRelease(&blocks_);
}

// Only the last block can have free records, so the index is 30 per earlier block plus the used
// count: with two blocks and 4 records used in the second, the new index is 34. Blocks do not move
// while the pool grows, so span pointers stay valid.
int32_t SpanPool::Take() {
  Block* last = blocks_.count > 0 ? static_cast<Block*>(blocks_.items[blocks_.count - 1]) : nullptr;
  if (last == nullptr || last->used == last->capacity) {
    last = new (std::nothrow) Block{};
    if (last == nullptr) return -1;
    last->capacity = kBlock;
    if (Layout_PtrArrayAppend(&blocks_, last) != 0) {
      delete last;
      return -1;
    }
  }
  const int32_t i = (blocks_.count - 1) * kBlock + last->used++;
  ComponentRowSpan* s = At(i);
  *s = {0, 0, 0, 0, -1, -1};
  return i;
}

int32_t SpanPool::IndexOf(const ComponentRowSpan* s) const {
  for (int b = 0; b < blocks_.count; ++b) {
    const Block* blk = static_cast<const Block*>(blocks_.items[b]);
    if (s >= blk->spans && s < blk->spans + kBlock) return b * kBlock + static_cast<int32_t>(s - blk->spans);
  }
  return -1;
}

namespace {

void FreeComponent(InkComponent* c) {
  Layout_PtrArrayRelease(&c->spanRefs);
  delete c;
}

void UnlinkComponent(ComponentSet* set, InkComponent* c) {
  if (c->prev != nullptr) c->prev->next = c->next;
  if (c->next != nullptr) c->next->prev = c->prev;
  if (set->head == c) set->head = c->next;
}

ComponentRowSpan* SpanRef(const InkComponent* c, int i) {
  return static_cast<ComponentRowSpan*>(c->spanRefs.items[i]);
}

// Relinks the spans of a component from top to bottom.
void Relink(ComponentSet* set, InkComponent* c) {
  // A merge appends spans out of row order. They are sorted before the links are rebuilt, and
  // lastSpan must end up on the lowest row because AddRun looks only there for a span to widen.
  auto** first = reinterpret_cast<ComponentRowSpan**>(c->spanRefs.items);
  std::sort(first, first + c->spanRefs.count,
            [](const ComponentRowSpan* a, const ComponentRowSpan* b) { return a->row < b->row; });
  for (int i = 0; i < c->spanRefs.count; ++i) {
    ComponentRowSpan* s = SpanRef(c, i);
    s->above = i > 0 ? set->pool.IndexOf(SpanRef(c, i - 1)) : -1;
    s->below = i + 1 < c->spanRefs.count ? set->pool.IndexOf(SpanRef(c, i + 1)) : -1;
  }
  c->lastSpan = c->spanRefs.count > 0 ? SpanRef(c, c->spanRefs.count - 1) : nullptr;
}

// Adds run x0..x1 of row to c: widens its span on that row or adds one.
int32_t AddRun(ComponentSet* set, InkComponent* c, int row, int x0, int x1) {
  try {
    c->runs.insert(c->runs.end(), {static_cast<int16_t>(row), static_cast<int16_t>(x0),
                                   static_cast<int16_t>(x1)});
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  ComponentRowSpan* s = c->lastSpan;
  // Rows arrive from top to bottom, so a span for this row can only be the last one. Runs 3..5 and
  // 9..12 of one row give the span 3..12, 10 pixels wide, while runs keeps both pieces.
  if (s != nullptr && s->row == row) {
    s->x0 = static_cast<int16_t>(std::min<int>(s->x0, x0));
    s->x1 = static_cast<int16_t>(std::max<int>(s->x1, x1));
  } else {
    const int32_t i = set->pool.Take();
    if (i < 0) return kCardNoMemory;
    ComponentRowSpan* n = set->pool.At(i);
    n->x0 = static_cast<int16_t>(x0);
    n->x1 = static_cast<int16_t>(x1);
    n->row = static_cast<int16_t>(row);
    n->above = s != nullptr ? set->pool.IndexOf(s) : -1;
    if (s != nullptr) s->below = i;
    if (Layout_PtrArrayAppend(&c->spanRefs, n) != 0) return kCardNoMemory;
    c->lastSpan = n;
    s = n;
  }
  c->left = std::min<int16_t>(c->left, static_cast<int16_t>(x0));
  c->right = std::max<int16_t>(c->right, static_cast<int16_t>(x1));
  c->bottom = std::max<int16_t>(c->bottom, static_cast<int16_t>(row));
  c->widestSpan = std::max<int16_t>(c->widestSpan, static_cast<int16_t>(s->x1 - s->x0 + 1));
  return 0;
}

// Once linked, the component belongs to the set: if AddRun then fails, the set's destructor frees
// it.
InkComponent* NewComponent(ComponentSet* set, int row, int x0, int x1, int32_t* rc) {
  auto* c = new (std::nothrow) InkComponent{};
  if (c == nullptr || Layout_PtrArrayGrow(&c->spanRefs, 20) != 0) {
    delete c;
    *rc = kCardNoMemory;
    return nullptr;
  }
  c->spanRefs.growBy = 20;
  c->left = static_cast<int16_t>(x0);
  c->right = static_cast<int16_t>(x1);
  c->top = c->bottom = static_cast<int16_t>(row);
  c->next = set->head;
  if (set->head != nullptr) set->head->prev = c;
  set->head = c;
  *rc = AddRun(set, c, row, x0, x1);
  return c;
}

struct RowRun {
  int16_t x0;
  int16_t x1;
  InkComponent* comp;
};

}  // namespace

ComponentSet::~ComponentSet() {
  for (InkComponent* c = head; c != nullptr;) {
    InkComponent* n = c->next;
    FreeComponent(c);
    c = n;
  }
}

// Where both have a span on a row, into's is widened: 2..6 and 10..14 become 2..14. Other spans
// are taken over by pointer. On success the caller must redirect its pointers to from; on failure
// both stay linked.
int32_t Layout_MergeComponents(ComponentSet* set, InkComponent* into, InkComponent* from) {
  for (int i = 0; i < from->spanRefs.count; ++i) {
    ComponentRowSpan* s = SpanRef(from, i);
    ComponentRowSpan* same = nullptr;
    for (int j = 0; j < into->spanRefs.count && same == nullptr; ++j)
      if (SpanRef(into, j)->row == s->row) same = SpanRef(into, j);
    if (same != nullptr) {
      same->x0 = std::min(same->x0, s->x0);
      same->x1 = std::max(same->x1, s->x1);
      into->widestSpan = std::max<int16_t>(into->widestSpan, static_cast<int16_t>(same->x1 - same->x0 + 1));
    } else if (Layout_PtrArrayAppend(&into->spanRefs, s) != 0) {
      return kCardNoMemory;
    }
  }
  try {
    into->runs.insert(into->runs.end(), from->runs.begin(), from->runs.end());
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  into->left = std::min(into->left, from->left);
  into->top = std::min(into->top, from->top);
  into->right = std::max(into->right, from->right);
  into->bottom = std::max(into->bottom, from->bottom);
  into->widestSpan = std::max(into->widestSpan, from->widestSpan);
  Relink(set, into);
  UnlinkComponent(set, from);
  FreeComponent(from);
  return 0;
}

void Layout_PurgeCharComponents(ComponentSet* set, int row) {
  for (InkComponent* c = set->head; c != nullptr;) {
    InkComponent* n = c->next;
    const int w = c->right - c->left;
    const int h = c->bottom - c->top;
    // A component with no run on the row just labelled cannot be reached by later rows. The sides
    // are differences, so 5..19 means 6 to 20 pixels.
    const bool finished = c->lastSpan == nullptr || c->lastSpan->row < row;
    if (finished && w >= 5 && w <= 19 && h >= 5 && h <= 19) {
      UnlinkComponent(set, c);
      FreeComponent(c);
    }
    c = n;
  }
}

int32_t Layout_LabelComponents(const uint8_t* crop, int stride, int width, int height,
                               ComponentSet* set) {
  const size_t room = static_cast<size_t>(width / 2 + 10);
  std::vector<RowRun> prev;
  std::vector<RowRun> cur;
  try {
    prev.reserve(room);
    cur.reserve(room);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  int created = 0;
  for (int y = 0; y < height; ++y) {
    cur.clear();
    const uint8_t* row = crop + static_cast<size_t>(y) * stride;
    for (int b = 0; b < stride; ++b) {
      const uint8_t* t = kByteRuns.v[row[b]];
      for (int k = 0; k < t[0]; ++k) {
        const int x0 = 8 * b + t[1 + 2 * k];
        // Cuts off padding bits: at width 12 a run 10..15 becomes 10..11, and one starting at 13
        // is dropped.
        const int x1 = std::min(8 * b + t[2 + 2 * k], width - 1);
        if (x0 > x1) continue;
        if (!cur.empty() && cur.back().x1 + 1 == x0) {
          cur.back().x1 = static_cast<int16_t>(x1);  // joined across bytes
        } else if (cur.size() < room) {
          cur.push_back({static_cast<int16_t>(x0), static_cast<int16_t>(x1), nullptr});
        }
      }
    }
    for (RowRun& r : cur) {
      for (RowRun& p : prev) {
        // Allows diagonal contact: 3..5 above 6..8 gives -1 and touches, 3..5 above 7..8 gives -2
        // and does not.
        if (std::min(p.x1, r.x1) - std::max(p.x0, r.x0) < -1) continue;
        if (r.comp == nullptr) {
          r.comp = p.comp;
        } else if (p.comp != r.comp) {
          // Kept in a local because the loop below overwrites p.comp. Each run of both rows that
          // points to the merged component must be redirected before the next comparison, since it
          // has been freed.
          InkComponent* gone = p.comp;
          const int32_t rc = Layout_MergeComponents(set, r.comp, gone);
          if (rc != 0) return rc;
          for (RowRun& q : prev)
            if (q.comp == gone) q.comp = r.comp;
          for (RowRun& q : cur)
            if (q.comp == gone) q.comp = r.comp;
        }
      }
      int32_t rc = 0;
      if (r.comp == nullptr) {
        r.comp = NewComponent(set, y, r.x0, r.x1, &rc);
        ++created;
      } else {
        rc = AddRun(set, r.comp, y, r.x0, r.x1);
      }
      if (rc != 0) return rc;
    }
    // Between rows only: a component of this row may still be joined.
    if (created > 50) {
      Layout_PurgeCharComponents(set, y);
      created = 0;
    }
    // The old previous row may still point to purged components; it becomes cur and is cleared
    // before use.
    std::swap(prev, cur);
  }
  Layout_PurgeCharComponents(set, height);
  return 0;
}

void Layout_EraseComponent(uint8_t* crop, int stride, InkComponent* c) {
  for (size_t i = 0; i + 3 <= c->runs.size(); i += 3)
    ClearRowSpan(crop, stride, c->runs[i], c->runs[i + 1], c->runs[i + 2]);
  c->erased = 1;
}
