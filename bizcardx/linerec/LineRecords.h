// The records of line recognition: the rooms of its buffers, a line's
// script regions, the Chinese recogniser's characters and the card-script
// counters.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kCharRoom = 1024;
inline constexpr int kRegionRoom = 40;
inline constexpr int kSegResultRoom = 512;

// One stretch of a line in its bitmap's coordinates.
struct ScriptRegion {
  int16_t top, left, right, bottom;
  int16_t vertical;
  int16_t firstPiece, lastPiece;  // relative to the line's first piece
  int16_t kind;                   // 0 Chinese, 16 Latin, 5 dense Latin, 255 mark, 3 absorbed
};

// One character of the Chinese recogniser: 42 sixteen-bit words.
struct SegCharResult {
  uint16_t bandTop;     // first row of the character's band in the region
  uint16_t bandHeight;
  uint8_t bandIndex;    // among the bands that gave characters
  uint8_t bandCount;    // characters of that band
  uint8_t indexInBand;
  uint8_t preset;       // 1: candidates filled in before emission
  uint16_t top, left, height, width;  // the ink box
  uint32_t runCount;    // column runs joined into the character
  uint16_t rowLeft;     // 0 from the recogniser
  uint16_t turnedFlag;  // vertical text read without turning the glyph
  uint16_t codes[10];   // best first, 0xFFFF after the last
  uint16_t rawCodes[10];
  uint16_t distances[10];  // scores once the band is rescored
};
static_assert(sizeof(SegCharResult) == 84);
static_assert(offsetof(SegCharResult, bandIndex) == 4 && offsetof(SegCharResult, indexInBand) == 6 &&
              offsetof(SegCharResult, top) == 8 && offsetof(SegCharResult, runCount) == 16 &&
              offsetof(SegCharResult, rowLeft) == 20 && offsetof(SegCharResult, turnedFlag) == 22 &&
              offsetof(SegCharResult, codes) == 24 && offsetof(SegCharResult, rawCodes) == 44 &&
              offsetof(SegCharResult, distances) == 64);

// Counters of the card-script judgement over one card run.
struct ScriptCounters {
  int total;
  int doubleByte;
  int acceptedFirst;  // 'A' double-byte characters of the first judged line
  int acceptedLater;
};
