// Text lines of a page, as the polylines of their centres: what the
// flattening straightens, and what the curve tool proposes as dots.
#pragma once

#include "flatten/SpreadLayout.h"

#include <opencv2/core.hpp>

#include <vector>

namespace pageview::flatten {

using Polyline = std::vector<cv::Point2f>;

// Horizontal text lines of one page of the layout (analysis pixels), top to
// bottom, each sampled about every 1 % of the page's width. Vertical text
// (columns) and pages without text give none.
std::vector<Polyline> FindTextLines(const SpreadLayout& layout, const PageOutline& page);

}  // namespace pageview::flatten
