// The table of character slots a word's repairs borrow, grown in steps.
#pragma once

#include "post/CharSlot.h"

// The slot table's first capacity and growth step.
inline constexpr int kSlotTableStep = 128;

// Grows a malloc'd slot table to hold count slots (steps of 128). The old
// table is freed only once the new one is had; returns 0 (table and capacity
// unchanged) when memory is short or count exceeds a word's 16-bit count.
int Latin_GrowSlotTable(LatinCharSlot** slots, int* capacity, int count);
