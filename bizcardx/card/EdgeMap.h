// Canny edge map of the working image and block-wise binarisation of the
// card into the recognition image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Bilevel.h"
#include "LayoutRecords.h"
#include "Scratch.h"

// Whether the resampling and Sobel loops take their AVX2 build (the same
// integers as the SSE2 one): where the processor has it, unless turned off.
bool Card_UsesAvx2();
void Card_UseAvx2(bool on);

// Body built twice, for the baseline and for AVX2, and the call that picks.
#if defined(__x86_64__) && defined(__GNUC__)
#define CARD_AVX2_TOO(Ret, name, params, args)                            \
  __attribute__((target("avx2"))) Ret name##Avx2 params { return name##Body args; } \
  Ret name##Base params { return name##Body args; }                       \
  Ret name params { return Card_UsesAvx2() ? name##Avx2 args : name##Base args; }
#else
#define CARD_AVX2_TOO(Ret, name, params, args) \
  Ret name params { return name##Body args; }
#endif

// Ors into row the bits of pixels x0 .. x0 + n - 1 for which pick(i) holds
// (i from 0), eight a byte; gives how many were picked.
template <typename Pick>
int Card_OrBitRun(uint8_t* row, int x0, int n, Pick&& pick) {
  int picked = 0;
  auto put = [&](int p, unsigned v) {
    if (v == 0) return;
    row[p >> 3] |= static_cast<uint8_t>(v);
    picked += PopCount8(static_cast<uint8_t>(v));
  };
  int i = 0;
  // A partial first byte, whole bytes, a partial last byte.
  if ((x0 & 7) != 0) {
    const int bit = x0 & 7;
    const int take = n < 8 - bit ? n : 8 - bit;
    unsigned v = 0;
    for (int k = 0; k < take; ++k) v = (v << 1) | (pick(k) ? 1u : 0u);
    put(x0, v << (8 - bit - take));
    i = take;
  }
  for (; i + 8 <= n; i += 8) {
    unsigned v = 0;
    for (int k = 0; k < 8; ++k) v |= (pick(i + k) ? 0x80u : 0u) >> k;
    put(x0 + i, v);
  }
  if (i < n) {
    const int take = n - i;
    unsigned v = 0;
    for (int k = 0; k < take; ++k) v |= (pick(i + k) ? 0x80u : 0u) >> k;
    put(x0 + i, v);
  }
  return picked;
}

// The same for the common picks, sixteen pixels at a time: v[i] > cut, and
// g[i] < t.
int Card_OrBitsAbove(uint8_t* row, int x0, const int16_t* v, int n, int cut);
int Card_OrBitsBelow(uint8_t* row, int x0, const uint8_t* g, int n, int t);

// Windows of at most 256 x 256 (plus 8 overlap) over a box of bw x bh.
struct CardWindow {
  CardBox window;  // pixels the window reads, box-relative
  CardBox output;  // pixels it writes, box-relative
};
std::vector<CardWindow> Card_WindowGrid(int bw, int bh);

// New edge map (malloc) of the box's size.
int32_t Card_EdgeMap(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box,
                     uint8_t** map);
// Canny on the window (grey coordinates); writes the output box (grey
// coordinates) into map, whose pixel (0, 0) is grey pixel (xMargin, yMargin).
int32_t Card_CannyWindow(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& window,
                         uint8_t* map, int stride, int xMargin, int yMargin,
                         const CardBox& output);
// Sobel gradients of the window, window-sized, border rows and columns 0.
int32_t Card_SobelGradients(const uint8_t* grey, int width, int height, const CardBox& window,
                            std::vector<int16_t>& gx, std::vector<int16_t>& gy);
int32_t Card_CannyThresholds(const int16_t* gx, const int16_t* gy, int width, int height,
                             int* high, int* low);

int32_t Card_GradientMagnitude(const uint8_t* grey, int width, int height, const CardBox& window,
                               std::vector<int16_t>& magnitude);
int32_t Card_MaskThreshold(const int16_t* magnitude, int width, int height, int* threshold);
int32_t Card_EdgeMaskWindow(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& window,
                            uint8_t* mask, int stride, int xMargin, int yMargin,
                            const CardBox& output);
// New mask (malloc) of the box's size: pixels on strokes' edges.
int32_t Card_EdgeMask(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box,
                      uint8_t** mask);

// Thresholds the source box (grey of srcWidth x srcHeight) into rec (stride
// bytes per row) at the output box's position, cell by cell.
int32_t Card_ThresholdBlock(CardScratch& scratch, const uint8_t* grey, int srcWidth, int srcHeight, const CardBox& src,
                            const uint8_t* mask, uint8_t* rec, int stride, const CardBox& output,
                            int* uniform, int* value, int32_t* ink);
// Scratch of the rotated blocks: the scaled grey image, filled where the
// blocks read it, and one bit a value for those filled.
struct RotatedSampleCache {
  std::unique_ptr<uint8_t[]> values;
  std::vector<uint64_t> filled;
  int width = 0;
  int height = 0;
  // Room for width x height values, none filled; false when memory fails.
  bool Reset(int w, int h);
  size_t Size() const { return values == nullptr ? 0 : static_cast<size_t>(width) * height; }
  int FilledWords() const { return (width + 63) / 64; }
};
int32_t Card_ThresholdRotatedBlock(CardScratch& scratch, uint8_t* rec, int recWidth, int recHeight, CardBox* box,
                                   int stride, const uint8_t* grey, int width, int height,
                                   int angleIndex, RotatedSampleCache& cache, float r,
                                   int* uniform, int32_t* ink);
void Card_FixInverseBlocks(uint8_t* rec, int recWidth, int recHeight, LayoutRegion* blocks);
// Resamples the box of the grey image by r into out (trunc(bw r) x trunc(bh r)).
int32_t Card_ResampleGrey(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, float r,
                          uint8_t* out, int* outWidth, int* outHeight);
int32_t Card_ScaleBlock(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, float r,
                        uint8_t* out, int* outWidth, int* outHeight);

// New recognition image (malloc) of recWidth x recHeight from the blocks.
int32_t Card_BinariseBlocks(CardScratch& scratch, int recWidth, int recHeight, LayoutRegion* blocks, int count,
                            int angleIndex, const uint8_t* grey, int width, int height, float r,
                            uint8_t** rec);
