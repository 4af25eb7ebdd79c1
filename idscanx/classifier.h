// The character classifier: squared distances of the projected glyph to
// the model's prototypes, searched in two stages (512 coarse clusters, then
// the prototypes of the 30 nearest) or over fixed prototype sets.
#pragma once

#include <cstdint>

#include "class_codes.h"
#include "glyph_features.h"
#include "model_layout.h"

namespace idscanx {

// Box area: in, five values (band top, band bottom, glyph top, glyph
// bottom, typical glyph height or 0); out, up to ten classes. Distances go
// to `distances`. The glyph must be cleaned by the caller. Each returns the
// number of candidates written.
int ClassifyGeneralGlyph(const uint8_t* glyph, int w, int h, uint16_t* boxArea,
                         uint16_t* distances);
int ClassifyNarrowGlyph(const uint8_t* glyph, int w, int h, uint16_t* boxArea,
                        uint16_t* distances);
// Searches the section-3 prototypes named by `list` (ended by -1) on the
// uncleaned glyph; 0 without a list.
int ClassifyListedGlyph(const uint8_t* glyph, int w, int h, const int16_t* list,
                        uint16_t* boxArea, uint16_t* distances);
// Cleans the glyph, then the general variant when h < 4w, else the narrow
// one; classes to block[0..9], distances to block[20..29].
int ClassifySingleBox(int w, uint16_t* block, int h, uint8_t* glyph);

// Squared distance of two 64-byte vectors, and its bounded form that gives
// up with 1000000 once the running sum passes `bound`.
int FullDistance(const uint8_t* a, const uint8_t* b);
int BoundedDistance(const uint8_t* a, const uint8_t* b, int bound);
inline int OutputDistance(int d) { return ((d >> 7) * 5) / 6; }

// The square image and projected vector of the glyph classified last.
const SquareImage& LastSquareImage();
const ProjectedFeatures& LastProjection();
// The glyph rules (glyph_rules.h) on the classifier's last square image.
// Returns count.
int ApplyGlyphRules(uint16_t* distances, int count, int w, int h, uint16_t* classes);
// Level-2 preference on an emitted list (exposed for tests).
void PreferLevelOne(uint16_t* classes, uint16_t* distances, int count);

}  // namespace idscanx
