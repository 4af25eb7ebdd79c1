// The address block of a line: the address lines above and below it that
// one record joins.
#pragma once

#include <cstdint>

#include "fields/FieldContext.h"

struct AddressBlock {
  int16_t lines[kMaxBuiltLines];  // in block order
  int count;
};
// Fills block with the line's block; returns its number of lines.
int Field_GatherAddressBlock(const FieldContext& ctx, int line, AddressBlock* block);
