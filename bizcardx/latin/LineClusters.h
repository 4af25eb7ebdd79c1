// Text-line clusters built from the strips of successive vertical bands, the
// erasing of vertical rules at a line's ends, and the cut columns of a block
// of touching glyphs.
#pragma once

#include <cstdint>
#include <vector>

#include "Containers.h"

// One text row of one band; left identifies the band.
struct LatinStrip {
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  int16_t centre;
};

// A text line being assembled.
struct LatinLineCluster {
  std::vector<LatinStrip> strips;  // in the order added
  LatinBox box{0, 0, 0, 0};
  int32_t centre = -200;  // -200 until a band is closed
};

// The clusters of a region, top to bottom.
using LatinLineClusters = std::vector<LatinLineCluster>;

// Joins the strip to a cluster or starts a new one with it.
void Latin_ClusterAddStrip(LatinLineClusters* clusters, const LatinStrip& strip, int keyRow);
void Latin_ClusterCloseBand(LatinLineClusters* clusters);
// 1 when a stroke was erased from the packed 1-bit image.
int Latin_EraseVerticalRules(const LatinLineClusters* clusters, uint8_t* image, int width);
// Cut columns (at most 20) of a byte image (nonzero = ink); their number.
int Latin_FindCutColumns(const uint8_t* image, int width, int height, int16_t* out);
