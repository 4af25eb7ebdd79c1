// The table of character slots a word's repairs borrow, grown in steps.
#pragma once

#include <vector>

#include "post/CharSlot.h"

// The slot table; its size is its capacity.
using LatinSlotTable = std::vector<LatinCharSlot>;

// The slot table's first capacity and growth step.
inline constexpr int kSlotTableStep = 128;

// Grows the slot table to hold count slots (steps of 128), all cleared: the
// old slots are not kept. Returns 0 (table unchanged) when count exceeds a
// word's 16-bit count.
int Latin_GrowSlotTable(LatinSlotTable* slots, int count);
