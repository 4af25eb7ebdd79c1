/*
 * Guards a FieldContext before use, looks codes up in a line's text, and retypes lines so that the
 * per-script type counts follow each change.
 */
#include "fields/LineChecks.h"

#include <algorithm>

bool Field_ContextUsable(const FieldContext* ctx) {
  return ctx != nullptr && ctx->lineCount >= 1 && !ctx->lines.empty() &&
         ctx->lines.size() >= static_cast<size_t>(ctx->lineCount);
}

void Field_CountType(FieldContext* ctx, const FieldLine& l, int type, int by) {
  if (type < 0 || type >= kFieldTypes) return;
  int16_t* counts = l.chineseLine ? ctx->typeCountChinese : ctx->typeCountLatin;
  counts[type] = static_cast<int16_t>(counts[type] + by);
}

void Field_SetType(FieldContext* ctx, FieldLine& l, int type) {
  // The old type is counted down before l.type changes; a negative new type only takes the line
  // out of its count.
  if (l.type >= 0) Field_CountType(ctx, l, l.type, -1);
  l.type = static_cast<int16_t>(type);
  if (type >= 0) Field_CountType(ctx, l, type, 1);
}

bool Field_TextHolds(const FieldLine& l, uint16_t code) {
  const int n = std::min(Field_SpacedLength(l), kSpacedTextCodes);
  return std::find(l.spacedText, l.spacedText + n, code) != l.spacedText + n;
}
