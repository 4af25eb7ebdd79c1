// The splitter's rule table.
#include "split/SplitterRules.h"

#include "CellRecognition.h"
#include "reseg/DoubtMarks.h"

namespace {

// The chain is filled by position and must follow LatinSplitRuleIndex: the splitter picks each
// rule's calling condition by that index, so two swapped entries would run on each other's
// readings.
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
// A mutable copy; kDefaults stays constant as the source for putting entries back.
LatinSplitterRules g_rules = kDefaults;

}  // namespace

// Returns the shared table itself, so an overwritten entry affects later splits.
LatinSplitterRules& Latin_SplitterRules() { return g_rules; }
const LatinSplitterRules& Latin_DefaultSplitterRules() { return kDefaults; }
