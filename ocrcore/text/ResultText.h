// Turning the line engines' result lists into the engine's escaped text and
// character records, and putting the text into layout order.
#pragma once

#include <cstdint>

#include "engine/COCREngine.h"
#include "records/linerecords.h"
#include "text/EscapedText.h"

namespace ocr {

// The certainty classes: 'E' above `unsure`, 'D' above `doubtful`, else 'A'.
struct CertaintyLimits {
  int unsure;
  int doubtful;
};
inline constexpr CertaintyLimits kCjkCertainty{150, 80};
inline constexpr CertaintyLimits kEnglishCertainty{126, 100};

// Each resets the engine's result state and fills it from the list. False
// when no memory could be had (the page then has no text).
bool LoadLineResults(COCREngine& engine, const _regioninfo* regions);
bool LoadEnglishResults(COCREngine& engine, const _regioninfoeng* regions);

// Escaped text and records (the spare record included) of a list; record
// indexes and block numbers count from 0.
void FillFromRegions(const _regioninfo* regions, Bytes& text, Bytes& records);
void FillFromEnglishRegions(const _regioninfoeng* regions, CertaintyLimits limits, Bytes& text,
                            Bytes& records);

// Adds the English pass's characters to a loaded CJK result and rebuilds
// the text in layout order, the English blocks taking the English lines.
bool MergeEnglishResults(const _regioninfoeng* regions, COCREngine& engine);
// Appends English records (without their spare one) after the existing
// ones, moving their block numbers past the last existing block and the
// record indexes of `englishText` past the last existing record.
void AppendEnglishRecords(Bytes& records, size_t characters, Bytes& englishRecords,
                          Bytes& englishText);

// Rebuild the text in layout order, tables as text grids.
bool AssembleText(COCREngine& engine);
bool AssembleEnglishText(COCREngine& engine);

}  // namespace ocr
