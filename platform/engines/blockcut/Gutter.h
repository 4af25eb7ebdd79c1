// The gutter of a two-page spread: a band near the middle of the text that
// runs from its top to its bottom and holds no text, only paper, the book's
// fold or a dark seam (ink in vertical runs longer than any character is no
// text). Each side of it is read whole before the other: left then right
// for horizontal writing, right then left for vertical writing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Block.h"

namespace blockcut {

struct Gutter {
  int left, right;  // the text-free band, inclusive
};

// Ink per column of `area` (inclusive, on the page): the pixels in vertical
// runs shorter than `longRun` (text) and in runs of `longRun` or more (a
// fold, a seam, a rule), runs cut at the area's top and bottom.
struct ColumnInk {
  std::vector<int> text;
  std::vector<int> inLongRuns;
};
ColumnInk InkPerColumn(const uint8_t* bits, int width, const Block& area, int longRun);

// The gutter between the text blocks of `blocks` on the packed page; none
// when a picture or table lies across it.
std::optional<Gutter> FindGutter(const uint8_t* bits, int width, int height, int dpi,
                                 const std::vector<Block>& blocks);

// The blocks of each side (text blocks across the band cut in two, blocks
// inside it dropped): the side read first, then the other.
std::vector<std::vector<Block>> SidesOf(const std::vector<Block>& blocks, const Gutter& gutter,
                                        bool vertical);

}  // namespace blockcut
