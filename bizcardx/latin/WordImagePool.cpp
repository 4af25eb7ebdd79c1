/*
 * Manages the run's pool of packed glyph images and builds the byte buffers it holds. The pool
 * functions work on the pool owned by the run, while the item functions see only bytes, so adding
 * an item is left to the caller.
 */
#include "WordImagePool.h"

#include <memory>

#include "PassState.h"

void Latin_MakeWordImagePool(LatinRunContext& run) {
  auto pool = std::make_unique<LatinWordImagePool>();
  pool->reserve(kWordImagePoolStep);
  run.wordImagePool = std::move(pool);
}

void Latin_FreeWordImagePool(LatinRunContext& run) { run.wordImagePool.reset(); }

void Latin_ResetWordImagePool(LatinRunContext& run) {
  LatinWordImagePool* pool = run.wordImagePool.get();
  if (pool == nullptr) return;
  if (pool->capacity() > kWordImagePoolStep) {
    // clear() would keep the grown capacity; after the swap the old storage goes with the local
    // vector.
    LatinWordImagePool smaller;
    smaller.reserve(kWordImagePoolStep);
    pool->swap(smaller);
  } else {
    pool->clear();
  }
}

std::vector<uint8_t> Latin_NewPoolItem(int width, int height, int components) {
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF || components < 0) return {};
  const size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
  // All bytes start at 0, the component count included. A 9 x 10 glyph with 3 components takes 4 +
  // 20 + 1 + 3 = 28 bytes.
  std::vector<uint8_t> item(kPoolItemHeader + bytes + 1 + static_cast<size_t>(components));
  item[0] = static_cast<uint8_t>(width & 0xFF);
  item[1] = static_cast<uint8_t>(width >> 8);
  item[2] = static_cast<uint8_t>(height & 0xFF);
  item[3] = static_cast<uint8_t>(height >> 8);
  return item;
}

int Latin_PoolItemWidth(const uint8_t* item) { return item[0] | (item[1] << 8); }
int Latin_PoolItemHeight(const uint8_t* item) { return item[2] | (item[3] << 8); }
