// Stand-in for the name step of the typing chain, kept until that rule is
// built: it returns 0 and changes nothing.
#include "card/fields/Scoring.h"

int32_t Field_FindNames(FieldContext*, const KeywordTable*) { return 0; }
