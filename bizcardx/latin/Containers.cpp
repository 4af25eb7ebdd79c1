#include "Containers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// New storage of capacity + extra slots holding the used ones; false when the
// size does not fit or memory runs out (the array is unchanged then).
bool Regrow(PtrArray* a, int32_t extra) {
  if (extra <= 0) return false;
  const int64_t want = static_cast<int64_t>(a->capacity) + extra;
  if (want > std::numeric_limits<int32_t>::max()) return false;
  auto* grown = static_cast<void**>(std::malloc(static_cast<size_t>(want) * sizeof(void*)));
  if (grown == nullptr) return false;
  if (a->items != nullptr) {
    if (a->count > 0) std::memcpy(grown, a->items, static_cast<size_t>(a->count) * sizeof(void*));
    std::free(a->items);
  }
  a->items = grown;
  a->capacity = static_cast<int32_t>(want);
  return true;
}

}  // namespace

int Latin_PtrArrayInit(PtrArray* array) {
  array->growBy = kPtrArrayStep;
  array->count = 0;
  array->items = static_cast<void**>(std::malloc(kPtrArrayStep * sizeof(void*)));
  array->capacity = array->items != nullptr ? kPtrArrayStep : 0;
  return array->items != nullptr ? 1 : 0;
}

int Latin_PtrArrayGrow(PtrArray* array, int32_t extra) {
  if (array->items == nullptr) return 0;
  return Regrow(array, extra == 0 ? array->growBy : extra) ? 1 : 0;
}

int Latin_PtrArrayGrowStep(PtrArray* array) { return Regrow(array, array->growBy) ? 1 : 0; }

int Latin_PtrArrayAppend(PtrArray* array, void* item) {
  if (array->count >= array->capacity) {
    if (array->items == nullptr || !Regrow(array, array->growBy)) return -1;
  }
  array->items[array->count] = item;
  return array->count++;
}

int Latin_PtrArrayPush(PtrArray* array, void* item) {
  if (array->count >= array->capacity && !Regrow(array, array->growBy)) return -1;
  array->items[array->count] = item;
  return array->count++;
}

void Latin_PtrArrayAppendAll(PtrArray* destination, const PtrArray* source) {
  for (int32_t i = 0; i < source->count; ++i)
    if (Latin_PtrArrayAppend(destination, source->items[i]) < 0) return;
}

int Latin_PtrArrayInsertAt(PtrArray* array, int32_t index, void* item) {
  if (index < 0) return 0;
  const int64_t need = static_cast<int64_t>(index) - array->capacity + 1;
  const int64_t step = need > array->growBy ? need : array->growBy;
  if (step > std::numeric_limits<int32_t>::max()) return 0;
  if (index < array->count) {
    if (array->count >= array->capacity && !Regrow(array, static_cast<int32_t>(step))) return 0;
    std::memmove(array->items + index + 1, array->items + index,
                 static_cast<size_t>(array->count - index) * sizeof(void*));
    array->items[index] = item;
    ++array->count;
    return 1;
  }
  if (index >= array->capacity && !Regrow(array, static_cast<int32_t>(step))) return 0;
  for (int32_t i = array->count; i < index; ++i) array->items[i] = nullptr;
  array->items[index] = item;
  array->count = index + 1;
  return 1;
}

void Latin_TakeOutAt(PtrArray* a, int index) {
  std::memmove(a->items + index, a->items + index + 1, static_cast<size_t>(a->count - index - 1) * sizeof(void*));
  --a->count;
}

void Latin_PtrArrayFreeItems(PtrArray* array) {
  if (array == nullptr) return;
  if (array->items != nullptr)
    for (int32_t i = 0; i < array->count; ++i) std::free(array->items[i]);
  std::free(array->items);
  array->items = nullptr;
  array->count = 0;
}

void Latin_PtrArrayRelease(PtrArray* array) {
  if (array == nullptr) return;
  std::free(array->items);
  array->items = nullptr;
}

void Latin_PtrArrayDestroy(PtrArray* array) {
  if (array == nullptr) return;
  Latin_PtrArrayFreeItems(array);
  std::free(array);
}

void Latin_FreeArrayOfArrays(PtrArray* arrays) {
  if (arrays == nullptr) return;
  if (arrays->items != nullptr)
    for (int32_t i = 0; i < arrays->count; ++i) {
      auto* inner = static_cast<PtrArray*>(arrays->items[i]);
      if (inner == nullptr) continue;
      Latin_PtrArrayFreeItems(inner);
      std::free(inner);
    }
  arrays->count = 0;
}

void Latin_DestroyArrayOfArrays(PtrArray* arrays) {
  if (arrays == nullptr) return;
  Latin_FreeArrayOfArrays(arrays);
  std::free(arrays->items);
  std::free(arrays);
}

void Latin_BoxUnion(LatinBox* a, const LatinBox* b) {
  if (b->left < a->left) a->left = b->left;
  if (b->top < a->top) a->top = b->top;
  if (b->right > a->right) a->right = b->right;
  if (b->bottom > a->bottom) a->bottom = b->bottom;
}

int32_t Latin_MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Latin_MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
