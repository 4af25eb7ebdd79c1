// Directional edge and block features of a 64 x 64 glyph, projected onto the
// 64-byte feature the classifiers compare.
#pragma once

#include <cstdint>

// 0..255 first edges, 256..511 second edges (cell k x 32 + side x 8 + band),
// 512..767 ink counts of the 4 x 4 blocks. Cells wrap as bytes.
struct RawFeature {
  uint8_t cells[768];
};
struct GlyphFeature {
  uint8_t dims[64];
};

void Card_GlyphFeature(const uint8_t* glyph, GlyphFeature* out);
int32_t Card_EdgeFeatures(const uint8_t* glyph, RawFeature* raw);
// One scan of 32 pixels from start with step (in the image holding start);
// every pixel passed must have its eight neighbours inside that image.
int32_t Card_ScanEdgeLine(const uint8_t* start, int step, int rowStride, uint8_t* cell);
void Card_KirschAccumulate(const uint8_t* pixel, int rowStride, uint8_t* cell);
void Card_BlockSums(const uint8_t* glyph, uint8_t* blocks);
void Card_ProjectFeature(const int16_t* matrix, const RawFeature& raw, GlyphFeature* out);
