// Guide lines of a word about to be cut again: the word's own characters
// vote for up to nine sets of upper, x-, base and lower line, and the set
// with the most votes becomes the current line metrics.
#pragma once

#include "PassState.h"
#include "Records.h"
#include "post/CharSlot.h"

// Case style of a word whose initial capital is followed by letters of one
// smaller common height (else kCaseStyleLower).
inline constexpr uint8_t kCaseStyleInitialSmaller = 0x20;

// One slot per character of the word, in word order.
void Latin_FillSlotsForMetrics(LatinWordCand* word, LatinCharSlot* slots);
// Fills the slots, estimates the lines into the run's line metrics, sets
// Latin_WordCaseStyle and, when a line set was found, the word's 0x80 flag.
// candidates has room for kZoneGuessSlots; *count receives the kept ones
// (0: the word gave no metrics).
void Latin_EstimateWordMetrics(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots,
                               LatinZoneGuess* candidates, int* count);
