// Text and picture blocks of a page by Tesseract's layout analysis (page
// segmentation without recognition; no language data needed). Tesseract's
// block types map onto blockcut's: flowing, pull-out, equation and unruled
// table text to text, headings and captions to headings, vertical writing to
// vertical text, images to pictures; rules and noise are dropped. Pages of
// 300 dpi and more are analysed at half size, boxes given at full size.
#pragma once

#include <cstdint>
#include <vector>

#include "Block.h"

namespace blockcut {

// `bits` is the packed page (bit 1 = black). Blocks in Tesseract's order.
std::vector<Block> AnalyseLayout(const uint8_t* bits, int width, int height, int dpi);

}  // namespace blockcut
