// The line-typing chain and its steps. Every step takes the whole context;
// the keyword steps also take their table of the field model.
#pragma once

#include <cstdint>

#include "FieldModel.h"
#include "fields/FieldContext.h"
#include "fields/LineChecks.h"

// One keyword record of a model list, read in place; n codes follow the
// header, each 16-bit little-endian.
struct KeywordEntry {
  uint8_t length;
  uint8_t script;      // 'c' Chinese, 'e' Latin
  uint8_t typeLetter;  // 'a' + field type
  uint8_t position;    // 'a' near the start, 'b' at the start, 'c' anywhere (weighted)
  uint8_t size;        // bytes of the whole entry
  uint8_t reserved1;
  uint8_t search;      // direction or label letter, per table
  uint8_t reserved2;
};
static_assert(sizeof(KeywordEntry) == kKeywordEntryHeader);

inline const KeywordEntry* Field_Entry(const uint8_t* p) {
  return reinterpret_cast<const KeywordEntry*>(p);
}
inline uint16_t Field_EntryCode(const KeywordEntry& e, int j) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&e) + kKeywordEntryHeader + 2 * j;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int Field_EntryType(const KeywordEntry& e) { return e.typeLetter - 'a'; }
inline const KeywordEntry* Field_NextEntry(const KeywordEntry* e) {
  return Field_Entry(reinterpret_cast<const uint8_t*>(e) + e->size);
}

// One remembered keyword occurrence (positions in spacedText, inclusive).
struct KeywordHit {
  int16_t score;
  int16_t start;
  int16_t end;
  uint8_t length;
  uint8_t weight;
};
enum class HitRule { Exact, Fuzzy, Label };

// Work table of the approximate search: rows of edit distances per text
// position, 33 columns for keywords of up to 32 codes.
inline constexpr int kMatchRows = 257;
inline constexpr int kMatchColumns = 33;
struct MatchMatrix {
  uint8_t* rows[kMatchRows];
  uint8_t cells[kMatchRows * kMatchColumns];
};
// Result of an approximate search; positions 1-based, negated backwards.
struct ApproxResult {
  int16_t errors;   // 999 when nothing was found within the limit
  int16_t matched;  // matched ASCII letters and digits
  int16_t start;
  int16_t end;
};

// Chain (Field_ScoreLines itself is in Fields.h).
int32_t Field_InitScores(FieldContext* ctx);
int32_t Field_MarkNoiseLines(FieldContext* ctx);
void Field_ApplyDefaultTypes(FieldContext* ctx);

// Keyword search.
int32_t Field_FindKeyword(const KeywordEntry* entry, const FieldLine* line);
// A zero-filled table, or null when memory runs out; the allocator is
// replaceable for tests.
MatchMatrix* Field_AllocMatchMatrix();
extern MatchMatrix* (*Field_MatchMatrixAllocator)();
void Field_FreeMatchMatrix(MatchMatrix* m);
int32_t Field_ApproxSearch(ApproxResult* result, MatchMatrix* table, const uint16_t* text, int textLength,
                           int scanLimit, const uint16_t* keyword, int keywordLength, int errorLimit,
                           int direction);
// Remembers a hit of type t; false when the list is full and the hit was
// neither merged nor appended.
bool Field_RememberHit(FieldLine& line, int t, const KeywordHit& hit, HitRule rule);
KeywordHit Field_Hit(const FieldLine& line, int t, int i);

// Keyword passes.
int32_t Field_MatchExactKeywords(FieldContext* ctx, const KeywordTable* table);
int32_t Field_ApplyExactHit(FieldLine* line, const KeywordEntry* entry, int end);
int32_t Field_MatchFuzzyKeywords(FieldContext* ctx, const KeywordTable* table);
int32_t Field_MatchLabelKeywords(FieldContext* ctx, const KeywordTable* table);
int32_t Field_MatchKeywordList(FieldContext* ctx, int line, const uint8_t* first, int count,
                               MatchMatrix* table);
void Field_ResolveHits(FieldLine* line);

// Keyword decisions.
int32_t Field_DecideByKeywords(FieldContext* ctx);
int32_t Field_ReviewHitCandidates(FieldContext* ctx);
int32_t Field_CandidatesFromHits(FieldContext* ctx, int line);
void Field_PrioritiseCandidates(FieldLine* lines, int lineCount, int line);
void Field_SortByKeyDescending(int16_t* index, int count, const int16_t* key);
// Single-byte non-digit codes of a line outside its label that ends at
// keyEnd (positive: the label leads, else it closes the line).
int Field_SingleBytesBesideLabel(const FieldLine& l, int keyEnd);

// Neighbours and context. The single nearest lines: at most one entry per
// direction (left, right, above, below), read by the counts.
struct NeighbourBlock {
  int16_t lines[4][4];
  int16_t count[4];
};
int32_t Field_FindNeighbours(FieldContext* ctx);
int32_t Field_FindNearestLines(NeighbourBlock* result, const FieldContext* ctx, int line);
using ContextTable = int16_t[kFieldTypes][kFieldTypes + 1];
// Tables by card kind (0 Chinese horizontal, 1 Chinese vertical, 2 Chinese
// mixed, 3 Latin) and direction (left, right, above, below).
extern const ContextTable kContextTables[4][4];
using ContextProduct = unsigned __int128;
int32_t Field_MultiplyContextColumn(ContextProduct* products, const ContextTable& table,
                                    const FieldContext* ctx, int line, char direction);
void Field_ComputeContextScores(FieldContext* ctx);
void Field_ReorderCandidatesByContext(FieldContext* ctx);
void Field_DecideByContext(FieldContext* ctx, int line);

// Steps of the later rules.
int32_t Field_DropTitledAddresses(FieldContext* ctx);
int32_t Field_TypeNumberLines(FieldContext* ctx);
int32_t Field_FindNames(FieldContext* ctx, const KeywordTable* table);
int32_t Field_MobileNearName(FieldContext* ctx);
int32_t Field_TypeNameNeighbours(FieldContext* ctx);
int32_t Field_GrowAddresses(FieldContext* ctx);
int32_t Field_DropEdgeAddresses(FieldContext* ctx);
int32_t Field_PairCompanyLines(FieldContext* ctx);
int32_t Field_PostcodeBelowAddress(FieldContext* ctx);
int32_t Field_DropExtraCompanies(FieldContext* ctx);
int32_t Field_SplitLabelledLines(FieldContext* ctx, const FieldModel* model);
// Label splitting: one word list of type t tried on a line (the model's
// e-mail lists first when given), and one keyword; the latter returns 1 when
// it split.
int32_t Field_SplitAtLabelList(FieldContext* ctx, int line, const FieldModel* model,
                               const char* const* words, int t);
int32_t Field_SplitAtLabel(FieldContext* ctx, int line, int t, MatchMatrix* table, const uint16_t* keyword,
                           int length, uint8_t script);
// Box of a line from its characters; right and bottom one past the last pixel.
void Field_LineBoxFromChars(const FieldContext* ctx, FieldLine* line);
int32_t Field_LinkExtensions(FieldContext* ctx);
int32_t Field_MobileByPrefix(FieldContext* ctx);
// A card without a phone line: its topmost line of a number's form (the
// label read as anything) becomes the phone.
int32_t Field_PhoneByForm(FieldContext* ctx);
// Eleven digits from 13 to 19 (after a country code 86), the line's codes
// from its first character: the form of a Chinese mobile number.
bool Field_ChineseMobileForm(const FieldLine& l, const uint8_t* codes);
