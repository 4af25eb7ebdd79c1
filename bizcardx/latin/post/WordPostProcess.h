// The word post-processing driver: per word the line zones and letter case,
// the zone resolution and the word repairs; per line the line repairs, the
// code statistics of its region and the attribute vote; then the removal of
// characters two overlapping lines both hold and the lines' spacing.
#pragma once

#include "Records.h"
#include "post/CharSlot.h"
#include "post/SlotTable.h"

struct LatinRunContext;

// One text block per region.
LatinTextBlocks Latin_PostProcessWords(LatinRunContext& run, LatinLineResult* regions);
// Zones, resolution and repairs of one word; slots has room for its characters.
void Latin_RepairWord(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots);
// The final word pass's repairs of a line: with rerun the words marked for
// re-repair and the line repairs; always the line's rows widened to its words.
void Latin_RepairLine(LatinRunContext& run, LatinWordSlot* line, LatinSlotTable* slots, int rerun);
// Adds the line's characters to the block's four code tables.
void Latin_CountLineCodes(const LatinWordSlot* line, LatinTextBlock* block);
// Attribute majorities of the line's words; ligature alternatives merged.
void Latin_VoteWordAttributes(LatinWordSlot* line, int* words, int* attrWords);
// Removes characters that two overlapping lines both hold; empty words and
// lines go, boxes are rebuilt.
void Latin_DropOverlapDuplicates(LatinLineResult* regions);
// Keeps only the recognition attributes in word and character flags.
void Latin_ClearWorkFlags(LatinLineResult* regions);
