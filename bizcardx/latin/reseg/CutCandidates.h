// The cut candidates of a word being cut again: the mark exchange between
// the word's characters and the word image's components, the straight cuts
// at the ends of the region to re-cut, and the choice of the cuts that
// matter. Character boxes are taken relative to the word (column - word
// left, row - word top), as the word image's components are.
#pragma once

#include <cstdint>

#include "Containers.h"
#include "Records.h"

// Cut flags of the re-segmentation (beside latin/CutPaths.h's).
inline constexpr uint32_t kCutAfterKeptChar = 0x1000;  // straight cut at a kept character's right edge
inline constexpr uint32_t kCutBeforeKeptChar = 0x2000;  // straight cut at a kept character's left edge

// Characters marked 0x100 or 0x200 mark the components they cover (marks
// one word per component, ORed into).
void Latin_MarkComponentsToRecut(LatinWordCand* word, const LatinComponentList* components,
                                 const LatinComponentList* asides,
                                 uint32_t* componentMarks, uint32_t* asideMarks);
// Unmarked characters covering a marked component get 0x200; 1 when one did.
int Latin_SpreadRecutToChars(LatinWordCand* word, const LatinComponentList* components,
                             const uint32_t* componentMarks);
// A straight cut (0x40) before leftColumn at the front of the list and one
// after rightColumn at its end; 1, or 0 when memory runs out.
int Latin_AddBoundaryCuts(LatinCell* cell, int leftColumn, int rightColumn);
// Keeps the cuts that matter; 0, or -1005 when the cell has no cut list.
int Latin_ClassifyCuts(LatinCell* cell, LatinWordCand* word);
