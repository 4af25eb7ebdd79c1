// Stand-in for the keyword scoring chain, kept until that chain is built:
// no line is scored, so the chain's default rule types every line: other,
// or number when digit-rich.
#include "card/fields/Fields.h"

int32_t Field_ScoreLines(FieldContext* ctx) {
  if (ctx == nullptr) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    l.lineMark = -1;
    l.linkedLine = -1;
    for (int16_t& end : l.keyEnd) end = 0;
    const bool digitRich = l.digitCount >= 8 || 2 * l.digitCount >= l.charCount;
    l.type = digitRich ? kFieldNumber : kFieldOther;
  }
  return 0;
}
