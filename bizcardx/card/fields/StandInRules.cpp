// Stand-ins for the name and label-splitting steps of the typing chain,
// kept until those rules are built: each returns 0 and changes nothing.
#include "card/fields/Scoring.h"

int32_t Field_FindNames(FieldContext*, const KeywordTable*) { return 0; }
int32_t Field_SplitLabelledLines(FieldContext*, const FieldModel*) { return 0; }
