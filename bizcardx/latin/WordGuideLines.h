// The guide lines of one word (upper, mean, base and descender line) voted
// from its recognised characters' boxes and zone hypotheses.
#pragma once

#include "PassState.h"
#include "Records.h"

// Writes the chosen lines and their seen mask into metricsOut (the word
// post-pass hands in the run's line metrics); sets the slant flag of the
// pass state when a character's reading is slanted (flag bit 0).
void Latin_WordGuideLines(LatinRunContext& run, LatinWordCand* word, LatinZoneGuess* metricsOut);
