// Ruled tables on a page: connected grids of long horizontal and vertical
// rules with at least six crossings (two cells or more).
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "Block.h"

namespace blockcut {

// `ink` is the page, 8-bit, 255 = ink. Boxes of the tables, type kBlockTable.
std::vector<Block> FindRuledTables(const cv::Mat& ink, int dpi);

}  // namespace blockcut
