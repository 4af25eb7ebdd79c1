// glyphj's distances and searches: class distance over the prototypes, the
// cluster search, the ranking into GlyphCandidates, and the All, Normal,
// Fast and Symbol searches.
#pragma once

#include <cstdint>
#include <vector>

#include "GlyphjModel.h"
#include "glyphk/GlyphCandidates.h"

namespace glyphj {

// Squared difference of unsigned bytes over n bytes.
uint32_t SquaredDistance(const uint8_t* a, const uint8_t* b, int n);
// Smallest squared distance to the class's prototypes, shifted right by 4.
uint32_t ClassDistance(const Model& m, const uint8_t* feature, int cls);

struct Candidate {
  uint32_t distance;
  int cls;
};
// The cluster search: every position of the nearest clusters (and in mode
// 86 the vertical forms) with its class-mean distance, the 64 nearest (or
// all, when fewer) first. Returns how many take part.
int ClusterSearch(const Model& m, const uint8_t* feature, int mode, std::vector<Candidate>* list);

// Writes the smallest min(10, n) of list[0..n) ascending with distance
// >> shift; returns the count written.
int Rank(std::vector<Candidate>& list, int n, int shift, GlyphCandidates* out);

int SearchAll(const Model& m, const uint8_t* feature, int w, int h, GlyphCandidates* out, int mode);
int SearchNormal(const Model& m, const uint8_t* feature, GlyphCandidates* out, int mode);
int SearchFast(const Model& m, const uint8_t* feature, GlyphCandidates* out, int mode);
int SearchSymbol(const Model& m, const uint8_t* feature, int w, int h, GlyphCandidates* out, int mode);

// The fixed class lists the symbol search ranks against.
extern const std::vector<int> kSmallList, kFlatList, kWideList, kTallList, kVerticalExtra1, kVerticalExtra2;

}  // namespace glyphj
