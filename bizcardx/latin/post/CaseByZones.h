// Capital against small letters decided by the word's line guesses: the
// letters whose forms differ only in size, four whose small form descends,
// the accented pairs, the umlaut, and 'a' against '0' and '8'.
#pragma once

#include <cstdint>

#include "PassState.h"
#include "Records.h"
#include "post/CharSlot.h"

// The shrink, grow or 'a' rule for one slot. Returns 0 when the slot takes
// neither the shrink nor the grow rules (the 'a' rule has then run).
int Latin_CaseBySize(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slot, const LatinZoneGuess* guesses,
                     int guessCount);
// 9/g, P/p, Y/y, J/j by the rows of the slot; previous: the character before.
void Latin_CasePairByZones(LatinCharSlot* slot, uint16_t capital, uint16_t small, const LatinZoneGuess* guesses,
                           int guessCount, const LatinChar* previous);
void Latin_AccentCaseByZones(LatinChar* ch, const LatinZoneGuess* guesses, uint16_t capital, uint16_t small,
                             int guessCount);
// A 'u' shape with the height of a letter and its marks becomes 'ü'.
void Latin_UmlautByZones(LatinRunContext& run, LatinChar* ch, const LatinZoneGuess* guesses, int guessCount);
// The capital twin, keeping the first digit alternative as the second.
void Latin_CapitalKeepDigit(LatinChar* ch);
