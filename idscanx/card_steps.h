// The card steps behind the exports: image preparation with the side
// decision, the front reading and the back reading.
#pragma once

#include <cstdint>
#include <vector>

#include "idscanx/idscanx.h"

namespace idscanx {

// The prepared grey card image handed from preparation to the readers.
struct PreparedCard {
  std::vector<uint8_t> grey;
  int width = 0;
  int height = 0;
};

// Crops, converts, straightens and sizes the card; decides side,
// orientation and variant into the engine state. 0 or a negative code.
int PrepareCardImage(const uint8_t* bgr, int w, int h, int left, int top, int right, int bottom,
                     PreparedCard& out);
// Locates, recognises and assembles the front fields into `result`.
int ReadFrontFields(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom,
                    IdCardResult* result);
// Reads authority and validity into `result` with the engine's variant flag.
int ReadBackFields(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom,
                   IdCardResult* result);

}  // namespace idscanx
