// Lists of cells (PtrArray of LatinCell) and lists of such lists: clearing
// frees every cell; freeing also drops the list's storage and record.
#pragma once

#include "Containers.h"

void Latin_ClearCellList(PtrArray* list);
void Latin_FreeCellList(PtrArray* list);
// Every inner list cleared and freed; the outer count becomes 0.
void Latin_ClearCellListList(PtrArray* list);
