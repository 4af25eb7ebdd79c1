// The chain that types every line: keyword passes and decisions, context,
// the later rules, then the default rule.
#include <algorithm>

#include "fields/Fields.h"
#include "fields/Scoring.h"

int32_t Field_InitScores(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  // Takes in the spare lines past lineCount, so that one put to use later starts from the same
  // values; the vector's size bounds it.
  const size_t n = std::min(ctx->lines.size(), static_cast<size_t>(ctx->lineCount + kSpareLines));
  for (size_t k = 0; k < n; ++k) {
    FieldLine& l = ctx->lines[k];
    for (int t = 0; t < kFieldTypes; ++t) {
      l.keyScore[t] = l.hitScoreSum[t] = l.contextScore[t] = l.keyLength[t] = 0;
      l.keyEnd[t] = l.hitCount[t] = 0;
      l.candidates[t] = -1;
    }
    l.candidateCount = 0;
    // A type of -1 means undecided; Field_ApplyDefaultTypes gives such lines a type at the end of
    // the chain.
    l.type = l.lineMark = l.linkedLine = -1;
    l.splitState = 0xFF;
    for (auto& list : l.neighbours) std::fill(std::begin(list), std::end(list), -1);
    std::fill(std::begin(l.neighbourCount), std::end(l.neighbourCount), 0);
  }
  std::fill(std::begin(ctx->typeCountChinese), std::end(ctx->typeCountChinese), 0);
  std::fill(std::begin(ctx->typeCountLatin), std::end(ctx->typeCountLatin), 0);
  return 0;
}

namespace {

// Half the characters are enough: "Tel 1234" has 4 digits in 8. An empty line passes as well,
// since 0 >= 0.
bool DigitRich(const FieldLine& l) { return l.digitCount >= 8 || 2 * l.digitCount >= l.charCount; }

// Seven to fifteen digits and nothing but a number's separators: the form
// of a telephone number.
bool PhoneForm(const FieldContext& ctx, const FieldLine& l) {
  if (l.digitCount < 7 || l.digitCount > 15) return false;
  for (int i = 0; i < l.charCount; ++i) {
    const uint8_t* c = ctx.codes + 2 * (l.firstChar + i);
    // The second byte is 0 for a single-byte code, so one wide character rules the form out.
    if (c[1] != 0 || (!(c[0] >= '0' && c[0] <= '9') && c[0] != '+' && c[0] != '-' && c[0] != '(' && c[0] != ')' &&
                      c[0] != '.' && c[0] != ' ' && c[0] != '/'))
      return false;
  }
  return true;
}

}  // namespace

int32_t Field_MarkNoiseLines(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    if (DigitRich(l)) continue;
    int stars = 0, tildes = 0;
    for (int i = 0; i < l.charCount; ++i) {
      const uint8_t c = ctx->codes[2 * (l.firstChar + i)];
      stars += c == '*';
      tildes += c == '~';
    }
    const int n = l.charCount;
    // The bounds depend on the length: 3 stars are enough at any length, 3 tildes in a line of 5
    // (5 / 2 = 2), 4 tildes from 8 characters on, and doubtful characters count only from 18 up.
    if (stars > 2 || (n > 7 && tildes > 3) || (n > 17 && l.doubtfulCount >= n / 2) ||
        (n < 9 && tildes > n / 2))
      l.type = kFieldOther;
  }
  return 0;
}

void Field_ApplyDefaultTypes(FieldContext* ctx) {
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    // The tests feed one another in this order: an undecided horizontal line of 11 digits becomes
    // kFieldOther, then kFieldNumber, then mobile or phone. A type of -116 is kept and matches
    // none of them.
    if (l.type < 0 && l.type != -116) l.type = kFieldOther;
    if (l.type == kFieldOther && DigitRich(l)) l.type = kFieldNumber;
    // A number without a label, in a telephone number's form.
    if (l.type == kFieldNumber && !l.vertical && PhoneForm(*ctx, l))
      l.type = Field_ChineseMobileForm(l, ctx->codes + 2 * l.firstChar) ? kFieldMobile : kFieldPhone;
  }
}

int32_t Field_ScoreLines(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  const FieldModel* model = Card_FieldModel;
  // Without a model these stay null, and the keyword steps are still called with them.
  const KeywordTable* tables[4] = {};
  if (model != nullptr)
    for (int t = 0; t < 4; ++t) tables[t] = &model->tables[t];
  using Step = int32_t (*)(FieldContext*);
  // Calls the steps in the order given and stops at the first negative code, so their order in the
  // argument list matters.
  const auto run = [&](auto... steps) {
    for (Step step : {steps...})
      if (const int32_t code = step(ctx); code < 0) return code;
    return int32_t{0};
  };
  int32_t code = run(Field_InitScores, Field_FindNeighbours, Field_MarkNoiseLines);
  if (code >= 0) code = Field_MatchExactKeywords(ctx, tables[2]);
  if (code >= 0) code = Field_MatchFuzzyKeywords(ctx, tables[0]);
  if (code >= 0) code = Field_DecideByKeywords(ctx);
  if (code >= 0) code = Field_MatchLabelKeywords(ctx, tables[1]);
  if (code >= 0) code = run(Field_ReviewHitCandidates, Field_DropTitledAddresses, Field_TypeNumberLines);
  if (code >= 0) {
    Field_ComputeContextScores(ctx);
    Field_ReorderCandidatesByContext(ctx);
    code = Field_FindNames(ctx, tables[3]);
  }
  if (code >= 0)
    code = run(Field_MobileNearName, Field_TypeNameNeighbours, Field_GrowAddresses,
               Field_DropEdgeAddresses, Field_PairCompanyLines, Field_PostcodeBelowAddress,
               Field_DropExtraCompanies);
  // The second pass sees the lines as the first one left them, so a piece split off before can be
  // examined again.
  for (int pass = 0; pass < 2 && code >= 0; ++pass) code = Field_SplitLabelledLines(ctx, model);
  if (code >= 0) code = run(Field_LinkExtensions, Field_MobileByPrefix, Field_PhoneByForm);
  if (code < 0) return code;
  // Comes last, because it replaces the negative types by which undecided lines are recognised;
  // after a failure it is not reached.
  Field_ApplyDefaultTypes(ctx);
  return 0;
}
