// Ruled tables on a page: connected grids of long horizontal and vertical
// rules with at least six crossings, whose rules make 2 x 2 cells or more
// with text in two of their rows and two of their columns. Grids are found at
// half resolution, checked and their boxes refined on the page itself.
#pragma once

#include <cstdint>
#include <vector>

#include "Block.h"

namespace blockcut {

// `bits` is the packed page (bit 1 = black). Boxes of the tables, type
// kBlockTable.
std::vector<Block> FindRuledTables(const uint8_t* bits, int width, int height, int dpi);

}  // namespace blockcut
