// IntList growth, clearing and range copies.
#include "image/IntList.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ocr {
namespace {

// Grows, clears and copies IntLists held in malloc memory. Range copies start with this capacity
// and append value by value, so longer ones grow through IntListAppend.
constexpr int32_t kCopyCapacity = 100;

}  // namespace

int32_t IntListAppend(IntList& list, int32_t value) {
  if (list.count >= list.capacity) {
    // Refuses a step that would not grow the list or would overflow the capacity.
    if (list.growStep <= 0 ||
        list.capacity > std::numeric_limits<int32_t>::max() - list.growStep)
      return -1;
    const int32_t capacity = list.capacity + list.growStep;
    // A failed realloc leaves the old block valid and owned. After success the old pointer is
    // stale, so it is released, not freed.
    void* grown = std::realloc(list.values.get(), sizeof(int32_t) * static_cast<size_t>(capacity));
    if (grown == nullptr) return -1;
    (void)list.values.release();
    list.values.reset(static_cast<int32_t*>(grown));
    list.capacity = capacity;
  }
  list.values[list.count] = value;
  return list.count++;
}

void IntListClear(IntList& list) {
  list.values.reset();
  list.capacity = 0;
  list.count = 0;
}

bool IntListCopyRange(IntList& out, const IntList& source, int32_t start, int32_t length) {
  // `out` must not be `source`: it is emptied before the source is read.
  IntListClear(out);
  out.growStep = kCopyCapacity;
  auto* values = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * kCopyCapacity));
  if (values == nullptr) return false;
  out.values.reset(values);
  out.capacity = kCopyCapacity;
  const int32_t from = std::max(start, 0);
  if (length <= 0 || from >= source.count) return true;
  // With 10 values, start 8 and length 5 copy 2.
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(length, source.count - from));
  for (int32_t i = 0; i < n; ++i) {
    if (IntListAppend(out, source.values[from + i]) < 0) {
      IntListClear(out);
      return false;
    }
  }
  return true;
}

}  // namespace ocr
