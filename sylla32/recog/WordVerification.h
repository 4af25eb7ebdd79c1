// Dictionary verification of a recognised Hangul word: a known ending or
// particle stripped, the first and second candidates of the remaining
// syllables tried against the word dictionary, the candidates of a word
// found promoted, and the 다, 을 and 것 fallbacks.
#pragma once

#include <cstdint>

#include "recog/WorkContext.h"

namespace sylla32 {

inline constexpr int kBadWord = static_cast<int>(0x80000002u);

// length 0: the stem is found from head..last; otherwise the first length
// syllables from head are tried. Returns the last dictionary answer (1 a
// word, -1 none), kBadWord on bad input or a chain shorter than asked.
int VerifyWordCandidates(ResultChar* head, ResultChar* last, int length, WorkContext* ctx);
// Positive: the stem's length in syllables; negative: minus the word's
// length when its last syllable is a particle.
int FindWordStem(ResultChar* head, ResultChar* last, ResultChar** stemEnd);
void RetryWithHada(ResultChar* head, ResultChar* stemEnd, int length, WorkContext* ctx);
// 본 -> 보, 한 -> 하, else 0 (codes as stored: lead byte low).
uint16_t RelaxFinalSyllable(uint16_t code);
void SwapGeotPair(ResultChar* ch);

}  // namespace sylla32
