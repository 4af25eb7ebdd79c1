// Word repairs that decide digit and letter look-alikes (l/1/I, o/O/0, Z/2,
// i/1, S/5, B/8, a/e/s/8) by the classes of their neighbours in the word,
// and slanted l-shapes as '/', '7' or 'l'.
#pragma once

#include "Records.h"

struct LatinRunContext;

// A word made only of digits and digit look-alikes of one height becomes a
// number.
void Latin_RepairDigitWord(LatinWordCand* word);

// Look-alikes by the capital, small and digit marks of their neighbours; may
// merge "()" into '0' and split 'U' or 'H' into two characters.
void Latin_RepairByNeighbourClasses(LatinRunContext& run, LatinWordCand* word);

// e, a, s, S and D next to a digit of their rows take a digit.
void Latin_RepairDigitRuns(LatinWordCand* word);

// The first digit among the alternatives (the first code included) becomes
// the first code. 1 when there was one, else 0.
int Latin_PromoteDigitAlternative(LatinChar* ch);
