// What happens to a classified piece's candidates: re-scoring by shape, the
// split decision, and the commit to the ring.
#pragma once

#include <cstdint>

#include "glyph/GlyphShapeFeatures.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Works on the current candidate list of ctx.
void ProcessPieceCandidates(int count, const GlyphFeatureRecord& record, WorkContext* ctx);

// Whether the split decision (with the split hint it sets) asks for a split
// of a piece W x H whose head candidate is code with distance d.
bool DecideSplit(int code, int d, int W, int H, const WorkContext& ctx, int* hint);

// Test switches, process-wide: splitting of touching pieces and the shape
// re-scoring (both on unless a test turns them off).
void SetPieceSplitting(bool enabled);
void SetShapeRescoring(bool enabled);

}  // namespace sylla32
