// The Latin classifier front: features of a glyph, its ten nearest
// prototypes among the loaded models and the page-adaptive prototypes, and
// their character codes.
#pragma once

#include <cstdint>

#include "GlyphFeatures.h"

struct LatinRunContext;

struct LatinClassResult {
  int16_t count;  // 0..10
  int16_t classes[10];  // prototype number within its model, or adaptive slot
  uint16_t distances[10];  // feature distance / 4, at most 65535
};

inline constexpr uint16_t kAttrAdaptive = 0x1000;
inline constexpr uint16_t kAttrAdaptiveBeforeOther = 0x2000;

// Trims stray edge columns (in place), normalises and projects a glyph.
void Latin_GlyphFeatures(LatinFeatureGrids& grids, uint8_t* bits, int width, int height, uint8_t* featuresOut,
                         int* inkWidthOut, int* inkHeightOut);
// Candidate count 0..10; modelsOut[i] is the candidate's model, -1 adaptive.
int Latin_ClassifyGlyph(LatinRunContext& run, uint8_t* bits, int width, int height, LatinClassResult* resultOut,
                        int32_t* modelsOut, uint8_t* features);
// Codes, distances and attribute words of the ten best candidates.
int Latin_DecodeClassString(LatinRunContext& run, uint8_t* bits, int width, int height, uint16_t* codesOut,
                            uint16_t* distancesOut, uint16_t* attributesOut, uint8_t* features);
