// Block segmentation of the engine's current page with the process's
// blockcut, in the engine's seal mode and segmentation option.
#pragma once

#include "engine/COCREngine.h"

namespace ocr {

// 1 when the engine's layout root was filled; 0 as SegmentBlocks says.
int SegmentBlocks(COCREngine& engine);

}  // namespace ocr
