// Block recognition: the connected components of one word block read left
// to right as cells, accepted by character-dependent rules, small pieces
// folded into the character before them, wide cells split at inner white
// columns, dots, commas and apostrophes added, and every run of rejected
// components turned into one unresolved glyph ('~') whose packed image goes
// to the word-image pool.
#pragma once

#include <cstdint>
#include <vector>

#include "CellLists.h"
#include "Components.h"
#include "Records.h"

struct LatinRunContext;

inline constexpr int kLatinBlockMaxInkRows = 250;
inline constexpr int kLatinBlockMaxComponents = 50;
inline constexpr int kLatinPackedScratchCap = 16000;

// Recognises a packed 1-bit block (rows of (width + 7) / 8 bytes) into at
// most 128 records of charsOut; returns their number. inkBoxOut gets left 0,
// top = first ink row (-1 without ink), right width - 1, bottom = last ink row.
int Latin_RecogniseBlock(LatinRunContext& run, LatinChar* charsOut, const uint8_t* blockImage, int width, int height,
                         LatinBox* inkBoxOut);

// Splits the cell made from component at its cut columns; appends the
// accepted pieces (new cells) to piecesOut and returns their number.
int Latin_SplitWideCell(LatinRunContext& run, LatinCell* cell, ComponentSet* set, const LatinComponent* component,
                        LatinCellList* piecesOut);

// Puts the pieces in place of main component index: gap components (state 0)
// and piece components (state 1, each piece a lattice place of its own).
// state grows with the component list. Returns how many components now stand
// where index stood.
int Latin_ReplaceComponentByPieces(LatinCellList* lattice, ComponentSet* set, std::vector<uint8_t>& state, int index,
                                   const LatinCell* cell, LatinCellList* pieces);
