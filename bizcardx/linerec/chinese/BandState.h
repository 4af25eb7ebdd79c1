// The Chinese recogniser's band state and work buffers: the band being read,
// its profiles and column runs, the search statistics, the current glyph and
// candidates. Made once per card run by the line recognition and handed
// down to every step that reads a band.
#pragma once

#include <cstdint>
#include <memory>

struct SegCharResult;
struct SpanCacheEntry;

// The classifier's ten candidates of one glyph, best first.
struct CandidateSet {
  uint16_t codes[10];
  uint16_t distances[10];
  uint16_t rawCodes[10];
};
static_assert(sizeof(CandidateSet) == 60);

inline constexpr int kBandRecordRoom = 256;
inline constexpr int kBandColumnRoom = 8192;
inline constexpr int kBandRowRoom = 512;
inline constexpr int kRunRoom = 256;
inline constexpr int kMaxRuns = 252;

struct ChineseBandState {
  // The band: its own copy of the rows.
  const uint8_t* bitmap;
  int stride;
  int width;
  int height;  // bandHeight
  char direction;  // 'H' or 'V'
  uint8_t glyph[64 * 64];
  CandidateSet candidates;
  CandidateSet scratch;  // the other orientation's reading in vertical text

  // Records of the band.
  std::unique_ptr<SegCharResult[]> records;  // kBandRecordRoom
  int recordCount;

  // Profiles.
  std::unique_ptr<uint16_t[]> RowInk;  // kBandRowRoom
  std::unique_ptr<uint16_t[]> ColInk, ColTop, ColBottom, ColExtent;  // kBandColumnRoom
  int textTop, textBottom, textHeight;
  int inkLeft, inkRight, inkWidth;

  // Column runs, three sentinels behind the last.
  std::unique_ptr<int[]> RunStart, RunEnd, RunTop, RunBottom, RunWidth, RunHeight, RunGap;
  std::unique_ptr<int[]> RunMark;  // 0, a symbol verdict's character, or 1 split
  int runCount;

  // Search statistics and the span cache of the band.
  int pitch, pitch2, lastPitch;
  int maxRunHeight, typicalHeight, smallHeight;
  int gapEstimate, gapsUnreliable;
  SpanCacheEntry* cache;
  int spanTop, spanBottom, spanLeft, spanRight;
  std::unique_ptr<int[]> labels;  // 64 x 64 hole labels

  // Rescoring ring: three slots of ten candidates.
  int ringCodes[3][10], ringRaw[3][10], ringScores[3][10], ringBonus[3][10];
  int previousSlotValid;

  ~ChineseBandState();
};

// A band state with all its arrays, or null when they cannot be had.
std::unique_ptr<ChineseBandState> Card_MakeBand();

// Whether pixel (x, y) of the band copy is ink.
inline bool Card_BandInk(const ChineseBandState& b, int x, int y) {
  return (b.bitmap[y * b.stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}
