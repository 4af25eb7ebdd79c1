// glyphj's features: the linear normalisation of a character into a 64 x 64
// square, 512 peripheral-direction values and 256 block counts, and their
// projection to 64 unsigned bytes.
#pragma once

#include <cstdint>

namespace glyphj {

inline constexpr int kSide = 64;

enum class Pixels { Bits, Bytes };
// image: rows of (w + 7) / 8 bytes (Bits) or w bytes (Bytes); w, h > 0.
void Normalise(const uint8_t* image, int w, int h, Pixels pixels, uint8_t square[kSide * kSide]);

// Thickens thin strokes in place; true when it did.
bool ThickenThinStrokes(uint8_t square[kSide * kSide]);
// The 768 raw values of a (possibly thickened) square.
void RawFeatures(const uint8_t square[kSide * kSide], uint8_t raw[768]);
// feature[j] = (sum of raw x matrix[j]) >> 14, offset by 128, clamped to 0..255.
void ProjectRaw(const uint8_t raw[768], const int16_t* matrix, uint8_t feature[64]);
// Thickening, raw values and projection together.
void Extract(uint8_t square[kSide * kSide], const int16_t* matrix, uint8_t feature[64]);

// The neighbour-code direction table: 1 when code counts for plane.
int Direction(int plane, int code);

}  // namespace glyphj
