// The solid dark surround of a page. A light page photographed on a dark
// desk, beside a dark cover or scanned with the lid open comes out of
// binarisation framed in solid black; the layout analysis and the skew sweep
// read the page without it, so that the frame is neither a picture nor the
// strongest line on the page.
#pragma once

#include <cstdint>
#include <vector>

namespace blockcut {

// Side of the square cells in which solid ink is found, pixels.
inline constexpr int kSurroundCell = 16;

// A copy of the packed page (bit 1 = black) with the solid black areas that
// touch the page's border or frame it cleared, with the cells around them;
// empty when the page has none.
std::vector<uint8_t> WithoutSurround(const uint8_t* bits, int width, int height);

}  // namespace blockcut
