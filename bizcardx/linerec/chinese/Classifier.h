// The Chinese character classifier: a two-stage nearest-prototype search
// over the model's clusters with card priors, and the small symbol
// classifier with its verdict.
#pragma once

#include <cstdint>

#include "chinese/BandState.h"
#include "chinese/GlyphFeature.h"

inline constexpr int kDistanceAbandoned = 1111111111;
inline constexpr uint16_t kDistanceCeiling = 32767;

// Squared distance of two 64-byte vectors; kDistanceAbandoned once the sum
// reaches bound.
int Card_GlyphDistance(const uint8_t* prototype, const uint8_t* feature, int bound);
int32_t Card_ClassifyHanzi(uint16_t* codes, uint16_t* rawCodes, const GlyphFeature& feature,
                           uint16_t* distances);
void Card_ApplyCodePriors(uint16_t* distances, uint16_t* codes, uint16_t* rawCodes);
// A candidate's distance after the card priors (rarer classes farther, a
// few favoured ones nearer).
uint16_t Card_PriorDistance(uint16_t code, int distance);
void Card_SortCandidates(uint16_t* codes, uint16_t* rawCodes, uint16_t* distances);
int Card_ClassifyGlyph(const GlyphFeature& feature, CandidateSet* out);
int32_t Card_ClassifySymbol(const GlyphFeature& feature, uint16_t* codes, uint16_t* distances);
bool Card_IsConfusablePair(uint16_t first, uint16_t second);
// On the band's glyph and candidates: the character, 0, or -1.
int Card_SymbolVerdict(ChineseBandState& band, int width, int height, int position);
int Card_PartitionByDistance(uint16_t* keys, uint16_t* companions, int lo, int end);
void Card_QuickSortByDistance(uint16_t* keys, uint16_t* companions, int lo, int hi);
