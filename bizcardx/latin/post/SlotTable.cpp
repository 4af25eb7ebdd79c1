#include "post/SlotTable.h"

#include <cstdint>

int Latin_GrowSlotTable(LatinSlotTable* slots, int count) {
  const int capacity = Latin_Size(*slots);
  if (count <= capacity) return 1;
  if (count > INT16_MAX) return 0;  // more than a word's 16-bit count can hold
  const int grown = capacity + kSlotTableStep + (count - capacity - 1) / kSlotTableStep * kSlotTableStep;
  slots->assign(static_cast<size_t>(grown), LatinCharSlot{});
  return 1;
}
