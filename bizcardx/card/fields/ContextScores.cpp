// Context scores from the neighbours' types, candidates reordered by them,
// and the context decision for lines still without a type.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bizcardx/Card50.h"
#include "fields/Scoring.h"

namespace {

// Picks the context table set. Cards not marked Chinese share set 3 whatever their direction;
// Chinese ones use 0, 1 or 2 for horizontal, vertical or mixed lines.
int CardKind(const FieldContext& ctx) {
  if (ctx.chineseCard != 1) return 3;
  return ctx.verticalMode == 0 ? 0 : ctx.verticalMode == 1 ? 1 : 2;
}

}  // namespace

// Multiplies the running product of each field type by the table entry for the neighbours found on
// one side. A side with no neighbours uses the extra last column, whereas a neighbour still
// without a type leaves the products unchanged.
int32_t Field_MultiplyContextColumn(ContextProduct* products, const ContextTable& table,
                                    const FieldContext* ctx, int line, char direction) {
  const char* letters = "LRTB";
  // A direction of 0 is excluded first because strchr would match the terminating 0 and give side
  // 4. The letter order must match the sides of the neighbours array.
  const char* at = direction != 0 ? std::strchr(letters, direction) : nullptr;
  if (at == nullptr || products == nullptr || !Field_ContextUsable(ctx) || line < 0 || line >= ctx->lineCount)
    return kCardBadArgument;
  const int d = static_cast<int>(at - letters);
  const FieldLine& l = ctx->lines[static_cast<size_t>(line)];
  const int count = std::clamp<int>(l.neighbourCount[d], 0, 4);
  if (count == 0) {
    for (int k = 0; k < kFieldTypes; ++k) products[k] *= static_cast<ContextProduct>(std::max<int16_t>(table[k][kFieldTypes], 0));
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const int b = l.neighbours[d][i];
    if (b < 0 || b >= static_cast<int>(ctx->lines.size())) continue;
    const int type = ctx->lines[static_cast<size_t>(b)].type;
    if (type < 0 || type >= kFieldTypes) continue;
    // Negative entries act as 0, and one 0 rules the type out for this line whatever the other
    // sides say.
    for (int k = 0; k < kFieldTypes; ++k) products[k] *= static_cast<ContextProduct>(std::max<int16_t>(table[k][type], 0));
  }
  return 0;
}

// Scores each type for a line by its share of the combined products, close to a percentage. Line
// types are read but not changed here, so the result does not depend on the order of the lines.
void Field_ComputeContextScores(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return;
  const auto& tables = kContextTables[CardKind(*ctx)];
  for (int k = 0; k < ctx->lineCount; ++k) {
    // Kept exactly: up to 16 factors of at most 100 fit in 128 bits.
    ContextProduct products[kFieldTypes];
    std::fill(std::begin(products), std::end(products), 1);
    int d = 0;
    for (char direction : {'L', 'R', 'T', 'B'})
      Field_MultiplyContextColumn(products, tables[d++], ctx, k, direction);
    ContextProduct sum = 0;
    for (const ContextProduct p : products) sum += p / 100;
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    for (int t = 0; t < kFieldTypes; ++t)
      l.contextScore[t] = static_cast<int16_t>(std::min<ContextProduct>((products[t] + 1) / (sum + 17), INT16_MAX));
  }
}

// Expects the scores from Field_ComputeContextScores. They stay fixed during this loop, so a type
// changed on one line does not alter the ranking on the next.
void Field_ReorderCandidatesByContext(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    if (l.candidateCount >= 2) {
      Field_SortByKeyDescending(l.candidates, l.candidateCount, l.contextScore);
      if (l.candidates[0] != l.type) {
        // The card's type counts must follow the line's type, so the old type is taken off before
        // the new one is added. A negative type was never counted.
        if (l.type >= 0) Field_CountType(ctx, l, l.type, -1);
        l.type = l.candidates[0];
        if (l.type >= 0) Field_CountType(ctx, l, l.type, 1);
      }
    }
    if (l.type < 0) Field_DecideByContext(ctx, k);
  }
}

namespace {

// The context decision's test of one type; may set the line's type.
void TryContextType(FieldContext& ctx, FieldLine& l, int t, int C) {
  const int digits = l.digitCount, letters = l.letterCount, length = l.charCount;
  const int T = std::max<int>(ctx.typicalHeight, 1);
  const auto H = [&](int type) { return l.hitScoreSum[type]; };
  int type = -1;
  switch (t) {
    case kFieldName:
      // A name must stand taller than 0.8 of the typical height: with T = 20, above 16. The value
      // -100 bars a line from this case alone.
      if (digits >= 2 || 10 * l.textHeight <= 8 * T || l.type == -100) break;
      if (l.chineseLine ? l.wideCount >= 2 && l.wideCount <= 3 && l.doubtfulCount < 2 && length < 4 &&
                              H(kFieldCompany) < 64
                        : !l.vertical && letters > 3 && length < 23 && H(kFieldCompany) < 128 &&
                              H(kFieldAddress) < 128 && H(kFieldEmail) < 128 && H(kFieldWeb) < 128) {
        type = kFieldName;
        l.linkedLine = -1;
      }
      break;
    case kFieldTitle:
      if (digits < 3 && H(kFieldTitle) > 86 && length < 40) type = t;
      break;
    case kFieldDegree:
      if (digits < 3 && H(kFieldDegree) > 84) type = t;
      break;
    case kFieldDepartment:
      if (C > 30 && digits < 3 && H(kFieldDepartment) > 63) type = t;
      break;
    case kFieldCompany:
      // A strong context lowers the bar: a hit sum of 70 is enough when C is above 50, otherwise
      // it must exceed 85.
      if ((H(kFieldCompany) > 85 || (C > 50 && H(kFieldCompany) > 63)) && digits < 4 &&
          (length > 10 || (l.chineseLine && l.wideCount > 4)))
        type = t;
      break;
    case kFieldAddress: {
      const bool yes = l.chineseLine ? (H(kFieldAddress) > 63 || C > 20) && length > 4
                                     : H(kFieldAddress) > 63 && digits < 10;
      if (!yes) break;
      // Looks at the first neighbour below, or above if there is none. If that is an address
      // starting more than four typical heights to the side, this line is not taken as part of it.
      int other = l.neighbours[3][0];
      if (other < 0) other = l.neighbours[2][0];
      if (other >= 0 && other < ctx.lineCount) {
        const FieldLine& o = ctx.lines[static_cast<size_t>(other)];
        if (o.type == kFieldAddress && std::abs(o.box.left - l.box.left) > 4 * T) break;
      }
      type = t;
      break;
    }
    case kFieldPostcode:
      // A Latin line with enough address hits becomes an address here, even though the postcode
      // was the type being tried.
      if (!l.chineseLine && H(kFieldAddress) > 63) type = kFieldAddress;
      else if (length < 12 && digits >= 3 && digits <= 7) type = t;
      break;
    case kFieldPhone: case kFieldFax: {
      if (digits <= 4 || C <= l.contextScore[kFieldAddress]) break;
      // A Latin line with more letters than digits past its label is text
      // ("New York, NY 10118" under a phone line).
      if (!l.chineseLine && letters - l.keyLength[t] > digits) break;
      // Counts what is neither label nor digit: 20 characters with a label of 4 and 11 digits
      // leave 5, well within the limit.
      const int rest = length - l.keyLength[t] - digits;
      if (l.chineseLine ? rest - Field_SingleBytesBesideLabel(l, l.keyEnd[t]) < 8 : rest < 16) type = t;
      break;
    }
    case kFieldMobile:
      if (digits > 10 || (digits > 6 && length - l.keyLength[t] - digits < 12)) type = t;
      break;
    case kFieldEmail: {
      const int L = std::min(Field_SpacedLength(l), kSpacedTextCodes);
      int a = -1;
      for (int p = 0; p < L; ++p)
        if (l.spacedText[p] == '@') a = p;
      if (a >= 0 && l.wideCount < 5 && letters > 3 && length > 8 && L - 1 - a > 4) type = t;
      break;
    }
    case kFieldWeb:
      if (C > 19 && Field_TextHolds(l, '.') && letters > 6 && digits < 3) type = t;
      break;
    default:
      break;
  }
  if (type >= 0) l.type = static_cast<int16_t>(type);
}

}  // namespace

// Gives an untyped line the first type, from the best context score down, whose own test accepts
// it. If none does, the line stays untyped.
void Field_DecideByContext(FieldContext* ctx, int line) {
  if (!Field_ContextUsable(ctx) || line < 0 || line >= ctx->lineCount) return;
  FieldLine& l = ctx->lines[static_cast<size_t>(line)];
  if (l.type >= 0) return;
  int16_t order[kFieldTypes];
  for (int t = 0; t < kFieldTypes; ++t) order[t] = static_cast<int16_t>(t);
  Field_SortByKeyDescending(order, kFieldTypes, l.contextScore);
  const int B = l.contextScore[order[0]];
  for (const int16_t t : order) {
    const int C = l.contextScore[t];
    // The descending order makes stopping here correct, as later scores cannot be higher. With a
    // best score of 60, a type at 35 is still tried and one at 30 ends the search.
    if (l.type >= 0 || C < 11 || 2 * C <= B) break;
    TryContextType(*ctx, l, t, C);
  }
  if (l.type >= 0) Field_CountType(ctx, l, l.type, 1);
}
