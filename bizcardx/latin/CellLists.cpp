/*
 * Frees cells and lists of cells kept as arrays of untyped pointers. Clearing releases the
 * elements and leaves the pointer array in place with a count of zero; freeing also releases that
 * array and the list itself.
 */
#include "CellLists.h"

#include <cstdlib>

#include "Records.h"

void Latin_ClearCellList(PtrArray* list) {
  if (list == nullptr) return;
  if (list->items != nullptr)
    for (int32_t i = 0; i < list->count; ++i) LatinCell_Free(static_cast<LatinCell*>(list->items[i]));
  list->count = 0;
}

void Latin_FreeCellList(PtrArray* list) {
  if (list == nullptr) return;
  Latin_ClearCellList(list);
  std::free(list->items);
  std::free(list);
}

void Latin_ClearCellListList(PtrArray* list) {
  if (list == nullptr) return;
  if (list->items != nullptr)
    for (int32_t i = 0; i < list->count; ++i) Latin_FreeCellList(static_cast<PtrArray*>(list->items[i]));
  list->count = 0;
}
