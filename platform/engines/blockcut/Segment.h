// Page segmentation behind segPath: ruled tables first (erased from the
// page the layout analysis sees), then text and picture blocks, overlapping
// blocks of one kind joined, all in reading order.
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
