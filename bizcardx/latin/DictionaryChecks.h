// Word-list checks of recognised words and the repairs they allow: a close
// second candidate, "rn" read as "m" and "m" read as "rn", a pair of touching
// letters read as one, a letter read as its look-alike; the parts of an
// address are checked as words.
#pragma once

#include "Records.h"

// Character code of a split "n"'s second alternative (made by the m/rn repair).
inline constexpr uint16_t kSplitNSecondCode = 25;

// All alternatives equal to the first: one alternative. Otherwise the first
// different alternative moves to the second place.
void Latin_CollapseAlternatives(LatinChar* ch);
// > 0 when the word, possibly repaired, is in the word list; 0 otherwise.
// A word ending with "-" is checked joined to continuation (may be null).
// repair allows joining "rn", "nr", "in", "ni" into "m".
int Latin_CheckWord(LatinWordCand* word, LatinWordCand* continuation, int repair);
// Tries up to tries join candidates from first on; > 0 when one joined into
// "m" made the word known (the pair is then one character; the caller lowers
// the count).
int Latin_JoinRnToM(LatinChar* first, LatinWordCand* word, int tries);
// The dictionary check and m/rn repair of every word of every line; 0. The
// line's packed 1-bit image, when given, lets the host of a web address be
// read from its strokes.
int Latin_RepairMAndRn(LatinLineResult* regions, const uint8_t* image = nullptr, int width = 0, int height = 0);
// The word checked and repaired afresh, as the pass over all lines does, once
// it was read again: its word-list flag is set anew.
void Latin_RecheckWord(LatinWordCand* word);
// 1 when near readings of up to three of the word's letters make it a
// listed word, which it then reads; else 0.
int Latin_TakeListedReading(LatinWordCand* word);
// 1 when the word is a sequence of word-list words separated by punctuation
// or visible gaps, else 0.
int Latin_SplitsIntoDictionaryWords(LatinWordCand* word);
