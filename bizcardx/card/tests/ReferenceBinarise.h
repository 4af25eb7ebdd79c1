// The card's edge map, edge mask, rotated sampling and block binarisation as
// first written (per-pixel loops), for comparison with the library's road.
#pragma once

#include <cstdint>
#include <vector>

#include "card/Bilevel.h"
#include "card/LayoutRecords.h"

namespace reference {

struct CardWindow {
  CardBox window;
  CardBox output;
};
std::vector<CardWindow> WindowGrid(int bw, int bh);

struct SampleCache {
  std::vector<uint8_t> values;
  std::vector<uint8_t> flags;
  int width = 0;
  int height = 0;
};

int32_t EdgeMap(const uint8_t* grey, int width, int height, const CardBox& box, uint8_t** map);
int32_t EdgeMask(const uint8_t* grey, int width, int height, const CardBox& box, uint8_t** mask);
int32_t SampleRotatedGrey(const uint8_t* grey, int width, int height, const CardBox& box, int index,
                          float r, SampleCache& cache, int frameWidth, int frameHeight, uint8_t* out);
int32_t ResampleGrey(const uint8_t* grey, int width, int height, const CardBox& box, float r,
                     uint8_t* out, int* outWidth, int* outHeight);
int32_t BinariseBlocks(int recWidth, int recHeight, LayoutRegion* blocks, int count, int angleIndex,
                       const uint8_t* grey, int width, int height, float r, uint8_t** rec);

}  // namespace reference
