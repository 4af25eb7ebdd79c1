// The last word repairs: letter patterns of English words the classifier
// confuses, small marks by their place in the word, brackets that do not
// pair, and punctuation drawn as two glyphs (", :, %, low quotes,
// guillemets).
#pragma once

#include "PassState.h"
#include "Records.h"

void Latin_RepairLetterPatterns(LatinRunContext& run, LatinWordCand* word);

// guesses: the word's line guesses (guessCount of them) from the zone
// estimate; stacked dots that sit like a letter's parts against a guess
// stay apart.
void Latin_JoinPunctuationPairs(LatinRunContext& run, LatinWordCand* word, const LatinZoneGuess* guesses,
                                int guessCount);

// o / o with the slash over both becomes one '%'.
void Latin_JoinPercentSign(LatinRunContext& run, LatinWordCand* word);

// Unpaired brackets take a bracket alternative; a pair of different kinds
// and like widths becomes "()".
void Latin_BalanceBrackets(LatinWordCand* word);
