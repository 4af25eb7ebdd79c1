// Stand-in for the keyword scoring chain, kept until that chain is built:
// every line starts unscored and the chain's default rule types it: other,
// or number when digit-rich.
#include "card/fields/Fields.h"

int32_t Field_ScoreLines(FieldContext* ctx) {
  if (ctx == nullptr) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    l.type = -1;
    l.lineMark = -1;
    l.linkedLine = -1;
    for (int16_t& end : l.keyEnd) end = 0;
    if (l.type < 0 && l.type != -116) l.type = kFieldOther;
    if (l.type == kFieldOther && (l.digitCount >= 8 || 2 * l.digitCount >= l.charCount))
      l.type = kFieldNumber;
  }
  return 0;
}
