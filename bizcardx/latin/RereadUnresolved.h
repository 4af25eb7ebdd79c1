// Re-reading of an unresolved glyph stored by block recognition: small
// marks by their size and place, a glyph that reads well as a whole kept
// whole, everything else cut into characters along its cut paths by the
// touching-character splitter.
#pragma once

#include "Records.h"

struct LatinRunContext;

// Reads pool item k (the glyph of the character at charRows (top, bottom)
// and charColumns (left, right), field-image coordinates, in a word at
// wordRows and wordColumns) into charsOut, boxes relative to the glyph.
// Returns the number of records written; 0 when nothing could be read (also
// when the stored item is not of the character's size).
int Latin_RereadUnresolved(LatinRunContext& run, int k, LatinChar* charsOut, const int charRows[2],
                           const int charColumns[2], const int wordRows[2], const int wordColumns[2]);
