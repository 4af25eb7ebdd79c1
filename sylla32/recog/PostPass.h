// The pass over the finished result of TQ_SYLLA32_RecogIdx: word
// segmentation, re-segmentation of doubtful runs, dictionary verification
// of words and the final clean-ups.
#pragma once

#include <cstdint>

#include "records/linerecords.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Returns the last dictionary verification's result, 0 when none ran (or
// the candidate grid could not be allocated), -1 for a null result.
int PostProcessResult(_regioninfo* result, const uint8_t* image, int pageWidth, int pageHeight, WorkContext* ctx);
// Lead byte (low 8 bits) 0xB0..0xC9 and trail 0xB0..0xFE.
int IsHangulCodeHigh(uint16_t code);
// Full-width ASCII to ASCII (a comma spaces the next character), ′ and ` to '.
void NormalizeFullWidthChar(ResultChar* ch);
// The width hint of a line's re-segmentation (see ResegmentRun).
int LineWidthHint(const ResultLine* line);

}  // namespace sylla32
