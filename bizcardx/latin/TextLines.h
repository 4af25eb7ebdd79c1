// Text-line finding in a field image: each region is cut into vertical
// bands, the text rows of the bands are chained into lines, and each line
// becomes a text line whose words are, for now, its band strips; then the
// lines of each region are repaired (accent rows folded, broken lines joined).
#pragma once

#include <cstdint>

#include "Records.h"

// A region of the field image (rows and columns inclusive); a caller's chain.
struct LatinRegionNode {
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  LatinRegionNode* next;
};

// One LatinLineResult per region, in order (null for no region). A line's
// strips are LatinWordCand records carrying the strip's
// centre row in flags. Regions are clipped to the image; one with no ink
// taller than 3 rows, or outside the image, gets a result without lines.
LatinLineResults Latin_SegmentRegions(const LatinRegionNode* regions, const uint8_t* image, int width, int height);

// Folds text lines much thinner than typical (accent and dot rows) into the
// line whose rows hold them, in regions wider than 400 columns.
void Latin_MergeAccentLines(LatinLineResult* regions, int typical);
// Joins two one-strip lines that together are one line of the typical
// height of the line above them.
void Latin_JoinBrokenLines(LatinLineResult* regions);
