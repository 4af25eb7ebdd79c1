// Building the document page of a recognised page for DocWriter, and
// freeing page chains.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/COCREngine.h"
#include "records/docpage.h"
#include "text/EscapedText.h"

namespace ocr {

// The PDF type codes of the three code-page columns.
bool IsPdfType(int typeCode);

// The page of the engine's current page image for `typeCode`, or null.
DocPage* BuildDocPage(COCREngine& engine, int typeCode);
// Frees a page, its items and the pages after it.
void DocPageFree(DocPage* page);

// The first and last line of root block `index` (the lines of earlier
// blocks come first); none for a negative line count, which is reported.
std::optional<std::pair<int, int>> BlockLineRange(const COCREngine& engine, int index);
// The block number of the characters inside `box` (inclusive), or -1.
int BlockOverlapping(const COCREngine& engine, const RECT& box);
// The text block of a block's lines; null when no memory could be had.
DocTextBlock* NewTextBlock(const COCREngine& engine, int block, std::pair<int, int> lines,
                           const RECT& box);
// Decodes lines [first, last] of the engine's text into `block`.
bool BlockTextOf(const COCREngine& engine, std::pair<int, int> lines, DocTextBlock* block);

struct BlockStats {
  int fontSize = 32;
  int fontCode = 21;
  int spacing = 0x80003;
};
BlockStats BlockStatistics(const COCREngine& engine, int block);
// The text colour of a box on a 24-bit page (0x00BBGGRR, 0 black).
int32_t BlockTextColor(const OcrPageImage& page, const RECT& box);

}  // namespace ocr
