#include "latin/post/LineRepairs.h"

// Stand-ins until the line repairs are built: they change nothing.
void Latin_LineInitialI(LatinWordSlot*) {}
void Latin_RepairWordsByLineContext(LatinWordSlot*) {}
void Latin_CapitalIAfterSentenceEnd(LatinWordSlot*) {}
void Latin_ValidateWordPunctuation(LatinWordSlot*, LatinCharSlot**, int*) {}
void Latin_JoinQuotePairs(LatinWordSlot*) {}
void Latin_MarkDoubtfulCharacters(LatinWordSlot*) {}
