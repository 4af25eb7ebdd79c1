#include "latin/WordImagePool.h"

#include <cstdlib>

PtrArray* Latin_WordImagePool = nullptr;

void Latin_FreeWordImagePool() {
  Latin_PtrArrayDestroy(Latin_WordImagePool);
  Latin_WordImagePool = nullptr;
}

void Latin_ResetWordImagePool() {
  PtrArray* pool = Latin_WordImagePool;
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
