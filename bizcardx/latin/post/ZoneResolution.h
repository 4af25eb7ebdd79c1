// Letter resolution by line zones: punctuation, quote marks, i/j, '/'/l,
// v/y, hidden 't', hyphens, degree signs, backslash-v as w and brackets that
// are letters, decided by where a character sits between the word's lines;
// words without guesses by the height of their 't' and their letter heights.
#pragma once

#include "PassState.h"
#include "Records.h"
#include "post/CharSlot.h"

// Rewrites codes and counts of the word's characters; may merge two into one.
void Latin_ResolveByZones(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int n,
                          const LatinZoneGuess* guesses, int guessCount, int tHeight);
// Case repair of a word without a line guess, by the uniformity of its heights.
void Latin_RepairNoZoneWord(LatinRunContext& run, LatinWordCand* word);
