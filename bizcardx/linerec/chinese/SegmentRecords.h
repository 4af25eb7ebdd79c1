// Work records of the Chinese segmentation search.
#pragma once

#include <cstdint>

#include "chinese/BandState.h"

// One horizontal band of a region; left is 0 and right the last column.
struct BandRecord {
  uint16_t left, top, right, bottom;
};
static_assert(sizeof(BandRecord) == 8);

inline constexpr uint16_t kSpanRead = 0xFFFE;
inline constexpr uint16_t kSpanSymbolMarked = 0xFFFD;
inline constexpr uint16_t kNoCandidate = 0xFFFF;

// The reading of a span of columns: its score (lower is better) and
// candidates.
struct SpanResult {
  uint16_t score;
  uint16_t codes[10];
  uint16_t distances[10];
  uint16_t rawCodes[9];
  uint16_t turnedFlag;
  uint16_t state;  // 0 not read in this step, kSpanRead read
};
static_assert(sizeof(SpanResult) == 64);

// The cached reading of one run: kSpanRead its whole glyph, kSpanSymbolMarked
// the symbol candidates of an early narrow-run verdict, 0 empty.
struct SpanCacheEntry {
  CandidateSet candidates;
  uint16_t state;
  uint16_t turnedFlag;
};
static_assert(sizeof(SpanCacheEntry) == 64);

// The main classifier's reading of a box, behind a score.
struct BoxReading {
  uint16_t score;
  uint16_t codes[10];
  uint16_t distances[10];
  uint16_t rawCodes[10];
};
static_assert(sizeof(BoxReading) == 62);
