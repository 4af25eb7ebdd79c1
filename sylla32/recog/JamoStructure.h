// Re-scoring of Hangul syllable candidates by the strokes their jamo should
// show: each check reads the piece's 32 x 32 profiles (and glyphs) and says
// whether the glyph agrees with one jamo of the candidate's class.
#pragma once

#include <cstdint>

#include "glyph/GlyphShapeFeatures.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Examines the first five candidates (stopping at the -1 end mark); a
// syllable whose checks fail gets its distance raised. ctx->profiles must
// hold the piece's profiles.
void RescoreByJamoStructure(int32_t* classes, int32_t* distances, GlyphFeatureRecord record, WorkContext* ctx);

// Each check returns 1 when the glyph agrees with the jamo of cls, else 0.
int CheckVowelEo(int cls, const WorkContext* ctx);
int CheckVowelYeo(int cls, const WorkContext* ctx);
int CheckVowelYae(int cls, const WorkContext* ctx);
int CheckVowelAe(int cls, const WorkContext* ctx);
int CheckConsonantDigeut(int cls, const WorkContext* ctx);
int CheckConsonantTieut(int cls, const WorkContext* ctx);
int CheckFinalTieut(int cls, const WorkContext* ctx);
int CheckVowelI(int cls, const WorkContext* ctx);
int CheckVowelE(int cls, const WorkContext* ctx);
int CheckVowelYe(int cls, const WorkContext* ctx);
int CheckVowelO(int cls, WorkContext* ctx);
int CheckVowelYo(int cls, const WorkContext* ctx);
int CheckVowelU(int cls, const WorkContext* ctx);
int CheckVowelYu(int cls, const WorkContext* ctx);

// Labels up to five 8-connected components of image (every nonzero pixel is
// first made 255); returns how many were found.
int LabelSmallComponents(uint8_t* image, ComponentRecord* components, int width, int height);

}  // namespace sylla32
