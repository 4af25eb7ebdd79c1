// Stand-ins of the letter competition rules and the closing passes; each
// says it is one and leaves every score, flag and list as it found it.
#include "latin/split/SplitterRules.h"

#include "latin/CellRecognition.h"

#define LATIN_STAND_IN_RULE(name) \
  int name(LatinSplitContext*) { return 0; }

LATIN_STAND_IN_RULE(Latin_RulePairCode)
LATIN_STAND_IN_RULE(Latin_RuleN)
LATIN_STAND_IN_RULE(Latin_RuleM)
LATIN_STAND_IN_RULE(Latin_RuleU)
LATIN_STAND_IN_RULE(Latin_RuleW)
LATIN_STAND_IN_RULE(Latin_RuleCapN)
LATIN_STAND_IN_RULE(Latin_RuleCapD)
LATIN_STAND_IN_RULE(Latin_RuleCapT)
LATIN_STAND_IN_RULE(Latin_RuleG)
LATIN_STAND_IN_RULE(Latin_RuleCapG)
LATIN_STAND_IN_RULE(Latin_RuleI)
LATIN_STAND_IN_RULE(Latin_RuleDotClass)
LATIN_STAND_IN_RULE(Latin_RuleB3)
LATIN_STAND_IN_RULE(Latin_RuleO)
LATIN_STAND_IN_RULE(Latin_RuleP)
LATIN_STAND_IN_RULE(Latin_RuleH)
LATIN_STAND_IN_RULE(Latin_RuleCapH)
LATIN_STAND_IN_RULE(Latin_RuleTail)
LATIN_STAND_IN_RULE(Latin_RuleY)
LATIN_STAND_IN_RULE(Latin_RuleV)
LATIN_STAND_IN_RULE(Latin_RuleCode20)
LATIN_STAND_IN_RULE(Latin_RuleT)
LATIN_STAND_IN_RULE(Latin_RuleX)
LATIN_STAND_IN_RULE(Latin_RuleA)
LATIN_STAND_IN_RULE(Latin_RuleCapJ)
LATIN_STAND_IN_RULE(Latin_RuleCapM)
LATIN_STAND_IN_RULE(Latin_RuleCapF)
LATIN_STAND_IN_RULE(Latin_RuleB)
LATIN_STAND_IN_RULE(Latin_Rule7)
LATIN_STAND_IN_RULE(Latin_RuleD)
LATIN_STAND_IN_RULE(Latin_RuleCapU)
LATIN_STAND_IN_RULE(Latin_RuleCapL)
LATIN_STAND_IN_RULE(Latin_RuleL)
LATIN_STAND_IN_RULE(Latin_RuleUmlaut)

#undef LATIN_STAND_IN_RULE

int Latin_IsCompleteLetter(LatinCell*, int, LatinCell*) { return 0; }
int Latin_IsPairM(LatinCell*, LatinCell*, int, int) { return 0; }
void Latin_MarkDoubt(LatinCell*, LatinCell*, int, int) {}
void Latin_FindStrayMarks(int*, LatinCell*, PtrArray*, int*, int*, uint8_t*) {}
void Latin_MergeForcedRuns(LatinCell*, PtrArray*, int*, int*, uint8_t*) {}
void Latin_InsertStrayMarks(int*, PtrArray*, uint8_t*) {}

namespace {

constexpr LatinSplitterRules kDefaults{
    {Latin_RulePairCode, Latin_RuleN,    Latin_RuleM,     Latin_RuleU,    Latin_RuleW,    Latin_RuleCapN,
     Latin_RuleCapD,     Latin_RuleCapT, Latin_RuleG,     Latin_RuleCapG, Latin_RuleI,    Latin_RuleDotClass,
     Latin_RuleB3,       Latin_RuleO,    Latin_RuleP,     Latin_RuleH,    Latin_RuleCapH, Latin_RuleTail,
     Latin_RuleY,        Latin_RuleV,    Latin_RuleCode20, Latin_RuleT,   Latin_RuleX,    Latin_RuleA,
     Latin_RuleCapJ,     Latin_RuleCapM, Latin_RuleCapF,  Latin_RuleB,    Latin_Rule7,    Latin_RuleD,
     Latin_RuleCapU,     Latin_RuleCapL, Latin_RuleL,     Latin_RuleUmlaut},
    Latin_IsCompleteLetter,
    Latin_IsPairM,
    Latin_MarkDoubt,
    Latin_FindStrayMarks,
    Latin_MergeForcedRuns,
    Latin_InsertStrayMarks,
    LatinCell_Recognise,
    nullptr};
LatinSplitterRules g_rules = kDefaults;

}  // namespace

LatinSplitterRules& Latin_SplitterRules() { return g_rules; }
const LatinSplitterRules& Latin_DefaultSplitterRules() { return kDefaults; }
