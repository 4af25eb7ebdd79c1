// The engine's block segmentation (see EngineSegment.h).
#include "engine/EngineSegment.h"

#include "engine/ProcessState.h"
#include "layout/SegmentBlocks.h"

namespace ocr {

int SegmentBlocks(COCREngine& engine) {
  if (!engine.page || !engine.layoutRoot) return 0;
  SegmentOptions options;
  options.sealMode = engine.sealMode != 0;
  // blockcut's layout flag is set for the recognition modes 1 and 2, which
  // clear the segmentation option.
  options.layoutFlag = engine.segmentationOption == 0 ? 1 : 0;
  options.dataFolder = engine.dataFolder;
  return SegmentBlocks(*engine.layoutRoot, *engine.page, State().blockcut, options);
}

}  // namespace ocr
