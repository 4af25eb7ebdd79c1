#include "latin/post/NeighbourRepairs.h"

// Stand-ins until the repairs are built: they change nothing.
void Latin_RepairDigitWord(LatinWordCand*) {}
void Latin_RepairByNeighbourClasses(LatinWordCand*) {}
void Latin_RepairDigitRuns(LatinWordCand*) {}
int Latin_PromoteDigitAlternative(LatinChar*) { return 0; }
