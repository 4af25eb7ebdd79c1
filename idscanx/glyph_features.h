// Character normalisation and features: clean-up of the binary glyph, a
// centroid-aligned quadratic mapping into a 64 x 64 square, 768 direction
// and density values and their projection to 64 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace idscanx {

inline constexpr int kSquare = 64;
using SquareImage = std::array<uint8_t, kSquare * kSquare>;
using RawFeatures = std::array<uint8_t, 768>;
using ProjectedFeatures = std::array<uint8_t, 64>;

// Glyph images are w x h bytes, 0 background, 1 ink.
void CleanGlyph(uint8_t* image, int w, int h);
// The glyph is not changed (erosion works on a copy).
void NormaliseGlyph(const uint8_t* image, int w, int h, SquareImage& square);
void ExtractGlyphFeatures(const SquareImage& square, RawFeatures& out);
// matrix: 64 rows of 768 int16 values.
void ProjectGlyphFeatures(const RawFeatures& in, std::span<const int16_t> matrix,
                          ProjectedFeatures& out);

// The 62 source positions of a profile's quadratic map (exposed for tests).
void MapProfile(const int* v, int n, int* positions);
// Stroke width estimate: interior ink pixels over those with a background
// 4-neighbour (2 when none or h < 3); 4 or more erodes before mapping.
int GlyphStrokeWidth(const uint8_t* image, int w, int h);
// Direction table value of a plane (0..7) for a neighbour ring code.
int DirectionValue(int plane, int code);

}  // namespace idscanx
