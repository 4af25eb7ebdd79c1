// Corrections after classification: Latin case from the line's reference
// bands, digit/letter pairs from neighbours (per line), look-alikes and
// space insertion (per region).
#pragma once

#include <cstdint>

#include "line_engine.h"

namespace idscanx {

inline constexpr uint16_t kLiteral = 0x8000;
inline constexpr uint16_t kSpaceCode = 0x8020;

// The UTF-16 value the post-passes compare: the table entry of a class
// code, the character of a literal code.
uint16_t CharValue(uint16_t code);

// Each processes `first` and every node after it.
void FixLatinCase(CharNode* first);
void FixDigitLetterPairs(CharNode* first);
// Marks between digits or before an address unit in a Chinese line read as
// digits (linerec/DigitRuns.h).
void FixDigitRuns(CharNode* first);
// Each processes every block of the list and returns it.
RecognizedBlock* FixLookAlikes(RecognizedBlock* blocks);
RecognizedBlock* InsertSpaces(RecognizedBlock* blocks);

// Index and lineCount of every line of a node list, lines told apart
// where lineIndex changes.
void RenumberLines(CharNode* first);

}  // namespace idscanx
