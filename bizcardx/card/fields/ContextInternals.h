// Pieces of context building that tests reach directly.
#pragma once

#include <cstdint>

#include "fields/FieldContext.h"

struct CharClassCounts {
  int wide, letters, digits, others;  // wide: double-byte with a first byte other than 0xA1
  int doubtfulWide, doubtfulLetters, doubtfulDigits, doubtfulOthers;
};

CharClassCounts Card_CountCharClasses(const CharBuffer& result, int first, int n);
bool Card_IsTextLine(int n, const CharClassCounts& counts);
int32_t Card_BuildFieldLines(const CharBuffer& result, FieldContext* ctx, int walked);
void Card_MarkVerticalLines(const CharBuffer& result, FieldContext* ctx);
void Card_MarkChineseLines(FieldContext* ctx);
void Card_LineBoxes(FieldContext* ctx);
void Card_TypicalHeight(FieldContext* ctx);
void Card_BuildSpacedText(const CharBuffer& result, FieldContext* ctx);
void Card_CountDigits(FieldContext* ctx);

// The length of the line starting at record first, or 0 when the walk must
// end there (length 0, or the line runs past the character count).
inline int Card_LineLengthAt(const CharBuffer& result, int first) {
  if (first >= result.count) return 0;
  const int n = result.chars[first].rowLength;
  return n > 0 && first + n <= result.count ? n : 0;
}
