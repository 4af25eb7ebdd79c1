// The cost of a span classified during re-segmentation: the first distance
// corrected by the span's box against the reference size.
#pragma once

#include "glyphk/GlyphCandidates.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Box relative to the run's top-left; top is the offset below the run's
// top. May rewrite the first or second code of cand.
int AdjustSymbolScore(GlyphCandidates* cand, int Z, int left, int right, int top, int bottom, WorkContext* ctx);

}  // namespace sylla32
