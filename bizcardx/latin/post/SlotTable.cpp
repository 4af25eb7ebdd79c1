#include "post/SlotTable.h"

#include <cstdint>
#include <cstdlib>

int Latin_GrowSlotTable(LatinCharSlot** slots, int* capacity, int count) {
  if (count <= *capacity) return 1;
  if (count > INT16_MAX) return 0;  // more than a word's 16-bit count can hold
  const int grown = *capacity + kSlotTableStep + (count - *capacity - 1) / kSlotTableStep * kSlotTableStep;
  auto* table = static_cast<LatinCharSlot*>(std::calloc(static_cast<size_t>(grown), sizeof(LatinCharSlot)));
  if (table == nullptr) return 0;
  std::free(*slots);
  *slots = table;
  *capacity = grown;
  return 1;
}
