// The keyword tables of the field stage, used in place in the loaded model
// file.
#pragma once

#include <cstddef>
#include <cstdint>

struct KeywordList {
  int32_t count;
  const uint8_t* first;  // first KeywordEntry of the list
};

// Lists 0..16 are the Chinese lists of types 0..16, 17..33 the Latin ones.
struct KeywordTable {
  KeywordList lists[34];
  int32_t total;
  const uint8_t* sectionBase;
  const uint8_t* firstEntry;
};

struct FieldModel {
  KeywordTable tables[4];
};

// KeywordEntry layout: n, script 'c'/'e', 'a' + type, position letter, entry
// size, 0, search letter, 0, then n 16-bit codes.
inline constexpr size_t kKeywordEntryHeader = 8;

extern FieldModel* Card_FieldModel;

// Builds the global model from the field-model section (size bytes to the end
// of the file). 0, or 0x80000001 when memory fails or an offset, count,
// total or entry leaves the section (the global stays cleared then).
int32_t Card_LoadFieldModel(const uint8_t* section, size_t size);
void Card_FreeFieldModel();
