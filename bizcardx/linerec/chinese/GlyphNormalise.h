// Moment-based nonlinear normalisation of a glyph into a 64 x 64 byte image
// (1 = ink), in fixed-point integer arithmetic.
#pragma once

#include <cstdint>

struct ChineseBandState;

struct GlyphBox {
  int16_t left, right, top, bottom, width, height;
};
struct TargetSize {
  int width, height, offsetX, offsetY;
};
// Centroids in 1/1024 of the box side.
struct GlyphMoments {
  int cx, xl, xr, cy, yt, yb;
};
// u(x) = a x^2 + b x in 1/1024 units.
struct AxisParams {
  int a, b;
};

inline constexpr int32_t kGlyphUnusable = static_cast<int32_t>(0x8000FFFF);

// Sine in 2048 steps a turn, scaled by 1024; 0 outside 0..2048.
int Card_FixedSine(int angle);
int Card_IntSqrt(int x);
int32_t Card_GlyphTargetSize(int width, int height, TargetSize* out);
int32_t Card_GlyphMoments(const GlyphBox& box, const uint8_t* image, int stride, GlyphMoments* out);
int32_t Card_QuadraticParams(int centroid, AxisParams* out);
void Card_SineAmplitudes(const AxisParams& x, const GlyphMoments& m, const AxisParams& y, int* etaX,
                         int* etaY);
int Card_MapCoordinate(int x, const AxisParams& p, int eta, int length);
int32_t Card_DrawNormalisedGlyph(const TargetSize& size, uint8_t* glyph, const uint8_t* image,
                                 int stride, int height, const GlyphBox& box, const AxisParams& px,
                                 const AxisParams& py, int etaX, int etaY);
int32_t Card_ScaleGlyphLinear(const TargetSize& size, uint8_t* glyph, const uint8_t* image,
                              int stride, const GlyphBox& box);
int32_t Card_NormaliseGlyph(uint8_t* glyph, const GlyphBox& box, const uint8_t* image, int stride,
                            int height);
int32_t Card_InkBounds(int height, int width, const uint8_t* image, int* left, int* top, int* right,
                       int* bottom);
int32_t Card_GlyphBox(GlyphBox* box, int height, int width, const uint8_t* image);
// Rows r0..r1, columns c0..c1 of a 1-bit bitmap (stride bytes a row) as 0/1
// bytes, rowLength a row. 1, or 0 for bad arguments.
int Card_ExtractBitsToBytes(int r0, int r1, const uint8_t* bits, int stride, int c0, int c1,
                            int rowLength, uint8_t* out);
// Columns x0..x1 of the current band, rows limited to yMin..yMax, into the
// band's glyph image. 1 when the glyph is there, else 0.
int Card_PrepareSegmentGlyph(ChineseBandState& band, int x0, int x1, int yMin, int yMax, int* width, int* height);
int32_t Card_PrepareGlyphFromBitmap(uint8_t* glyph, const uint8_t* bits, int bytesPerRow, int x0,
                                    int x1, int y0, int y1);
