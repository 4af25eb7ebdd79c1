// Made by "latinmodel projection" (fitted on the Latin training faces of its
// day), every weight since scaled by 1.06: the models of more faces, each
// class's forms and tall narrow renderings apart, lie denser, and their
// distances fell short of the recogniser's limits (another shape's median
// under 100 on the held-out measure); the scale gives them back. A fit on
// today's faces at the same scale reads the held-out lines no better. The
// model files are trained with it.
#include "GlyphFeatures.h"

const int16_t kLatinProjection[kLatinFeatures][kLatinRawFeatures] = {
#include "ProjectionWeights.inc"
};
