// The pass over the finished result of TQ_SYLLA32_RecogIdx.
#pragma once

#include <cstdint>

#include "ocrcore/linerecords.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Returns 0 (no dictionary verification ran), -1 for a null result.
int PostProcessResult(_regioninfo* result, const uint8_t* image, int pageWidth, int pageHeight, WorkContext* ctx);

}  // namespace sylla32
