// Line zones and letter case of a word: every character gets a work slot
// with the zone hypotheses its code allows, neighbouring slots narrow each
// other, and up to nine guesses of the word's four text lines are made from
// the slots left with one hypothesis. Also decides the word's case style and
// whether it is a number in old-style figures.
#pragma once

#include "PassState.h"
#include "Records.h"
#include "post/CharSlot.h"

// Fills one slot per character of the word's chain; returns their number.
int Latin_FillCharSlots(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots);
// Narrows the slots' hypotheses pair by pair; sets the numeric-word flag.
void Latin_SettleSlotZones(LatinRunContext& run, LatinCharSlot* slots, int n);
// 1 when exactly one decisive pair of hypotheses fits a and b; narrows both.
int Latin_PairZoneTest(LatinRunContext& run, LatinCharSlot* a, LatinCharSlot* b);
// 1 when the word is a number in old-style figures (clears the digits'
// small and descending hypotheses when it is not).
int Latin_OldStyleNumberTest(LatinCharSlot* slots, int n);
// Fills the guesses (count 0..9), the height of the word's 't' (-1 none),
// Latin_WordCaseStyle, and ORs the style and 0x80 into the word's flags.
void Latin_EstimateWordZones(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int n,
                             LatinZoneGuess* guesses, int* count, int* tHeight);
// Fallback: one guess from the first decisive pair of slots.
void Latin_ZonesFromPair(LatinRunContext& run, LatinCharSlot* slots, int n, LatinZoneGuess* guesses, int* count);

// 1 while a German, French or Portuguese model is loaded (their 'u' shapes
// carry marks the zones cannot tell apart).
int Latin_UmlautLanguageLoaded();
