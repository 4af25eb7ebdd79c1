// Regrouping of a recognised line's characters into words by the gaps
// between neighbouring characters, corrected for narrow and slanted glyphs,
// with the blanks before each word.
#pragma once

#include "Records.h"

// Every line of every region that has words and is under 501 rows tall is
// rebuilt from its characters; the first word keeps its blank count.
void Latin_RegroupLineWords(LatinLineResult* regions);

// Builds the line's words from chain (characters in reading order, linked by
// next) in place of its former words. Characters that cannot be placed are
// freed; an empty chain leaves the line without words.
void Latin_BuildWordsFromGaps(LatinWordSlot* line, std::unique_ptr<LatinChar> chain, int regionLeft);

// The raw gap between p and k corrected for narrow glyphs (l i I 1 : . , ')
// and slanted letters. shrink: the largest correction; slanted, count and
// digits: the line's slanted characters, characters and digits; figure: the
// median width of the line's figures other than '1' (0: fewer than two),
// against which a stem (l I 1) among figures is given its side room.
int Latin_AdjustedGap(const LatinChar* p, const LatinChar* k, int gap, int shrink, int slanted, int count,
                      int digits, int figure = 0);
