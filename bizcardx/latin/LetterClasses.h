// Shape classes of the Latin 8-bit character codes (ASCII, Windows-1252
// letters, the classifier's own classes below 32): fourteen 256-byte tables
// built at every dictionary load. Same for every language.
#pragma once

#include <cstdint>

#include "PassState.h"
#include "ShapeFamilies.h"

extern uint8_t Latin_HeightClass[256];
extern uint8_t Latin_ZoneMask[256];  // 1 upper zone, 2 x-height zone, 4 below the baseline
extern uint8_t Latin_CaseEvidence[256];
extern uint8_t Latin_SameShapeCase[256];
extern uint8_t Latin_CapitalOfSmall[256];
extern uint8_t Latin_SmallOfCapital[256];
extern uint8_t Latin_HasMark[256];
extern uint8_t Latin_XHeightBody[256];
extern uint8_t Latin_TallNoDescender[256];
extern uint8_t Latin_Descender[256];
extern uint8_t Latin_FullHeight[256];
extern uint8_t Latin_PunctPosition[256];
extern uint8_t Latin_Punctuation[256];

// Builds the tables and the shape families a run context copies when made.
void Latin_SetupLetterClasses();
// Puts back the family entries the recognition passes repoint for a while.
void Latin_ResetShapeAliases(LatinRunContext& run);
// Shape representatives of the nine aliased codes: own setting (each
// stands for itself) and the alias setting of the word passes.
void Latin_SetOwnShapes(LatinRunContext& run);
void Latin_SetAliasShapes(LatinRunContext& run);
// 1 when two codes are the same letter shape, else 0.
int Latin_SameShape(LatinRunContext& run, uint16_t a, uint16_t b);

// A table's entry for a 16-bit code; codes from 256 read the default.
inline uint8_t Latin_ClassOf(const uint8_t* table, uint16_t code, uint8_t fallback = 0) {
  return code < 256 ? table[code] : fallback;
}
// The family of a 16-bit code (a code from 256 is its own).
inline uint16_t Latin_FamilyOf(const LatinRunContext& run, uint16_t code) {
  return code < 256 ? run.shapeFamily[code] : code;
}
