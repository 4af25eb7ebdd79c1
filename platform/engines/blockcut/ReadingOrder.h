// Reading order of a page's blocks by recursive cuts along blank gaps.
//
// Horizontal writing is read by columns: where a blank gap runs down through
// every block of a group, its columns are read left to right, each on its
// own; otherwise the group is cut across into bands read top to bottom
// (a heading over two columns comes first, then the columns). Vertical
// writing is read by tiers: bands top to bottom first, then the columns of a
// band right to left. A group is vertical when vertical text covers more of
// it than horizontal text.
#pragma once

#include <vector>

#include "Block.h"

namespace blockcut {

void SortReadingOrder(std::vector<Block>& blocks);

}  // namespace blockcut
