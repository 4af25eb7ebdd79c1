// Growable pointer arrays and the chains that strip tracking builds: each
// strip of a long line yields a few boxes, and each box continues the chain
// of the line it belongs to or opens a new one.
#pragma once

#include <cstdint>

#include "Bilevel.h"

// Slots beyond count are zero. Counts are int16: growth past 32,767 fails.
struct LayoutPtrArray {
  void** items;
  int16_t growBy;
  int16_t count;
  int16_t capacity;
};

// A chain of boxes (owned by the chain from the moment they are added), the
// line's reference row (-200 until set) and the union of its boxes.
struct BoxChain {
  LayoutPtrArray boxes;
  int16_t centre;
  CardBox bounds;
};

inline constexpr int16_t kChainCentreUnset = -200;

int32_t Layout_PtrArrayAppend(LayoutPtrArray* array, void* item);
// Grows the capacity by n (by growBy when n is 0).
int32_t Layout_PtrArrayGrow(LayoutPtrArray* array, int n);
int32_t Layout_PtrArrayInsert(LayoutPtrArray* array, int index, void* item);
// Frees the item array (not the items) and clears the record.
void Layout_PtrArrayRelease(LayoutPtrArray* array);

int32_t Layout_InitBoxChain(BoxChain* chain);
// Adds box (centre row y) to the chains of a block, ordered top to bottom.
// On success the chain owns box; on failure the caller still does.
int32_t Layout_AddBoxToChains(LayoutPtrArray* chains, CardBox* box, int y);
void Layout_SetChainCentres(LayoutPtrArray* chains);
// Frees every box, every chain and the chains' item array.
void Layout_FreeBoxChains(LayoutPtrArray* chains);
