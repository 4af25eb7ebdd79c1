// Ink counts of a packed 1-bit page (bit 1 = black, first pixel in the high
// bit, rows of (width + 7) / 8 bytes) in strips across the text direction,
// as the projection-profile skew sweep reads them.
#pragma once

#include <cstdint>
#include <vector>

namespace blockcut {

template <class Cell>
struct Strips {
  int strips = 0;
  int bins = 0;
  double binSize = 1;            // pixels per bin along the profile
  int cellMax = 0;               // most ink one cell can hold
  std::vector<double> centre;    // strip centre from the page centre, pixels
  std::vector<Cell> counts;      // strip k's bins at k * bins
  std::vector<int> first, last;  // inked bins of strip k (first > last: none)
};

// What every page needs, from one pass over its bits.
struct PageStrips {
  Strips<uint8_t> rows;            // 16-column strips, 1-row bins
  Strips<uint8_t> coarseRows;      // 32-column strips, 4-row bins
  Strips<uint16_t> coarseColumns;  // 64-row strips, 8-column bins
  long ink = 0;                    // black pixels of the page
};

PageStrips CountPage(const uint8_t* bits, int width, int height);

// 16-row strips, 1-column bins: the fine sweep over vertical text.
Strips<uint8_t> CountColumns(const uint8_t* bits, int width, int height);

}  // namespace blockcut
