// Reading order of a page's blocks by recursive cuts along blank gaps.
//
// Horizontal writing is read by columns: where a blank gap runs down through
// every block of a group, its columns are read left to right, each on its
// own. Where none does, a block spans the columns: the group is cut across
// into tiers read top to bottom, a tier ending at each block (or band) that
// spans the columns below it, and each tier is again read column by column,
// whatever its paragraph gaps line up to. Vertical writing is the mirror:
// tiers top to bottom first, the columns of a tier right to left, and a block
// spanning the tiers (a heading column) is read before the columns beside
// it. A group is vertical when vertical text covers more of it than
// horizontal text.
#pragma once

#include <vector>

#include "Block.h"

namespace blockcut {

void SortReadingOrder(std::vector<Block>& blocks);

// Vertical text covers more of `blocks` than horizontal text.
bool VerticalWriting(const std::vector<Block>& blocks);

}  // namespace blockcut
