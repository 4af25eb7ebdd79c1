// Turning the line engines' result lists into the engine's escaped text and
// character records, and putting the text into layout order.
#pragma once

#include "engine/COCREngine.h"
#include "ocrcore/linerecords.h"

namespace ocr {

// Each resets the engine's result state and fills it from the list.
void LoadLineResults(COCREngine& engine, const _regioninfo* regions);
void LoadEnglishResults(COCREngine& engine, const _regioninfoeng* regions);
// Adds the English pass's characters to a loaded CJK result.
void MergeEnglishResults(const _regioninfoeng* regions, COCREngine& engine);
// Rebuild the text in layout order, tables as text grids.
void AssembleText(COCREngine& engine);
void AssembleEnglishText(COCREngine& engine);

}  // namespace ocr
