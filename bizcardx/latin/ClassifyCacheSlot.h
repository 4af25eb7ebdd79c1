// One slot of the classifier-outcome cache of a word block, and the
// number of slots a run keeps.
#pragma once

#include <cstdint>

struct ClassifyCacheSlot {
  uint16_t codes[10];
  uint16_t distances[10];
  uint16_t attributes[10];
  uint8_t zoneBlock[64];
  int32_t extra;
  uint32_t signature;
  int32_t position;  // (x << 16) + y
  int32_t size;      // (height << 16) + width
  int32_t used;
};

inline constexpr int kClassifyCacheSlots = 30;
