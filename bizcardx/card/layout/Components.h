// Connected components (8-connected) of a cropped bilevel block, labelled
// row by row from the runs of set bits, each with one span per row.
#pragma once

#include <cstdint>
#include <vector>

#include "layout/BoxChains.h"

// One row of a component: x0..x1 the union of its runs on that row; above
// and below index the spans of the neighbouring rows in the pool (-1 none).
struct ComponentRowSpan {
  int16_t x0;
  int16_t x1;
  int16_t row;
  int16_t reserved;
  int32_t above;
  int32_t below;
};
static_assert(sizeof(ComponentRowSpan) == 16);

struct InkComponent {
  int16_t left, top, right, bottom;
  int16_t widestSpan;
  int16_t erased;
  LayoutPtrArray spanRefs;  // ComponentRowSpan* of the component
  ComponentRowSpan* lastSpan;
  InkComponent* next;
  InkComponent* prev;
  // The component's own runs (row, x0, x1): erasing clears only these, so
  // that a frame's spans do not wipe the text inside it.
  std::vector<int16_t> runs;
};

// Runs of set bits of each byte value: count (0..4), then first and last
// bit index of each run (bit 0 = leftmost pixel); 9 bytes per value.
struct ByteRunTable {
  uint8_t v[256][9];
  constexpr ByteRunTable() : v{} {
    for (int b = 0; b < 256; ++b) {
      int n = 0;
      int i = 0;
      while (i < 8) {
        if ((b & (0x80 >> i)) == 0) {
          ++i;
          continue;
        }
        int j = i;
        while (j + 1 < 8 && (b & (0x80 >> (j + 1))) != 0) ++j;
        v[b][1 + 2 * n] = static_cast<uint8_t>(i);
        v[b][2 + 2 * n] = static_cast<uint8_t>(j);
        ++n;
        i = j + 1;
      }
      v[b][0] = static_cast<uint8_t>(n);
    }
  }
};
inline constexpr ByteRunTable kByteRuns;

// Spans come from blocks of 30 records.
class SpanPool {
 public:
  static constexpr int kBlock = 30;
  SpanPool() = default;
  SpanPool(const SpanPool&) = delete;
  SpanPool& operator=(const SpanPool&) = delete;
  ~SpanPool();
  // Index of a new zeroed span, -1 when memory fails.
  int32_t Take();
  ComponentRowSpan* At(int32_t i) {
    return i < 0 ? nullptr : &static_cast<Block*>(blocks_.items[i / kBlock])->spans[i % kBlock];
  }
  int32_t IndexOf(const ComponentRowSpan* s) const;

 private:
  struct Block {
    int16_t capacity;
    int16_t used;
    ComponentRowSpan spans[kBlock];
  };
  LayoutPtrArray blocks_{nullptr, 8, 0, 0};
};

struct ComponentSet {
  InkComponent* head = nullptr;
  SpanPool pool;
  ComponentSet() = default;
  ComponentSet(const ComponentSet&) = delete;
  ComponentSet& operator=(const ComponentSet&) = delete;
  ~ComponentSet();
};

// Labels the components of crop (rows of stride bytes, width pixels).
int32_t Layout_LabelComponents(const uint8_t* crop, int stride, int width, int height,
                               ComponentSet* set);
// Moves the spans and runs of from into into; from is unlinked and freed.
int32_t Layout_MergeComponents(ComponentSet* set, InkComponent* into, InkComponent* from);
// Frees finished character-sized components (last span above row).
void Layout_PurgeCharComponents(ComponentSet* set, int row);
// Clears a component's pixels and marks it erased.
void Layout_EraseComponent(uint8_t* crop, int stride, InkComponent* c);

// Erases rules, frames, bars and the largest remaining shape.
void Layout_EraseGraphics(uint8_t* crop, int stride, int cropW, int cropH, int s, ComponentSet* set);
// Erases long solid strokes and components made mostly of thin rows.
void Layout_EraseStrokeComponents(uint8_t* crop, int stride, int s, ComponentSet* set);
