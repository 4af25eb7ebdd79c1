// Projection-profile skew estimation on a packed 1-bit page.
//
// The page is cut into narrow strips across the text direction; each strip's
// ink is counted per row (or per column for vertical text). Shearing the
// strips against one another by a trial slope and summing them gives the
// page's profile, which is sharpest (largest sum of squared differences of
// neighbouring bins) when the slope matches the text lines. A coarse sweep
// over +-12 degrees is refined around its best slope. Nothing is measured
// when the sharpest slope lies at the end of the sweep or beyond it, or when
// its peak does not stand clearly above the sweep's median.
#pragma once

#include <cstdint>

namespace blockcut {

struct SkewResult {
  bool measured = false;
  // dy / dx of the text lines, y down (negative: rising to the right).
  double slope = 0.0;
  // Sharpest score over the weakest of the sweep (1 for a flat page).
  double confidence = 1.0;
  bool vertical = false;  // measured on vertical columns
};

SkewResult EstimateSkew(const uint8_t* bits, int width, int height);

}  // namespace blockcut
