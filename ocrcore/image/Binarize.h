// Tile-adaptive Otsu binarisation of grey pixels into packed 1-bit rows
// (top-down, (width + 7) / 8 bytes, most significant bit leftmost, 1 =
// black), and the three threshold pickers it and the seal mode use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ocr {

// Results of BinarizeGrey.
inline constexpr int kBinarizeOk = 0;
inline constexpr int kBinarizeTooSmall = -1001;  // stride or height below 8
inline constexpr int kBinarizeNoMemory = -1004;
inline constexpr int kBinarizeBadRegion = -1005;  // no pixels, or region of 5 pixels or less

// Histogram of 256 grey values.
using Histogram = uint32_t[256];

// First t whose split 0..t / t+1..255 maximises count0 * count1 * (mean0 -
// mean1)^2.
int OtsuThreshold(const Histogram hist);
// Otsu over the values between the darkest and brightest 0.5 % of pixels.
int ClippedOtsuThreshold(const Histogram hist);
// Threshold of one tile against the region's global threshold; `distinct`
// receives the number of grey values in the tile.
int TileThreshold(const uint8_t* pixels, ptrdiff_t step, int32_t tileWidth, int32_t tileHeight,
                  int globalThreshold, int* distinct = nullptr);
// The same from the tile's histogram.
int TileThresholdOf(const Histogram hist, int globalThreshold, int* distinct = nullptr);

// Bytes of packed rows that are all black, all white and mixed, counted over
// the binarisation's tiles of the picture, leaving out the tiles that hold
// nothing but black: a dark desk, cover or margin around a light page is not
// the page's content and does not decide its polarity. A byte straddling two
// tiles counts in both.
struct PolarityCounts {
  uint64_t black = 0, white = 0, mixed = 0;
};
PolarityCounts CountPolarity(const uint8_t* bits, size_t rowBytes, int32_t width, int32_t height);

// Binarises the inclusive region (left, top, right, bottom) of grey rows
// `stride` pixels wide and `height` rows high. `out` receives the region's
// packed rows, `outWidth` and `outHeight` its size. A kBinarize code.
int BinarizeGrey(const uint8_t* grey, int32_t stride, int32_t height, int32_t left, int32_t top,
                 int32_t right, int32_t bottom, std::vector<uint8_t>* out, int32_t* outWidth,
                 int32_t* outHeight);

// The same over rows that need not be contiguous: `top` is the first row of
// the picture and `step` the signed distance between rows (bottom-up
// bitmaps step backwards); `width` stands for the stride.
int BinarizeGreyRows(const uint8_t* top, ptrdiff_t step, int32_t width, int32_t height,
                     int32_t left, int32_t topRow, int32_t right, int32_t bottom,
                     std::vector<uint8_t>* out, int32_t* outWidth, int32_t* outHeight);

}  // namespace ocr
