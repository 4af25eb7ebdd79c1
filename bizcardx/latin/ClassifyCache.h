// Classifier outcomes of the current word block, keyed by the cell's
// position, size and bitmap signature.
#pragma once

#include <cstdint>

#include "ClassifyCacheSlot.h"

struct LatinRunContext;

// Empties the whole table.
void Latin_ClassifyCacheClear(LatinRunContext& run);
// 0 on a hit (the five fields copied out), 1 on a miss.
int Latin_ClassifyCacheLookup(LatinRunContext& run, int16_t x, int16_t y, int16_t height, int16_t width,
                              uint32_t signature, uint16_t* codes, uint16_t* distances, uint16_t* attributes,
                              uint8_t* zoneBlock, int32_t* extra);
// 1 when an equal key is present already, else 0 (stored, or dropped when full).
int Latin_ClassifyCacheStore(LatinRunContext& run, int16_t x, int16_t y, int16_t height, int16_t width,
                             uint32_t signature, const uint16_t* codes, const uint16_t* distances,
                             const uint16_t* attributes, const uint8_t* zoneBlock, int32_t extra);
