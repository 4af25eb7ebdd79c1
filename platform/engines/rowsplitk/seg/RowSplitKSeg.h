// rowsplitk_seg: the Korean segmentation that hands line and character
// boxes to the line recogniser. From a packed 1-bit page and the line boxes
// of its regions it cuts each line's character boxes from the line's ink and
// builds the _seg_regioninfo records (records/linerecords.h).
//
// page: rows of (width + 7) / 8 bytes, leftmost pixel in the top bit, set =
// ink. Boxes are inclusive page pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "records/linerecords.h"

namespace rowsplitk_seg {

struct Box {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
};

struct RegionLines {
  Box box;
  bool vertical = false;
  std::vector<Box> lines;
};

// At most this many boxes a SegLine; a longer line becomes several.
inline constexpr int kMaxBoxesPerLine = 255;

// The character boxes of one line in reading order, each tightened to its
// ink: column runs (row runs when vertical) joined into syllable-sized boxes
// by the line's ink height and pitch, runs wider than a syllable cut at
// their thinnest column. Empty when the line holds no ink.
std::vector<Box> CutCharBoxes(const uint8_t* page, int width, int height, const Box& line, bool vertical);

// The segmentation of the page: one region per entry, its lines in order
// (flags 0, or 0x80 for a vertical line). Null when the page or a record
// cannot be made; free it with FreeSegmentation.
_seg_regioninfo* BuildSegmentation(const uint8_t* page, int width, int height,
                                   const std::vector<RegionLines>& regions);
void FreeSegmentation(_seg_regioninfo* seg);

}  // namespace rowsplitk_seg
