// What happens to a classified piece's candidates: re-scoring by shape, the
// split decision, and the commit to the ring.
#pragma once

#include <cstdint>

#include "glyph/GlyphShapeFeatures.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Works on the current candidate list of ctx.
void ProcessPieceCandidates(int count, const GlyphFeatureRecord& record, WorkContext* ctx);
// Re-scores a candidate list by the piece's shape.
void RescoreByShape(int32_t* codes, int32_t* distances, LineSizes sizes, const GlyphFeatureRecord& record, int width,
                    int height, WorkContext* ctx);

}  // namespace sylla32
