// The packed 1-bit images of a block's unresolved glyphs, kept by the
// recognition passes and owned by the pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LatinRunContext;

// The pool is the run's (PassState.h).
inline constexpr size_t kWordImagePoolStep = 50;
// A new empty pool in place of the run's old one.
void Latin_MakeWordImagePool(LatinRunContext& run);
// Frees every image and the pool; the pointer becomes null.
void Latin_FreeWordImagePool(LatinRunContext& run);
// Frees every image and shrinks the storage back to one growth step.
void Latin_ResetWordImagePool(LatinRunContext& run);

// An item: the glyph's width and height (16-bit little-endian each), its
// packed rows ((width + 7) / 8 bytes each), the number of components that
// formed it and one flag byte a component (1 = suspect).
inline constexpr int kPoolItemHeader = 4;
// A cleared item with its size written; empty when a side is out of range.
std::vector<uint8_t> Latin_NewPoolItem(int width, int height, int components);
int Latin_PoolItemWidth(const uint8_t* item);
int Latin_PoolItemHeight(const uint8_t* item);
// The packed rows; the component count follows them.
inline uint8_t* Latin_PoolItemBits(uint8_t* item) { return item + kPoolItemHeader; }
inline const uint8_t* Latin_PoolItemBits(const uint8_t* item) { return item + kPoolItemHeader; }
