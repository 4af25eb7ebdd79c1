// Building the document page of a recognised page for DocWriter, and
// freeing page chains.
#pragma once

#include "engine/COCREngine.h"
#include "ocrcore/docpage.h"

namespace ocr {

// The page of the engine's current page image for `typeCode`, or null.
DocPage* BuildDocPage(COCREngine& engine, int typeCode);
// Frees a page, its items and the pages after it.
void DocPageFree(DocPage* page);

}  // namespace ocr
