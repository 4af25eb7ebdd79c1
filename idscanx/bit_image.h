// Rectangles of packed 1-bit images (rows of (width + 7) / 8 bytes, most
// significant bit first, 1 = ink): crops, line images of strips, column
// profiles.
#pragma once

#include <cstdint>
#include <memory>

#include "line_engine.h"

namespace idscanx {

// Clamps an inclusive rectangle to the image; false when nothing is left.
bool ClampRect(int width, int height, int& left, int& top, int& right, int& bottom);

// Crops the rectangle (clamped to the image) into a new image whose rows
// start at the rectangle's left column; a crop of white text on dark
// ground is inverted. 0, -1005 (bits null, nothing left, a side past
// 65,535), -1001 (image side not positive) or -1004. Free with delete[].
int CropBitImage(const uint8_t* bits, int imageWidth, int imageHeight, int left, int top, int right,
                 int bottom, uint8_t** out, uint16_t* outWidth, uint16_t* outHeight);

// The line image of a strip: its pieces, with strokes followed across the
// pieces' top and bottom edges. The crop rectangle goes to `cropRect`.
std::unique_ptr<uint8_t[]> CropLineImage(const LineStrip& strip, const uint8_t* bits, int width,
                                         int height, CharBox* cropRect);

// out[x - left] = ink of column x in rows top..bottom; 0 when empty.
int ColumnInkProfile(int16_t* out, const uint8_t* bits, int width, int left, int top, int right,
                     int bottom);

// ORs rows (first << 16 | last) and columns (first << 16 | last) into out,
// rows of the returned byte length starting at the first column's byte.
int CopyBitRect(const uint8_t* bits, int width, int rows, int columns, uint8_t* out);

}  // namespace idscanx
