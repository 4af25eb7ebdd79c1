// Text blocks of a sparse page from its line bands. The layout analysis
// finds nothing on a page of only a few lines (a heading and a line or two);
// the lines are then found by the rows that carry ink and grouped into
// blocks: lines of one height close under one another form a block, a line
// taller than the others and set apart is a heading.
#pragma once

#include <cstdint>
#include <vector>

#include "Block.h"

namespace blockcut {

std::vector<Block> SparseTextBlocks(const uint8_t* bits, int width, int height, int dpi);

}  // namespace blockcut
