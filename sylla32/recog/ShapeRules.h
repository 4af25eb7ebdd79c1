// Re-scoring of one piece's candidate list by the piece's size against the
// line's reference sizes and by the ink profiles of its 64 x 64 glyph:
// penalties, relabels to a neighbouring class and promotions to the head.
// The caller sorts the list by distance afterwards.
#pragma once

#include <cstdint>

#include "glyph/GlyphShapeFeatures.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// codes ended by -1 (room for at least eleven entries), distances parallel.
void RescoreByShape(int32_t* codes, int32_t* distances, LineSizes sizes, const GlyphFeatureRecord& record, int w,
                    int h, WorkContext* ctx);
// Lower case for C, O, S, V, W, X, Z when h < two-thirds across + 3, else
// upper case; any other code unchanged.
int ChooseLetterCase(int code, LineSizes sizes, int w, int h);

}  // namespace sylla32
