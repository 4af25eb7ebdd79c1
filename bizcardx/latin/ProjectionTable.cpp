// Made by "latinmodel projection"; the model files are trained with it.
#include "GlyphFeatures.h"

const int16_t kLatinProjection[kLatinFeatures][kLatinRawFeatures] = {
#include "ProjectionWeights.inc"
};
