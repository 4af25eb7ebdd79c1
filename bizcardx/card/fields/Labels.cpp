/*
 * Shortens typed lines to their values: Field_StripLabels removes a label from the front or back,
 * and Field_CleanByType trims stray characters according to the type. A line is a window,
 * firstChar and charCount, onto codes shared through the context, so cutting moves the window and
 * copies no text. The gap table counts in spaced positions, characters plus inserted spaces, and
 * has to be shifted separately when the front goes. Stripping relies on keyEnd, measured from the
 * original line start and not reset afterwards, so it must run once and before other trimming of
 * the front.
 */
#include <algorithm>

#include "fields/Fields.h"
#include "fields/LabelInternals.h"
#include "fields/TextCoding.h"

namespace {

const uint8_t* CharAt(const FieldContext& ctx, const FieldLine& l, int i) {
  return ctx.codes + 2 * (l.firstChar + i);
}
uint8_t ByteAt(const FieldContext& ctx, const FieldLine& l, int i) {
  return Field_Byte(CharAt(ctx, l, i));
}

// Removes gaps 1..count from the table (the rest and the length move down).
void RemoveLeadingGaps(FieldLine& l, int count) {
  count = std::clamp(count, 0, static_cast<int>(l.gapCount));
  for (int k = 1; k + count <= l.gapCount + 1; ++k) l.gapTable[k] = l.gapTable[k + count];
  l.gapCount = static_cast<int16_t>(l.gapCount - count);
}

// Runs one entry past the last gap, because the text length is stored there. Cutting beyond the
// end gives 0, not a negative position.
void ShiftGaps(FieldLine& l, int by) {
  for (int k = 1; k <= l.gapCount + 1; ++k)
    l.gapTable[k] = static_cast<int16_t>(std::max(l.gapTable[k] - by, 0));
}

// Cuts n characters off the front without touching the gap table; never
// past the line's end.
void CutFront(FieldLine& l, int n) {
  n = std::clamp(n, 0, static_cast<int>(l.charCount));
  l.firstChar = static_cast<int16_t>(l.firstChar + n);
  l.charCount = static_cast<int16_t>(l.charCount - n);
}

// First gap whose position is k or more (gapCount + 1 when none).
int FirstGapFrom(const FieldLine& l, int k) {
  int j = 1;
  while (j <= l.gapCount && l.gapTable[j] < k) ++j;
  return j;
}

// Drops the first k spaced positions (characters and inserted spaces);
// with punctuation, a ':', '.', ',', ';' or '/' right after them goes too.
void DropPositions(const FieldContext& ctx, FieldLine& l, int k, bool punctuation) {
  // For "post code: 310000" with k 9, one gap lies inside the label, so p is 8, the colon. Nine
  // characters and ten positions go; the gap at 10 moves to 0 and the length 17 to 7.
  const int j = FirstGapFrom(l, k);
  const int p = k - (j - 1);
  RemoveLeadingGaps(l, j - 1);
  int chars = p, shift = k;
  if (punctuation && p >= 0 && p < l.charCount) {
    const uint8_t c = ByteAt(ctx, l, p);
    if (c == ':' || c == '.' || c == ',' || c == ';' || c == '/') {
      chars = p + 1;
      shift = k + 1;
    }
  }
  CutFront(l, chars);
  ShiftGaps(l, shift);
}

// Leading characters before the first one that passes keep; all of them
// when none does.
template <typename Keep>
void DropLeadingUntil(const FieldContext& ctx, FieldLine& l, Keep keep) {
  int i = 0;
  while (i < l.charCount && !keep(CharAt(ctx, l, i))) ++i;
  if (i >= l.charCount) l.charCount = 0;
  else Field_DropLeadingChars(l, i);
}

// Double-byte characters never pass, full-width letters and digits included.
bool LetterOrDigit(const uint8_t* c) {
  return !Field_IsWide(c) && (Field_IsLetter(c[0]) || Field_IsDigit(c[0]));
}

bool Colon(const uint8_t* c) { return Field_Byte(c) == ':' || Field_Is(c, 0xA3, 0xBA); }

// A label known by its place and form, whatever it was read as: one to
// five letters or Chinese characters, no digit, before a colon at the line
// start, with the value after it. The characters to drop (the colon too),
// 0 when there is none; a web address's "http:" is no label.
int LabelByForm(const FieldContext& ctx, const FieldLine& l) {
  for (int q = 0; q < std::min<int>(l.charCount, 6); ++q) {
    const uint8_t* c = CharAt(ctx, l, q);
    if (Colon(c)) {
      // A colon at the very start has no label before it, and fewer than three characters after it
      // are too little for a value.
      if (q < 1 || l.charCount - q - 1 < 3) return 0;
      if (q + 1 < l.charCount && ByteAt(ctx, l, q + 1) == '/') return 0;
      return q + 1;
    }
    // A hyphen is allowed, so a misread "E-mai:" still counts, and 6 characters are dropped.
    if (Field_IsDigit(Field_Byte(c)) || (!Field_IsWide(c) && !Field_IsLetter(Field_Byte(c)) && c[0] != '-'))
      return 0;
  }
  return 0;
}

}  // namespace

void Field_DropLeadingChars(FieldLine& l, int n) {
  n = std::clamp(n, 0, static_cast<int>(l.charCount));
  if (n == 0) return;
  // Gap j has j - 1 gaps before it, hence the correction. Dropping 3 characters from "AB CD EF"
  // (gaps 2 and 5, length 8) removes one gap and shifts by 4, leaving "D EF" with its gap at 1 and
  // length 4.
  int j = 1;
  while (j <= l.gapCount && l.gapTable[j] < n + j - 1) ++j;
  RemoveLeadingGaps(l, j - 1);
  CutFront(l, n);
  ShiftGaps(l, n + j - 1);
}

int32_t Field_StripLabels(FieldContext* ctx) {
  if (ctx == nullptr) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    const int t = l.type;
    if (t < 0 || t >= kFieldTypes) continue;
    const int end = l.keyEnd[t];
    // For the types listed here a keyword at the front is left in the text.
    const bool labelFirst = t != 1 && t != 2 && t != 3 && t != 4 && t != 14 && t != 15 && t != 16;
    if (end > 0 && labelFirst) {
      DropPositions(*ctx, l, end, true);
      // Summing hits cannot give a negative value, so -1 stands apart as a mark.
      if (t == kFieldAddress) l.hitScoreSum[kFieldAddress] = -1;
    } else if (const int n = end == 0 && labelFirst ? LabelByForm(*ctx, l) : 0; n > 0) {
      Field_DropLeadingChars(l, n);
    } else if (end < 0 && t >= kFieldPhone && t <= kFieldMobile) {
      // A negative keyEnd counts from the back: with 15 characters and -5, the first 10 remain.
      l.charCount = static_cast<int16_t>(std::max(l.charCount + end, 0));
      if (l.charCount > 0) {
        const uint8_t c = ByteAt(*ctx, l, l.charCount - 1);
        // Removes the bracket that opened a label such as "(Fax)" once the label itself is gone.
        if (c == '(' || c == '{') --l.charCount;
      }
    } else if (end < 0 && t == kFieldWeb) {
      // Here a negative keyEnd tells how much of the tail to keep: 20 characters, one gap and -15
      // give v 6, so the first six positions are dropped.
      const int v = end + l.charCount + l.gapCount;
      if (v > 0) DropPositions(*ctx, l, v, false);
    }
  }
  return 0;
}

void Field_TrimDepartment(const FieldContext& ctx, FieldLine& l) {
  DropLeadingUntil(ctx, l, [](const uint8_t* c) {
    return Field_IsWide(c) || LetterOrDigit(c) || c[0] == '(';
  });
}

void Field_TrimCompany(const FieldContext& ctx, FieldLine& l) {
  int wide = 0;
  for (int i = 0; i < l.charCount; ++i) wide += Field_IsWide(CharAt(ctx, l, i)) ? 1 : 0;
  int s = 0, x = 0, z = 0;
  for (; s < l.charCount; ++s) {
    const uint8_t* c = CharAt(ctx, l, s);
    // Four or more double-byte characters make it a Chinese name, which starts at the first of
    // them; otherwise it starts at the first letter or digit.
    if (wide < 4 ? LetterOrDigit(c) : Field_IsWide(c)) break;
    if (wide < 4 ? Field_IsWide(c) : Field_IsLetter(Field_Byte(c))) ++x;
    if (ctx.classes[l.firstChar + s] == 'D') ++z;
  }
  if (s == 1) {
    if (ByteAt(ctx, l, 0) != '(') Field_DropLeadingChars(l, 1);
  } else if (s >= 2 && (x == 0 || z > 0)) {
    if (s >= l.charCount) l.charCount = 0;
    else Field_DropLeadingChars(l, s);
  }
}

void Field_TrimNumber(const FieldContext& ctx, FieldLine& l) {
  int digits = 0;
  for (int q = 0; q < std::min<int>(l.charCount, 15); ++q) {
    const uint8_t c = ByteAt(ctx, l, q);
    if (c == ':') {
      // Fewer than three digits before the colon are taken as part of a label, so "T1:" goes,
      // while a colon after three or more stays in place.
      if (q == 0 || digits < 3) CutFront(l, q + 1);
      break;
    }
    digits += Field_IsDigit(c) ? 1 : 0;
  }
  const int window = std::min<int>(l.charCount, 8);
  int run = 0;
  while (run < window && (Field_IsWide(CharAt(ctx, l, run)) || ByteAt(ctx, l, run) == '~')) ++run;
  // If all of the first eight characters are such symbols, nothing is dropped here.
  if (run > 0 && run < window) Field_DropLeadingChars(l, run);
  while (l.charCount > 0 && Field_IsWide(CharAt(ctx, l, l.charCount - 1))) --l.charCount;
  if (l.charCount > 0 && ByteAt(ctx, l, l.charCount - 1) == ':') --l.charCount;
}

void Field_TrimToColon(const FieldContext& ctx, FieldLine& l) {
  for (int q = 0; q < std::min<int>(l.charCount, 16); ++q)
    if (ByteAt(ctx, l, q) == ':') {
      // Leaves the colon at the front; the call below then removes it with whatever precedes the
      // first letter or digit. "E-mail:abc" becomes ":abc" and then "abc".
      Field_DropLeadingChars(l, q);
      break;
    }
  DropLeadingUntil(ctx, l, LetterOrDigit);
}

void Field_TrimAddress(const FieldContext& ctx, FieldLine& l) {
  // A symbol in front of a Chinese address (a pin read as '◆' or '*') is no
  // part of it; brackets and quotes may open one.
  if (!l.chineseLine || l.charCount < 6) return;
  int i = 0;
  while (i < 2 && i < l.charCount) {
    const uint8_t* c = CharAt(ctx, l, i);
    // In GBK the full-width digits and letters share their lead byte with punctuation, so they are
    // told apart by the second byte and kept.
    const bool fullWidthLetterOrDigit = c[0] == 0xA3 && ((c[1] >= 0xB0 && c[1] <= 0xB9) ||
                                                         (c[1] >= 0xC1 && c[1] <= 0xDA) ||
                                                         (c[1] >= 0xE1 && c[1] <= 0xFA));
    const bool opening = Field_Is(c, 0xA3, 0xA8) || Field_Is(c, 0xA1, 0xBE) || Field_Is(c, 0xA1, 0xB0);
    const bool symbol = Field_IsWide(c) ? c[0] >= 0xA1 && c[0] <= 0xA9 && !fullWidthLetterOrDigit && !opening
                                        : !LetterOrDigit(c) && c[0] != '(';
    if (!symbol) break;
    ++i;
  }
  // Nothing is dropped unless a double-byte character follows directly.
  if (i > 0 && i < l.charCount && Field_IsWide(CharAt(ctx, l, i))) Field_DropLeadingChars(l, i);
}

void Field_TrimWeb(const FieldContext& ctx, FieldLine& l) {
  // Leading digits go as well, and a line without any letter ends up empty.
  DropLeadingUntil(ctx, l, [](const uint8_t* c) { return Field_IsLetter(Field_Byte(c)); });
}

void Field_NumeralsToDigits(FieldContext& ctx, FieldLine& l) {
  static constexpr struct {
    uint8_t lead, trail;
    char digit;
  } kNumerals[] = {{0xC1, 0xE3, '0'}, {0xA1, 0xF0, '0'}, {0xD2, 0xBB, '1'}, {0xA1, 0xAA, '1'},
                   {0xB6, 0xFE, '2'}, {0xC8, 0xFD, '3'}, {0xCB, 0xC4, '4'}, {0xCE, 0xE5, '5'},
                   {0xC1, 0xF9, '6'}, {0xC6, 0xDF, '7'}, {0xB0, 0xCB, '8'}, {0xBE, 0xC5, '9'}};
  for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i) {
    uint8_t* c = ctx.codes + 2 * i;
    if (!Field_IsWide(c)) continue;
    for (const auto& n : kNumerals)
      if (Field_Is(c, n.lead, n.trail)) {
        const auto d = static_cast<uint8_t>(n.digit);
        // The digit fills both bytes, so each character still takes two, and the alternative
        // reading is replaced along with the first.
        c[0] = c[1] = ctx.altCodes[2 * i] = ctx.altCodes[2 * i + 1] = d;
        ctx.charBoxes[i].mark = 99;
        break;
      }
  }
}

int32_t Field_CleanByType(FieldContext* ctx) {
  if (ctx == nullptr) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    switch (l.type) {
      case kFieldDepartment: Field_TrimDepartment(*ctx, l); break;
      case kFieldCompany: Field_TrimCompany(*ctx, l); break;
      case kFieldPostcode:
        if (l.wideCount > 2) Field_NumeralsToDigits(*ctx, l);
        Field_TrimToColon(*ctx, l);
        break;
      case kFieldPhone: case kFieldHomePhone: case kFieldFax: case kFieldMobile:
        // Must come before the trim, which cuts double-byte characters from both ends and would
        // take Chinese numerals with them.
        if (l.wideCount > 2) Field_NumeralsToDigits(*ctx, l);
        Field_TrimNumber(*ctx, l);
        break;
      case kFieldEmail: Field_TrimToColon(*ctx, l); break;
      case kFieldWeb: Field_TrimWeb(*ctx, l); break;
      case kFieldAddress: Field_TrimAddress(*ctx, l); break;
      default: break;
    }
  }
  return 0;
}
