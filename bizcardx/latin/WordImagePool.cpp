#include "WordImagePool.h"

#include <cstdlib>

#include "PassState.h"

void Latin_FreeWordImagePool() {
  Latin_PtrArrayDestroy(Latin_Run().wordImagePool);
  Latin_Run().wordImagePool = nullptr;
}

void Latin_ResetWordImagePool() {
  PtrArray* pool = Latin_Run().wordImagePool;
  if (pool == nullptr) return;
  if (pool->items != nullptr)
    for (int32_t i = 0; i < pool->count; ++i) std::free(pool->items[i]);
  pool->count = 0;
  if (pool->capacity > pool->growBy) {
    auto* smaller = static_cast<void**>(std::malloc(static_cast<size_t>(pool->growBy) * sizeof(void*)));
    if (smaller != nullptr) {
      std::free(pool->items);
      pool->items = smaller;
      pool->capacity = pool->growBy;
    }
  }
  if (pool->items == nullptr) pool->capacity = 0;
}

uint8_t* Latin_NewPoolItem(int width, int height, int components) {
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF || components < 0) return nullptr;
  const size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
  auto* item = static_cast<uint8_t*>(std::calloc(kPoolItemHeader + bytes + 1 + static_cast<size_t>(components), 1));
  if (item == nullptr) return nullptr;
  item[0] = static_cast<uint8_t>(width & 0xFF);
  item[1] = static_cast<uint8_t>(width >> 8);
  item[2] = static_cast<uint8_t>(height & 0xFF);
  item[3] = static_cast<uint8_t>(height >> 8);
  return item;
}

int Latin_PoolItemWidth(const uint8_t* item) { return item[0] | (item[1] << 8); }
int Latin_PoolItemHeight(const uint8_t* item) { return item[2] | (item[3] << 8); }
