// Text-line clusters built from the strips of successive vertical bands, the
// erasing of vertical rules at a line's ends, and the cut columns of a block
// of touching glyphs.
#pragma once

#include <cstdint>

#include "Containers.h"

// One text row of one band; left identifies the band.
struct LatinStrip {
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  int16_t centre;
};

// A text line being assembled. The strips array comes first, so a cluster is
// an item of an array of arrays (freed with Latin_DestroyArrayOfArrays).
struct LatinLineCluster {
  PtrArray strips;  // of LatinStrip, owned, in the order added
  LatinBox box;
  int32_t centre;  // -200 until a band is closed
};

void Latin_InitLineCluster(LatinLineCluster* cluster);
// 1 when the strip was taken (stored, or freed together with a new cluster
// that could not be recorded); 0 when memory ran out before it was stored
// (the caller still owns it).
int Latin_ClusterAddStrip(PtrArray* clusters, LatinStrip* strip, int keyRow);
void Latin_ClusterCloseBand(PtrArray* clusters);
// 1 when a stroke was erased from the packed 1-bit image.
int Latin_EraseVerticalRules(PtrArray* clusters, uint8_t* image, int width);
// Cut columns (at most 20) of a byte image (nonzero = ink); their number.
int Latin_FindCutColumns(const uint8_t* image, int width, int height, int16_t* out);
