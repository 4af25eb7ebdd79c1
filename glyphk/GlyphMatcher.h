// Projection of the raw feature and the two-stage nearest-prototype search
// behind glyphk's recognition entries, with the emission of distinct
// candidates and the aspect fix-ups of the second-group entries.
#pragma once

#include <cstdint>

#include "GlyphkModel.h"
#include "glyphk/GlyphCandidates.h"

namespace glyphk {

enum class Matcher {
  All,          // entries A: clusters 0..C-1
  FirstGroup,   // entries B: clusters 0..S-1
  SecondGroup,  // entries C: clusters S..C-1
  NoJamo,       // entries D: all clusters, prototypes with codes below 7428
};

inline constexpr int kJamoFirst = 7428;
inline constexpr uint16_t kCodeFullHyphen = 7407;
inline constexpr uint16_t kCodeFullBar = 7333;
inline constexpr uint16_t kCodeJamoEu = 7476;
inline constexpr uint16_t kCodeJamoI = 7478;

// projected: projDim values in -127..127.
void Project(const GlyphkHandle& model, const uint8_t raw[392], int8_t* projected, bool packed);
// Squared distance; the portable form stops once the sum reaches bound.
uint32_t DistancePortable(const int8_t* a, const int8_t* b, int n, uint32_t bound);
uint32_t DistancePacked(const int8_t* a, const int8_t* b, int n);

// Searches and writes up to ten candidates; returns the count.
int Match(const GlyphkHandle& model, Matcher matcher, const int8_t* projected, GlyphCandidates* out,
          bool packed);

// Aspect fix-ups of the C entries on an emitted list of count candidates.
void ApplyAspectFixups(GlyphCandidates* out, int count, int w, int h, int mode);

}  // namespace glyphk
