// The narrow-character matcher: a run's box sampled to 32 x 32, its contour
// depths matched against the narrow templates, the best ten re-scored by
// shape tests and checked against the line height. The letter is a hint
// for the segmentation only.
#pragma once

#include <cstdint>

#include "line_engine.h"

namespace idscanx {

// The letter of run `run` of the workspace, or 0.
int ClassifyNarrowRun(SegmentWorkspace& ws, int run);
// The letter of a 32 x 32 sample (0/1 bytes) of a box w x h whose rows
// top..bottom lie in the line; L is the line height compared with.
int MatchNarrowTemplates(NarrowFeatures& f, int w, int h, int top, int bottom, int L);
// The letter from the 67 template scores of a sample whose contour and
// stroke features are filled (templates 41 and 42 are never taken).
int DecideNarrowLetter(NarrowFeatures& f, const int* templateScores, int w, int h, int top,
                       int bottom, int L);
void ContourProfiles32(NarrowFeatures& f);
void StrokeCounts32(NarrowFeatures& f);
// Sorts the first `count` indices by ascending score, keeping at most ten.
int SortTopTen(int* indices, int* scores, int count);
// The score of template candidate `letter` after its shape tests (L the
// line height the box is compared with).
int ShapeTestScore(const NarrowFeatures& f, char letter, int score, int w, int h, int L);

}  // namespace idscanx
