// zoner: finds the cells of a ruled table on a packed 1-bit bitmap of the
// table (rows top-down, (width + 7) / 8 bytes each, most significant bit
// leftmost, bit 1 = black) and erases the ruling lines from that bitmap.
//
// The result lists the grid row by row. A cell merged over several rows
// appears in each of them: its first row holds the cell (hasText 1), each
// following row a continuation piece (hasText 0) with the same first and last
// column. Boxes are inclusive, relative to the bitmap, inside the rules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

extern "C" {

struct ZonerCell {
  int32_t firstColumn;  // byte 0
  int32_t firstRow;     // byte 4
  int32_t lastColumn;   // byte 8
  int32_t lastRow;      // byte 12
  int32_t left;         // byte 16
  int32_t top;          // byte 20
  int32_t right;        // byte 24
  int32_t bottom;       // byte 28
  int32_t topBorder;    // 1 when a rule runs along the edge
  int32_t topBorderWidth;
  int32_t leftBorder;
  int32_t leftBorderWidth;
  int32_t bottomBorder;
  int32_t bottomBorderWidth;
  int32_t rightBorder;
  int32_t rightBorderWidth;
  int32_t rowSpan;  // rows the cell covers; 0 on a continuation piece
  int32_t hasText;  // byte 68: 1 for a cell, 0 for a continuation piece
};
static_assert(sizeof(ZonerCell) == 72);
static_assert(offsetof(ZonerCell, firstColumn) == 0 && offsetof(ZonerCell, lastColumn) == 8);
static_assert(offsetof(ZonerCell, left) == 16 && offsetof(ZonerCell, bottom) == 28);
static_assert(offsetof(ZonerCell, hasText) == 68);

struct ZonerTable {
  int32_t rows;
  int32_t columns;
  int32_t* cellCounts;  // cells of each row
  ZonerCell** cells;    // one array of cellCounts[r] cells per row
};

// Ordinal 3: finds the cells. On success stores the new result in *result
// and returns it; null when no grid was found (*result then null).
VX_EXPORT ZonerTable* ZonerTableOp3(uint8_t* bits, int32_t width, int32_t height,
                                    int32_t reserved, ZonerTable** result);
// Ordinal 5: frees a result and clears the pointer.
VX_EXPORT void ZonerTableOp5(ZonerTable** result);

}  // extern "C"

// The library's ordinal table (ELF exports by name).
struct ZonerOrdinal {
  int ordinal;
  const char* name;
};
inline constexpr ZonerOrdinal kZonerOrdinals[] = {{3, "ZonerTableOp3"}, {5, "ZonerTableOp5"}};
