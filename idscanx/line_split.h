// Line splitting: row ink profiles of a region, bands of text rows, and the
// line blocks and strips built from them. Horizontal text only.
#pragma once

#include <cstdint>
#include <vector>

#include "line_engine.h"

namespace idscanx {

// Rows first..end - 1 (or columns), relative to the searched rectangle.
struct Band {
  int first;
  int end;
  int Height() const { return end - first; }
};
using BandList = std::vector<Band>;

struct BandSearch {
  BandList bands;
  int status = 0;  // 0 nothing, 1 bands, 2 one tall block
};

// Splits every region into lines; 0, or -2 when memory ran out (nothing
// returned then).
int SplitRegionsIntoLines(const RegionNode* regions, const uint8_t* bits, int width, int height,
                          LineBlock** out);
// The block of one multi-line region: 0 (`*out` null when it has no line),
// 1 on no memory.
int BuildLineBlock(LineBlock** out, const uint8_t* bits, int width, int height, int vertical,
                   int left, int top, int right, int bottom);
// The lines of a region, each with its pieces, in image rows.
std::vector<LineStrip> TrackTextLines(const CharBox& region, const uint8_t* bits, int width,
                                      int height);

BandList FindRowBands(const uint8_t* bits, int width, int height, const CharBox& rect);
BandSearch FindBandsStrict(const uint8_t* bits, int width, int height, const CharBox& rect);

int TypicalBandHeight(const BandList& bands);
void DropShortBands(BandList& bands, int minimum);
void MergeCloseBands(BandList& bands, int typical, int slack);
BandList BandsAboveThreshold(const int16_t* profile, int length, int threshold);
void DropOutlierBands(BandList& bands);

// Profiles of a rectangle (inclusive, clamped to the image) of a 1-bit image.
std::vector<int16_t> RowInkCounts(const uint8_t* bits, int width, int height, const CharBox& rect);
std::vector<int16_t> ColumnInkCounts(const uint8_t* bits, int width, int height,
                                     const CharBox& rect);
// Per row: ink pixels over the number of the row's bytes that hold ink (0
// for a row without ink). The column form divides by 8-row groups.
std::vector<int16_t> MeanRunRowProfile(const uint8_t* bits, int width, int height,
                                       const CharBox& rect);
std::vector<int16_t> MeanRunColumnProfile(const uint8_t* bits, int width, int height,
                                          const CharBox& rect);

void FreeLineBlocks(LineBlock* blocks);

}  // namespace idscanx
