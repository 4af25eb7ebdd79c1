// Person-name candidates and the choice among them. Candidate lists hold
// line indexes; a removed entry is -1 until the lists are compacted.
#pragma once

#include "fields/Scoring.h"

inline constexpr int kNameListSize = kMaxBuiltLines;

// The first neighbour of line k in direction dir (left, right, above,
// below), or -1.
inline int Field_FirstNeighbour(const FieldContext* ctx, int k, int dir) {
  const FieldLine& l = ctx->lines[static_cast<size_t>(k)];
  return l.neighbourCount[dir] > 0 ? l.neighbours[dir][0] : -1;
}

struct NameLists {
  int16_t chinese[kNameListSize];
  int16_t latin[kNameListSize];
  int cn = 0, ln = 0;  // live entries
  int chineseSize = 0, latinSize = 0;  // entries incl. removed ones
};

// Candidate checks: 1 when the line is a candidate; evidence in linkedLine.
int Field_CheckChineseName(FieldContext* ctx, int line);
int Field_CheckFourCharName(FieldContext* ctx, int line);
int Field_CheckLatinName(FieldContext* ctx, int line);
void Field_LinkNamesToTitles(FieldContext* ctx, const int16_t* list, int count);
int32_t Field_FindLatinNameBeside(FieldContext* ctx, int line, int count, const int16_t* list, char direction);
int32_t Field_FindChineseNameBeside(FieldContext* ctx, int line, int count, const int16_t* list, char direction);

// Whether a Latin line spells a Chinese name of that many characters (one
// pinyin syllable a character, or a given name beside the surname's
// syllable).
bool Field_SpellsChineseName(const FieldLine& latin, int characters);
// The nearest Latin line under, over or right of a short Chinese line that
// spells it, no taller than it, or -1.
int Field_LatinFormOf(const FieldContext* ctx, int chineseLine);

// The choice (at most one name per script is left).
int32_t Field_ChooseNames(FieldContext* ctx, NameLists* lists, const KeywordTable* table);
int32_t Field_VetoNames(FieldContext* ctx, NameLists* lists, const KeywordTable* table);
bool Field_FindVetoWord(const FieldContext* ctx, const KeywordTable* table, int line);
int Field_PickChineseName(const FieldContext* ctx, const NameLists& lists);
int Field_PickLatinName(const FieldContext* ctx, const NameLists& lists);
int32_t Field_DropNamesWithoutTitles(NameLists* lists, FieldContext* ctx, int chinesePick, int latinPick);
