// The Chinese recogniser's band state: the band bitmap being read, the
// current glyph image and candidate set. Set up once per card run.
#pragma once

#include <cstdint>

// The classifier's ten candidates of one glyph, best first.
struct CandidateSet {
  uint16_t codes[10];
  uint16_t distances[10];
  uint16_t rawCodes[10];
};
static_assert(sizeof(CandidateSet) == 60);

struct ChineseBandState {
  const uint8_t* bitmap;  // 1-bit band, stride bytes a row
  int stride;
  int height;
  char direction;  // 'H' or 'V'
  uint8_t glyph[64 * 64];
  CandidateSet candidates;
};

// Null outside Card_AllocLineBuffers .. Card_FreeLineBuffers.
extern ChineseBandState* Card_Band;
// Bytes a row of the bitmap that Card_ExtractBitsToBytes reads.
extern int Card_BitmapStride;

// 0, or 0x80000001 (nothing held then).
int32_t Card_AllocLineBuffers();
// Safe when nothing is held.
int32_t Card_FreeLineBuffers();
