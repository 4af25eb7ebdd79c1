// Stand-ins for the later rules of the typing chain (number lines, names,
// addresses, company pairs, label splitting, extensions), kept until those
// rules are built: each returns 0 and changes nothing.
#include "card/fields/Scoring.h"

int32_t Field_DropTitledAddresses(FieldContext*) { return 0; }
int32_t Field_TypeNumberLines(FieldContext*) { return 0; }
int32_t Field_FindNames(FieldContext*, const KeywordTable*) { return 0; }
int32_t Field_MobileNearName(FieldContext*) { return 0; }
int32_t Field_TypeNameNeighbours(FieldContext*) { return 0; }
int32_t Field_GrowAddresses(FieldContext*) { return 0; }
int32_t Field_DropEdgeAddresses(FieldContext*) { return 0; }
int32_t Field_PairCompanyLines(FieldContext*) { return 0; }
int32_t Field_PostcodeBelowAddress(FieldContext*) { return 0; }
int32_t Field_DropExtraCompanies(FieldContext*) { return 0; }
int32_t Field_SplitLabelledLines(FieldContext*, const FieldModel*) { return 0; }
int32_t Field_LinkExtensions(FieldContext*) { return 0; }
int32_t Field_MobileByPrefix(FieldContext*) { return 0; }
