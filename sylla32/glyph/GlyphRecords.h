// The records a line piece's glyph is measured into: the 64 x 64 glyph, its
// 32 x 32 reduction with row and column statistics, and the edge profiles.
#pragma once

#include <cstdint>

namespace sylla32 {

struct GlyphFeatureRecord {
  uint8_t glyph64[64][64];
  uint8_t glyph32[32][32];
  int32_t RowCount[64];
  int32_t ColCount[64];
  int32_t ColRunCount[64];
  int32_t RowRunCount[64];
  int32_t ColTop[64];
  int32_t ColFirstRunEnd[64];
  int32_t RowLeft[64];
  int32_t RowFirstRunEnd[64];
  int32_t RowRunHistogram[16];
  int32_t ColRunHistogram[16];
  int32_t reserved0;
  int32_t CornerSum;
  int32_t BandCount;
};

struct GlyphProfiles {
  int32_t RowLeftRun[32];
  int32_t RowRightRun[32];
  int32_t RowRightRun2[32];
  int32_t RowLeftMargin[32];
  int32_t ColBottomRun[32];
  int32_t ColBottomMargin[32];
};

}  // namespace sylla32
