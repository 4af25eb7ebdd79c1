// Repairs that look at a text line as a whole after its words are repaired:
// initial capitals, short words read by their neighbour words, a capital I
// after a sentence end, small punctuation marks, double quotes drawn as two
// apostrophes and doubtful characters. While the re-segmentation flag is set
// most of them touch only words marked for re-repair (0x400).
#pragma once

#include "Records.h"
#include "post/CharSlot.h"
#include "post/SlotTable.h"

struct LatinRunContext;

// In a line without an at sign whose words all start with 'l', a capital
// or a digit, the leading 'l's are capital I.
void Latin_LineInitialI(LatinRunContext& run, LatinWordSlot* line);

// Case and digit reading of short words from the words around them.
void Latin_RepairWordsByLineContext(LatinRunContext& run, LatinWordSlot* line);

void Latin_CapitalIAfterSentenceEnd(LatinRunContext& run, LatinWordSlot* line);

// Keeps, moves, turns into '-' or removes the small marks of each word and
// reads small commas as periods line-wide. slots: the caller's slot table,
// borrowed to hold a word's characters and grown when it must.
void Latin_ValidateWordPunctuation(LatinRunContext& run, LatinWordSlot* line, LatinSlotTable* slots);

void Latin_JoinQuotePairs(LatinRunContext& run, LatinWordSlot* line);

// A stop or comma between two letters of a word, on the lower half of the
// letter before it and joined to its ink (the end of a stroke cut off, as a
// 't' of "St.even"), is part of that letter again.
void Latin_JoinGluedStops(LatinRunContext& run, LatinWordSlot* line);

// Eases the scores of tall narrow strokes and marks, and flags characters
// with poor scores as doubtful (0x100 | 0x200).
void Latin_MarkDoubtfulCharacters(LatinRunContext& run, LatinWordSlot* line);
