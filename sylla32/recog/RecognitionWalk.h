// The recognition walk over a segmented page: regions, lines, pieces.
#pragma once

#include <cstdint>

#include "records/linerecords.h"

namespace sylla32 {

// The body of TQ_SYLLA32_RecogIdx (withDictionary true) and of its
// _NODYNAMIC form. Null on failure; the caller frees the result with
// TQ_SYLLA32_FreeInfo.
_regioninfo* RecognizePage(const uint8_t* image, int width, int height, const _seg_regioninfo* regions,
                           const char* dictFolder, void* classifier, LineProgressProc progress,
                           LineCancelProc cancel, bool withDictionary);

}  // namespace sylla32
