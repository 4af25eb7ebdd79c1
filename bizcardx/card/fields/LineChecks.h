// Checks and upkeep of one field line that every typing step shares: its
// spaced length, code kinds, normalised keyword score, the codes it holds and
// its type with the per-type counts.
#pragma once

#include <cstdint>

#include "fields/FieldContext.h"

inline int Field_SpacedLength(const FieldLine& l) { return l.charCount + l.gapCount; }
inline bool Field_CodeIsLetter(uint16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool Field_CodeIsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
// ((keyScore / keyLength) × 128) / keyLength of type t, 0 without a score.
inline int Field_NormalisedKeyScore(const FieldLine& l, int t) {
  if (t < 0 || l.keyScore[t] <= 0 || l.keyLength[t] <= 0) return 0;
  return (l.keyScore[t] / l.keyLength[t]) * 128 / l.keyLength[t];
}
// A line whose form is a number whatever its label was read as: at least 7
// digits, mostly digits and separators, at most two letters and two wide
// characters.
inline bool Field_NumberForm(const FieldLine& l) {
  if (l.digitCount < 7 || l.letterCount > 2 || l.wideCount > 2) return false;
  return 10 * (l.charCount - l.letterCount - l.wideCount) >= 7 * l.charCount;
}
bool Field_TextHolds(const FieldLine& l, uint16_t code);
void Field_CountType(FieldContext* ctx, const FieldLine& l, int type, int by);
// Retypes a line (a negative type unassigns it), keeping the per-type counts.
void Field_SetType(FieldContext* ctx, FieldLine& l, int type);
bool Field_ContextUsable(const FieldContext* ctx);
