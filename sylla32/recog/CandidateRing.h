// The candidate lists of the pieces and the three-slot ring that settles
// each piece one step late, when the piece after it is known.
//
// A candidate list is two parallel arrays of kMaxCandidates ints, class codes
// and distances (smaller is better), with -1 after the last code.
#pragma once

#include <cstdint>

#include "glyph/GlyphShapeFeatures.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Resets the fields a call starts from (null ctx ignored).
void InitWorkContext(WorkContext* ctx);
// Orders the list by rising distance, up to n entries; ends it with -1 and
// returns its length.
int SortCandidates(int32_t* codes, int32_t* distances, int n);
// Commits piece k's list (at most n entries) to slot k mod 3 with the last
// committed piece record; for k > 0 settles and emits piece k - 1. Returns 1.
int CommitCandidates(const int32_t* codes, const int32_t* distances, int k, int n, WorkContext* ctx);
// Commits the current piece as the fixed class of character ch, distance 0.
void CommitSymbolPiece(char ch, WorkContext* ctx);
// The shape re-ranking on a 16-bit list of count entries (at most 10 used).
void RerankCandidates(uint16_t* codes16, uint16_t* distances16, LineSizes sizes, const GlyphFeatureRecord& record,
                      int width, int height, int count, WorkContext* ctx);

}  // namespace sylla32
