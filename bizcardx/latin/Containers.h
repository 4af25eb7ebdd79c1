// Growable pointer arrays, pair arrays and boxes shared by the Latin
// recogniser's records. Plain C-heap structures: nothing here throws, a
// failure is a 0 or -1 result and leaves the structure as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct LatinComponent;

// A word's or block's connected components, owned by the list.
using LatinComponentList = std::vector<std::unique_ptr<LatinComponent>>;

struct PtrArray {
  void** items;
  int32_t growBy;
  int32_t count;
  int32_t capacity;
};

inline constexpr int32_t kPtrArrayStep = 50;

int Latin_PtrArrayInit(PtrArray* array);
int Latin_PtrArrayGrow(PtrArray* array, int32_t extra);
int Latin_PtrArrayGrowStep(PtrArray* array);
int Latin_PtrArrayAppend(PtrArray* array, void* item);
int Latin_PtrArrayPush(PtrArray* array, void* item);
void Latin_PtrArrayAppendAll(PtrArray* destination, const PtrArray* source);
int Latin_PtrArrayInsertAt(PtrArray* array, int32_t index, void* item);
// Takes item index out of the array; the later items move down.
void Latin_TakeOutAt(PtrArray* array, int index);
void Latin_PtrArrayFreeItems(PtrArray* array);
void Latin_PtrArrayRelease(PtrArray* array);
void Latin_PtrArrayDestroy(PtrArray* array);
// Arrays whose items are themselves PtrArray records owning their items.
void Latin_FreeArrayOfArrays(PtrArray* arrays);
void Latin_DestroyArrayOfArrays(PtrArray* arrays);

struct LatinBox {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
static_assert(sizeof(LatinBox) == 8);

// A list's length as the int the recogniser counts in.
template <class List>
int Latin_Size(const List& list) {
  return static_cast<int>(list.size());
}

void Latin_BoxUnion(LatinBox* a, const LatinBox* b);
int32_t Latin_MaxInt(int32_t a, int32_t b);
int32_t Latin_MinInt(int32_t a, int32_t b);
