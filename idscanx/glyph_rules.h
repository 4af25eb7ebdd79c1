// Per-glyph corrections of a classifier's candidates from the stroke
// counts of the glyph's square image, and the candidate re-sort.
#pragma once

#include <cstdint>

#include "glyph_features.h"

namespace idscanx {

// Run-start histograms of a square image: HH[n] rows with n horizontal run
// starts, VH[n] columns with n vertical run starts.
struct RunHistograms {
  int hh[64] = {};
  int vh[64] = {};
};
RunHistograms MeasureRuns(const SquareImage& square);

// The rules on given histograms; returns count. The classifier runs them
// on its last square image (ApplyGlyphRules).
int ApplyGlyphRulesWith(const RunHistograms& runs, uint16_t* distances, int count, int w, int h,
                        uint16_t* classes);

// Exchange sort on distances, ascending, up to `limit` slots or the first
// class 0xFFFF.
void ResortCandidates(uint16_t* classes, uint16_t* distances, int limit = 10);

}  // namespace idscanx
