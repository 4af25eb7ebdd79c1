// Page segmentation behind segPath: a dark surround cleared, ruled tables
// first (erased from the page the layout analysis sees), then text and
// picture blocks (the lines of a page too sparse for the analysis), blocks
// of one kind that overlap or are pieces of one line or column joined, all
// in reading order.
#pragma once

#include <cstdint>
#include <vector>

#include "Block.h"

namespace blockcut {

// `fullLayout` false gives one block over all ink (type 0, or 3 when most
// text is vertical).
std::vector<Block> SegmentPage(const uint8_t* bits, int width, int height, int dpi,
                               bool fullLayout);

}  // namespace blockcut
