// IntList: the growable list of 32-bit integers that result text assembly
// keeps its indexes in. Growth happens in steps of growStep values; a failed
// growth leaves the list as it was.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ocr {

struct IntList {
  struct FreeValues {
    void operator()(int32_t* p) const { std::free(p); }
  };
  int32_t capacity = 0;
  int32_t count = 0;
  int32_t growStep = 100;
  std::unique_ptr<int32_t[], FreeValues> values;

  int32_t operator[](int32_t i) const { return values[i]; }
};

// Appends a value; its index, or -1 when the array cannot grow (the list is
// then unchanged).
int32_t IntListAppend(IntList& list, int32_t value);
// Frees the values; capacity and count become 0.
void IntListClear(IntList& list);
// Makes `out` a new list (capacity and grow step 100) holding the values of
// `source` from max(start, 0), at most `length` of them. False when memory
// runs out; `out` is then empty.
bool IntListCopyRange(IntList& out, const IntList& source, int32_t start, int32_t length);

}  // namespace ocr
