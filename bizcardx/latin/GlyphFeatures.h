// The 64-byte feature vector of a 1-bit glyph: normalised to a 64 x 64 grid,
// ink counted in 8 x 8 blocks (64 values), contour directions counted in 7 x 7
// overlapping windows (4 x 49 values), the 260 values projected to 64 bytes.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kLatinGrid = 64;
inline constexpr int kLatinRawFeatures = 260;
inline constexpr int kLatinFeatures = 64;

// The normalised glyph and its contour, scratch of one run.
struct LatinFeatureGrids {
  uint8_t norm[kLatinGrid * kLatinGrid];
  uint8_t contour[kLatinGrid * kLatinGrid];
};
// Row r of the 64 x 260 projection (model data, trained with these features).
extern const int16_t kLatinProjection[kLatinFeatures][kLatinRawFeatures];
// Direction mask of a contour cell by the pattern of its 8 contour neighbours
// (bits from the most significant: upper right, up, upper left, left, lower
// left, down, lower right, right).
extern const std::array<uint8_t, 256> kLatinDirectionTable;

// Fills grids.norm from a glyph (rows of (width + 7) / 8 bytes, most
// significant bit leftmost); reports the ink box size. Always 0.
int Latin_NormaliseGlyph(LatinFeatureGrids& grids, const uint8_t* bits, int width, int height, int* inkHeight,
                         int* inkWidth);
// Adds the 64 block counts of grids.norm to raw[0..63].
void Latin_DensityFeatures(const LatinFeatureGrids& grids, uint8_t* raw);
// Builds grids.contour and adds the 196 direction counts to raw[0..195]
// (8-bit counters that wrap).
void Latin_DirectionFeatures(LatinFeatureGrids& grids, uint8_t* raw);
void Latin_ProjectFeatures(uint8_t* out, const uint8_t* raw);
// Squared distance of two feature vectors.
int32_t Latin_FeatureDistance(const uint8_t* a, const uint8_t* b);
